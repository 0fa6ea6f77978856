#pragma once
// A URL feed read as it arrives: the download runs on its own thread into a bounded
// buffer, and dropping the stream stops the download. Lets a preview read its first
// product nodes without fetching the rest of a large feed.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "core/import/byte_source.hpp"

namespace velmora::xml_sources {

class StreamedFeed : public import::ByteSource {
public:
    //! Starts the GET (importer headers, `timeout` in total, `stall_timeout` at most between
    //! bytes) and waits for the response head. Throws `velmora::Error` with the feed's
    //! failure text for a transport failure before the head or a status from 400 to 599.
    StreamedFeed(const std::string& url, std::chrono::milliseconds timeout,
                 std::optional<std::chrono::milliseconds> stall_timeout = std::nullopt);
    //! Stops the download and waits for its thread.
    ~StreamedFeed() override;
    StreamedFeed(const StreamedFeed&) = delete;
    StreamedFeed& operator=(const StreamedFeed&) = delete;

    //! Bytes as they arrive; 0 at the end. Throws the client's text for a failure after
    //! the head.
    std::size_t read(char* out, std::size_t max) override;

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        std::string buffer;
        std::size_t pos = 0;
        bool head_seen = false;
        bool done = false;
        bool cancelled = false;
        std::optional<std::string> error;
    };
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

}  // namespace velmora::xml_sources
