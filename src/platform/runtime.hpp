#pragma once
// The asynchronous runtime of the process: a fixed pool of worker threads that runs
// every command task.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace velmora {

//! A fixed pool of worker threads fed from one FIFO queue. Tasks are detached: nobody
//! waits for or cancels a task once it is posted. An exception that escapes a task is
//! swallowed, so one task never takes a worker (or the process) down with it.
class TaskPool {
public:
    //! Starts `threads` workers (at least one); 0 picks `default_thread_count()`.
    explicit TaskPool(std::size_t threads = 0);
    //! Stops accepting tasks, runs the ones already queued, joins the workers.
    ~TaskPool();

    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;

    //! Queues `task`. Answers false (and drops the task unrun) once the pool is stopping.
    bool post(std::function<void()> task);

    //! Stops accepting tasks and waits until the queued and running ones have finished.
    //! Called by the destructor; safe to call more than once, but not from a worker.
    void shutdown();

    //! Number of worker threads.
    std::size_t size() const { return workers_.size(); }

    //! Twice the number of hardware threads, at least 8.
    static std::size_t default_thread_count();

private:
    void work();

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

//! Asks long work of the process (a deletion of many products) to end at its next safe
//! point: the process is stopping (a signal, the window closed). Never taken back.
void request_process_stop() noexcept;
//! Whether `request_process_stop` was called.
bool process_stop_requested() noexcept;

//! Fixes the C heap's give-back thresholds: a block under 4 MiB comes from the heap, and
//! up to 8 MiB of free heap top is kept for reuse. A command builds and drops its answer
//! (often hundreds of KiB) on every call; with the start-up thresholds (128 KiB) that
//! memory went back to the system each time and the next call paid a page fault for
//! every page again. The fixed values bound what each heap keeps.
void settle_heap_thresholds();

}  // namespace velmora
