#pragma once
// Obtaining a supplier feed: fetched over HTTP(S) or opened from a local file.

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/import/byte_source.hpp"

namespace velmora::import {

//! The three fields of a source that decide where its feed comes from.
struct FeedSource {
    std::string source_type;  // "url" or "file", compared exactly
    std::optional<std::string> source_url;
    std::optional<std::string> file_path;
};

//! The `FeedSource` of any row that carries the three fields under these names.
template <class Row>
FeedSource feed_source_of(const Row& row) {
    return {row.source_type, row.source_url, row.file_path};
}

//! Time-outs and the temporary folder; tests shorten or move them.
struct FeedFetchSettings {
    std::chrono::milliseconds analysis_timeout = std::chrono::seconds(30);
    std::chrono::milliseconds download_timeout = std::chrono::seconds(300);
    //! Longest wait for the next byte of a feed, so a server that stops sending (or
    //! promises more than it sends) does not hold a fetch for the whole time-out.
    std::chrono::milliseconds stall_timeout = std::chrono::seconds(60);
    //! Folder below which the private per-user download folder lives; the system's
    //! temporary directory when absent.
    std::optional<std::filesystem::path> temp_base;
};

//! A temporary feed file that is removed when the owner drops it (failures ignored).
class TempFeedFile {
public:
    TempFeedFile() = default;
    explicit TempFeedFile(std::filesystem::path path) : path_(std::move(path)) {}
    ~TempFeedFile() { remove(); }
    TempFeedFile(TempFeedFile&& other) noexcept : path_(std::exchange(other.path_, {})) {}
    TempFeedFile& operator=(TempFeedFile&& other) noexcept;
    TempFeedFile(const TempFeedFile&) = delete;
    TempFeedFile& operator=(const TempFeedFile&) = delete;

    const std::filesystem::path& path() const { return path_; }
    //! Removes the file now; later calls do nothing.
    void remove() noexcept;

private:
    std::filesystem::path path_;
};

//! A feed opened as a stream. `temp_path` is set exactly for a downloaded feed; the file is
//! removed when the record is dropped or `remove_temp_file` is called (the stream may
//! already have been handed to a product-node reader; the open file stays readable).
struct XmlFeedFile {
    std::optional<std::string> temp_path;
    std::unique_ptr<ByteSource> reader;
    TempFeedFile temp_file;

    //! Drops the stream if still held, then removes the temporary file.
    void remove_temp_file() {
        reader.reset();
        temp_file.remove();
    }
};

//! One GET of the feed URL with the analyzer's headers and a 30 s total time-out; the body
//! as UTF-8 text (declared encodings converted, a UTF-8 BOM dropped, invalid bytes U+FFFD).
//! Throws `velmora::Error` with the client's description.
std::string fetch_xml_text(const std::string& url, const FeedFetchSettings& settings = {});

//! The whole feed of a source as text, by its type. Throws `velmora::Error`.
std::string load_xml_source_text(const FeedSource& source, const FeedFetchSettings& settings = {});

//! The feed of a source as a buffered byte stream: a `url` feed is streamed into a private
//! temporary file first (300 s total time-out), a `file` feed is opened in place. Throws
//! `velmora::Error`; a partly written temporary file is removed.
XmlFeedFile download_xml_to_file(const FeedSource& source, const FeedFetchSettings& settings = {});

//! Creates a new, empty temporary feed file "quorrin-import-{pid}-{nanoseconds}.xml" in the
//! private per-user folder (mode 0700) below `base`, opened write-only with mode 0600 and
//! never through a symbolic link. Returns the open descriptor and the guard.
int create_temp_feed_file(const std::optional<std::filesystem::path>& base, TempFeedFile& file);

//! The private per-user folder for feed downloads, created when missing; refused when it
//! is a link, not ours or open to others.
std::filesystem::path private_feed_folder(const std::optional<std::filesystem::path>& base);

//! Removes the downloaded feed files that a process which no longer runs left in the
//! private folder below `base` (a run killed before it removed its own); answers how many.
//! Files of running processes stay. Never throws: what cannot be read or removed stays.
std::size_t remove_stale_temp_feed_files(const std::optional<std::filesystem::path>& base = std::nullopt);

}  // namespace velmora::import
