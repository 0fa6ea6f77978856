#include "platform/runtime.hpp"

#include <algorithm>
#include <atomic>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace velmora {

void settle_heap_thresholds() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 8 * 1024 * 1024);
#endif
}

TaskPool::TaskPool(std::size_t threads) {
    if (threads == 0) threads = default_thread_count();
    workers_.reserve(threads);
    for (std::size_t i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
}

TaskPool::~TaskPool() { shutdown(); }

std::size_t TaskPool::default_thread_count() {
    // Bodies block on the database and the network, so the pool is wider than the CPU.
    return std::max<std::size_t>(8, 2 * std::thread::hardware_concurrency());
}

bool TaskPool::post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return false;
        queue_.push_back(std::move(task));
    }
    ready_.notify_one();
    return true;
}

void TaskPool::shutdown() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_all();
    for (auto& worker : workers_) {
        if (worker.joinable()) worker.join();
    }
}

void TaskPool::work() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // Queued tasks still run after shutdown() so every call gets its answer.
            if (queue_.empty()) return;
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        try {
            task();
        } catch (...) {
            // Contained here; the command boundary has already answered the call.
        }
    }
}

namespace {
std::atomic<bool> stop_requested{false};
}  // namespace

void request_process_stop() noexcept { stop_requested.store(true); }

bool process_stop_requested() noexcept { return stop_requested.load(std::memory_order_relaxed); }

}  // namespace velmora
