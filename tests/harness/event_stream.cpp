/*
 * Queues each emitted event as ready-made text for every open stream and tracks how far each
 * stream has got. One mutex guards the queues, and one condition variable carries every change:
 * new events, finished writes, closed streams. A stream's loop subscribes, calls `next` repeatedly
 * and writes what it gets, while `wait_delivered` blocks on the written marks that loop advances.
 */
#include "event_stream.hpp"

namespace velmora::harness {

std::string format_sse(std::string_view event, std::string_view payload) {
    std::string out = "event: ";
    out += event;
    out += '\n';
    // An empty payload still gives one empty data line; "a\nb" gives "data: a" and "data: b".
    std::size_t start = 0;
    for (;;) {
        std::size_t end = payload.find('\n', start);
        out += "data: ";
        out += payload.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        out += '\n';
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    out += '\n';
    return out;
}

void EventStream::emit(std::string_view event, std::string payload_json) {
    std::string text = format_sse(event, payload_json);
    {
        std::lock_guard lock(mutex_);
        ++sequence_;
        for (auto& [id, subscriber] : subscribers_) {
            subscriber.pending.push_back(text);
            subscriber.queued_upto = sequence_;
        }
    }
    changed_.notify_all();
}

std::uint64_t EventStream::subscribe() {
    std::lock_guard lock(mutex_);
    std::uint64_t id = next_id_++;
    Subscriber subscriber;
    // All three marks start at the current sequence, so `wait_delivered` never waits on a new
    // stream for events emitted before it joined.
    subscriber.queued_upto = subscriber.handed_upto = subscriber.written_upto = sequence_;
    subscribers_.emplace(id, std::move(subscriber));
    return id;
}

void EventStream::unsubscribe(std::uint64_t id) {
    {
        std::lock_guard lock(mutex_);
        subscribers_.erase(id);
    }
    changed_.notify_all();
}

std::optional<std::string> EventStream::next(std::uint64_t id, std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    auto found = subscribers_.find(id);
    if (found == subscribers_.end() || closed_) return std::nullopt;
    // Asking for more implies the previous batch was written; the notify lets `wait_delivered` see
    // it.
    found->second.written_upto = found->second.handed_upto;
    changed_.notify_all();
    changed_.wait_for(lock, wait, [&] {
        auto it = subscribers_.find(id);
        return closed_ || it == subscribers_.end() || !it->second.pending.empty();
    });
    // The wait releases the mutex, so `unsubscribe` may have erased the entry and the earlier
    // iterator can't be reused.
    found = subscribers_.find(id);
    if (found == subscribers_.end() || closed_) return std::nullopt;
    std::string out;
    for (auto& text : found->second.pending) out += text;
    found->second.pending.clear();
    found->second.handed_upto = found->second.queued_upto;
    return out;
}

void EventStream::mark_written(std::uint64_t id) {
    {
        std::lock_guard lock(mutex_);
        auto found = subscribers_.find(id);
        if (found != subscribers_.end()) found->second.written_upto = found->second.handed_upto;
    }
    changed_.notify_all();
}

void EventStream::wait_delivered(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    // Fixed at entry: with target 5, events 6 and 7 emitted meanwhile don't prolong the wait.
    std::uint64_t target = sequence_;
    changed_.wait_for(lock, limit, [&] {
        if (closed_) return true;
        for (const auto& [id, subscriber] : subscribers_) {
            if (subscriber.written_upto < std::min(target, subscriber.queued_upto)) return false;
        }
        return true;
    });
}

void EventStream::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    changed_.notify_all();
}

}  // namespace velmora::harness
