#pragma once
// A feed's nodes read and prepared on a thread of their own, a bounded number ahead of the
// writer, which takes them in feed order: the reading, mapping, settling and hashing of an
// item overlap with the writing of the items before it. The slots a node is read into are
// reused once the writer gives them back, so a run allocates as many as it holds at once.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/import/product_node_reader.hpp"

namespace velmora::xml_import {

//! `Slot` holds the node read (`node`, an import::XmlProductNode) and whatever `prepare`
//! makes of it; `trim` gives a slot's outsized buffers back before it is reused.
template <typename Slot>
class FeedReadAhead {
public:
    struct Limits {
        std::size_t nodes = 32;                         // read and prepared, not yet taken
        std::size_t bytes = std::size_t{4} << 20;       // their node buffers, one node past it at most
        std::size_t large_slot = std::size_t{1} << 20;  // given back trimmed past this
    };

    //! Starts reading. `prepare` runs on the reading thread for each node read; it must
    //! touch nothing the writer changes meanwhile.
    FeedReadAhead(import::ProductNodeReader& reader, std::function<void(Slot&)> prepare,
                  std::function<std::size_t(const Slot&)> held_bytes, std::function<void(Slot&)> trim,
                  Limits limits)
        : reader_(reader),
          prepare_(std::move(prepare)),
          held_bytes_(std::move(held_bytes)),
          trim_(std::move(trim)),
          limits_(limits),
          thread_([this] { run(); }) {}

    ~FeedReadAhead() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        room_.notify_all();
        thread_.join();
    }

    FeedReadAhead(const FeedReadAhead&) = delete;
    FeedReadAhead& operator=(const FeedReadAhead&) = delete;

    //! The next node in feed order, null at the end of what could be read. A failure the
    //! reading thread could not keep as the feed's read error is thrown here, in its place
    //! in the feed.
    Slot* next() {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_changed_.wait(lock, [&] { return !ready_.empty() || ended_; });
        if (ready_.empty()) {
            if (fatal_) std::rethrow_exception(fatal_);
            return nullptr;
        }
        Slot* slot = ready_.front();
        ready_.pop_front();
        ready_bytes_ -= held_bytes_(*slot);
        lock.unlock();
        room_.notify_one();
        return slot;
    }

    //! A slot the writer no longer holds: its buffers serve a later node.
    void give_back(Slot* slot) {
        if (held_bytes_(*slot) > limits_.large_slot) trim_(*slot);
        const std::lock_guard<std::mutex> lock(mutex_);
        free_.push_back(slot);
    }

    //! The text of the error that stopped the reading early, once next() answered null.
    const std::optional<std::string>& read_error() const { return read_error_; }

private:
    bool has_room() const {
        return stop_ || (ready_.size() < limits_.nodes && (ready_.empty() || ready_bytes_ < limits_.bytes));
    }

    Slot* take_slot() {
        if (free_.empty()) return &slots_.emplace_back();
        Slot* slot = free_.back();
        free_.pop_back();
        return slot;
    }

    // Reads until the feed ends, the reader fails or the writer is gone.
    void run() {
        while (true) {
            Slot* slot = nullptr;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                room_.wait(lock, [&] { return has_room(); });
                if (stop_) return;
                slot = take_slot();
            }
            bool read = false;
            std::exception_ptr fatal;
            try {
                read = reader_.next(slot->node);
            } catch (const std::exception& error) {
                read_error_ = error.what();
            } catch (...) {
                fatal = std::current_exception();
            }
            if (read) {
                try {
                    prepare_(*slot);
                } catch (...) {
                    fatal = std::current_exception();
                    read = false;
                }
            }
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                if (read) {
                    ready_.push_back(slot);
                    ready_bytes_ += held_bytes_(*slot);
                } else {
                    free_.push_back(slot);
                    fatal_ = fatal;
                    ended_ = true;
                }
            }
            ready_changed_.notify_one();
            if (!read) return;
        }
    }

    import::ProductNodeReader& reader_;
    const std::function<void(Slot&)> prepare_;
    const std::function<std::size_t(const Slot&)> held_bytes_;
    const std::function<void(Slot&)> trim_;
    const Limits limits_;

    std::mutex mutex_;
    std::condition_variable ready_changed_;  // a node is ready, or the reading ended
    std::condition_variable room_;           // a node was taken, or the writer is gone
    std::deque<Slot> slots_;                 // every slot, at a fixed place
    std::vector<Slot*> free_;
    std::deque<Slot*> ready_;
    std::size_t ready_bytes_ = 0;
    bool ended_ = false;
    bool stop_ = false;
    std::exception_ptr fatal_;
    std::optional<std::string> read_error_;  // written by the reading thread before `ended_`
    std::thread thread_;                     // last: starts once everything above is set
};

}  // namespace velmora::xml_import
