#pragma once
// The closing JSON line every benchmark prints after its own table: the figure, the anchor
// measured beside it in the same run, their ratio (figure / anchor; below 1 is faster than
// the anchor) and peak resident memory, so scripts/bench can collect one line per benchmark:
//   {"bench":"exports","figure":..,"seconds":..,"anchor":..,"anchor_seconds":..,"ratio":..,
//    "peak_mib":..,"anchor_peak_mib":..[,"private_mib":..,"anchor_private_mib":..]}
// The peak resident size counts the database pages a connection maps from the file (the
// kernel's page cache, shared and reclaimable); the private size, where a benchmark gives
// it, is the process's own memory (heap, SQLite's page cache) when the work has ended.

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <new>
#include <string>

#include "platform/json_text.hpp"

namespace velmora::bench {

//! One measured run: its wall time, its peak resident size and, when known, its private
//! resident size.
struct Measured {
    double seconds = 0;
    double peak_mib = 0;
    double private_mib = 0;
};

//! The peak resident size of this process so far.
inline double peak_rss_mib() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

//! The anonymous (private) resident size of this process now: what it holds beyond the
//! file pages it maps.
inline double private_rss_mib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("RssAnon:", 0) == 0) return std::stod(line.substr(8)) / 1024.0;
    }
    return 0;
}

//! A value a forked child writes and its parent reads after waiting for it.
template <typename T>
class SharedSlot {
public:
    SharedSlot()
        : value_(static_cast<T*>(
              ::mmap(nullptr, sizeof(T), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0))) {
        if (value_ == MAP_FAILED) throw std::bad_alloc();
        new (value_) T{};
    }
    ~SharedSlot() { ::munmap(value_, sizeof(T)); }
    SharedSlot(const SharedSlot&) = delete;
    SharedSlot& operator=(const SharedSlot&) = delete;
    T& operator*() const { return *value_; }
    T* operator->() const { return value_; }

private:
    T* value_;
};

//! Runs `work` in a forked child, so that each run's memory and caches start fresh, and
//! answers what it returned.
template <typename Work>
auto in_child(const Work& work) {
    SharedSlot<decltype(work())> measured;
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        *measured = work();
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    return *measured;
}

inline void print_bench_line(const char* bench, const std::string& figure, const Measured& measured,
                             const std::string& anchor, const Measured& anchor_measured) {
    std::string line = "{\"bench\":";
    json_text::append_string(line, bench);
    line += ",\"figure\":";
    json_text::append_string(line, figure);
    char numbers[128];
    std::snprintf(numbers, sizeof numbers, ",\"seconds\":%.4f", measured.seconds);
    line += numbers;
    line += ",\"anchor\":";
    json_text::append_string(line, anchor);
    const double ratio = anchor_measured.seconds > 0 ? measured.seconds / anchor_measured.seconds : 0;
    std::snprintf(numbers, sizeof numbers,
                  ",\"anchor_seconds\":%.4f,\"ratio\":%.3f,\"peak_mib\":%.1f,\"anchor_peak_mib\":%.1f}",
                  anchor_measured.seconds, ratio, measured.peak_mib, anchor_measured.peak_mib);
    line += numbers;
    if (measured.private_mib > 0 || anchor_measured.private_mib > 0) {
        line.pop_back();
        std::snprintf(numbers, sizeof numbers, ",\"private_mib\":%.1f,\"anchor_private_mib\":%.1f}",
                      measured.private_mib, anchor_measured.private_mib);
        line += numbers;
    }
    std::puts(line.c_str());
    std::fflush(stdout);
}

}  // namespace velmora::bench
