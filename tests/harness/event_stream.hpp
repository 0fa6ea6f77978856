#pragma once
// The test server's event sink: every progress event goes to each open Server-Sent
// Events stream of GET /events.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/event_sink.hpp"

namespace velmora::harness {

//! The text of one Server-Sent Event: "event: <name>" and one "data:" line per line of
//! the payload, closed by a blank line.
std::string format_sse(std::string_view event, std::string_view payload);

//! Fans events out to the open streams; thread-safe.
class EventStream final : public EventSink {
public:
    void emit(std::string_view event, std::string payload_json) override;

    //! Opens a stream that receives the events emitted from now on.
    std::uint64_t subscribe();
    //! Closes a stream (its client went away).
    void unsubscribe(std::uint64_t id);

    //! Waits up to `wait` for events of stream `id`; answers their text (possibly empty
    //! on time-out), or none once the stream or the whole sink is closed. The events
    //! handed out count as delivered after the next call (or `mark_written`).
    std::optional<std::string> next(std::uint64_t id, std::chrono::milliseconds wait);
    //! Records that everything `next` handed out to stream `id` has been written.
    void mark_written(std::uint64_t id);

    //! Waits, at most `limit`, until every open stream has written the events emitted
    //! so far, so a command's events reach the page before its answer.
    void wait_delivered(std::chrono::milliseconds limit);

    //! Ends every stream (server shutting down).
    void close();

private:
    struct Subscriber {
        std::vector<std::string> pending;
        std::uint64_t queued_upto = 0;   // sequence of the last event queued for it
        std::uint64_t handed_upto = 0;   // ... handed out by next()
        std::uint64_t written_upto = 0;  // ... written to the client
    };

    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::uint64_t, Subscriber> subscribers_;
    std::uint64_t next_id_ = 1;
    std::uint64_t sequence_ = 0;
    bool closed_ = false;
};

}  // namespace velmora::harness
