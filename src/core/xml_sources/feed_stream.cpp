/*
 * Turns a download that pushes chunks into a source that is read on demand. A thread appends
 * chunks to a shared buffer and `read` takes them out; one mutex guards the shared state, and one
 * condition variable signals every change in both directions. The constructor returns once the
 * response head is in or the download has ended, and the destructor cancels and joins the thread.
 */
#include "core/xml_sources/feed_stream.hpp"

#include <cstring>

#include "core/import/feed_errors.hpp"
#include "platform/error.hpp"
#include "platform/http_client.hpp"

namespace velmora::xml_sources {

namespace {

// The limit is 1,048,576 bytes and is tested before a chunk is appended, so the unread part can
// pass it by up to one chunk.
constexpr std::size_t kMaxBuffered = 1 << 20;  // the download waits while this much is unread

// Thrown from the chunk callback to leave the transfer early. It doesn't derive from
// `std::exception`, so it needs its own handler, which records no error.
struct Cancelled {};

}  // namespace

StreamedFeed::StreamedFeed(const std::string& url, std::chrono::milliseconds timeout,
                           std::optional<std::chrono::milliseconds> stall_timeout)
    : shared_(std::make_shared<Shared>()) {
    http::Request request;
    request.url = url;
    request.headers = {{"User-Agent", "Velmora Desktop XML Importer"},
                       {"Accept", "application/xml,text/xml,*/*"},
                       {"Accept-Encoding", "identity"}};
    request.timeout = timeout;
    request.stall_timeout = stall_timeout;
    // The thread holds its own reference to the shared state and its own request, so it never
    // touches `this`.
    thread_ = std::thread([shared = shared_, request = std::move(request)] {
        std::optional<std::string> error;
        try {
            http::send_streaming(
                request,
                [&](const http::ResponseHead& head) {
                    std::lock_guard lock(shared->mutex);
                    if (http::is_error_status(head.status)) {
                        shared->error = import::feed_status_error_text(head.status);
                        // `head_seen` stays false here, so the constructor wakes on `done` and
                        // throws the status text.
                        return false;
                    }
                    shared->head_seen = true;
                    shared->changed.notify_all();
                    return true;
                },
                [&](std::string_view chunk) {
                    std::unique_lock lock(shared->mutex);
                    // Cancellation also ends this wait; otherwise a full buffer with no reader
                    // would block the destructor's join for good.
                    shared->changed.wait(lock, [&] {
                        return shared->cancelled || shared->buffer.size() - shared->pos < kMaxBuffered;
                    });
                    if (shared->cancelled) throw Cancelled{};
                    shared->buffer.append(chunk);
                    shared->changed.notify_all();
                });
        } catch (const Cancelled&) {
        } catch (const http::TransportError& failure) {
            error = import::feed_transport_error_text(failure);
        } catch (const std::exception& failure) {
            error = failure.what();
        }
        std::lock_guard lock(shared->mutex);
        // The first error wins, so a status text isn't overwritten by what the aborted transfer
        // reports. It is set under the same lock as `done`, so a reader that sees the end sees the
        // error too.
        if (error && !shared->cancelled && !shared->error) shared->error = std::move(error);
        shared->done = true;
        shared->changed.notify_all();
    });
    std::unique_lock lock(shared_->mutex);
    shared_->changed.wait(lock, [&] { return shared_->head_seen || shared_->done; });
    if (!shared_->head_seen && shared_->error) {
        const std::string text = *shared_->error;
        lock.unlock();
        // The destructor doesn't run when a constructor throws, and destroying a joinable
        // `std::thread` ends the program, so the join has to happen here.
        thread_.join();
        throw Error(text);
    }
}

StreamedFeed::~StreamedFeed() {
    {
        // The lock must be released before the join, since the thread needs the mutex to notice
        // the flag and to finish.
        std::lock_guard lock(shared_->mutex);
        shared_->cancelled = true;
        shared_->changed.notify_all();
    }
    if (thread_.joinable()) thread_.join();
}

std::size_t StreamedFeed::read(char* out, std::size_t max) {
    std::unique_lock lock(shared_->mutex);
    shared_->changed.wait(lock, [&] { return shared_->pos < shared_->buffer.size() || shared_->done; });
    const std::size_t available = shared_->buffer.size() - shared_->pos;
    if (available == 0) {
        // Reached after the buffer is drained, so bytes that came in before a failure are still
        // delivered first.
        if (shared_->error) throw Error(*shared_->error);
        return 0;
    }
    const std::size_t n = std::min(available, max);
    std::memcpy(out, shared_->buffer.data() + shared_->pos, n);
    shared_->pos += n;
    if (shared_->pos == shared_->buffer.size()) {
        shared_->buffer.clear();
        shared_->pos = 0;
    } else if (shared_->pos > kMaxBuffered) {
        // Erasing moves the unread rest to the front, so it waits until over 1 MiB has been
        // consumed instead of running on every read.
        shared_->buffer.erase(0, shared_->pos);
        shared_->pos = 0;
    }
    // Wakes a download that is waiting for room.
    shared_->changed.notify_all();
    return n;
}

}  // namespace velmora::xml_sources
