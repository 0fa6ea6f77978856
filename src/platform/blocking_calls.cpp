/*
 * Keeps one process-wide hook in an atomic pointer and runs it on the thread that calls `check`.
 */
#include "platform/blocking_calls.hpp"

#include <atomic>

namespace velmora::blocking_calls {

namespace {
std::atomic<Check> installed{nullptr};
}  // namespace

void install(Check check) { installed = check; }

void check(const char* what) {
    if (const Check current = installed.load()) current(what);
}

}  // namespace velmora::blocking_calls
