/*
 * Gets a supplier feed in one of two forms: the whole text decoded to UTF-8 in memory, or a byte
 * stream over a file. Both ways check the source first, share one request builder and turn
 * transport failures and error statuses into the same seller texts. A streamed URL goes chunk by
 * chunk into a temporary file whose guard deletes it on failure and otherwise passes to the
 * caller. The process id in that file's name lets a later run clear what a dead process left.
 */
#include "core/import/feed_fetch.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

#include "core/import/feed_encoding.hpp"
#include "core/import/feed_errors.hpp"
#include "platform/clock.hpp"
#include "platform/error.hpp"
#include "platform/http_client.hpp"

namespace velmora::import {
namespace {

constexpr const char* kAnalyzerAgent = "Velmora Desktop XML Analyzer";
constexpr const char* kImporterAgent = "Velmora Desktop XML Importer";
constexpr int kNameAttempts = 100;

http::Request feed_request(const std::string& url, const char* agent, std::chrono::milliseconds timeout,
                           const FeedFetchSettings& settings) {
    http::Request request;
    request.url = url;
    // Asks for an uncompressed body, since the bytes go to the decoder or to disk just as they
    // arrive.
    request.headers = {
        {"User-Agent", agent}, {"Accept", "application/xml,text/xml,*/*"}, {"Accept-Encoding", "identity"}};
    request.timeout = timeout;
    request.stall_timeout = settings.stall_timeout;
    return request;
}

// Checks the three source fields in the fixed order; returns the URL or the file path.
enum class FeedKind { Url, File };
// A returned kind guarantees that its own field holds a value, so callers dereference it without a
// check of their own.
FeedKind check_source(const FeedSource& source) {
    if (source.source_type == "url") {
        if (!source.source_url) throw Error("XML kaynak URL bilgisi bulunamadi.");
        return FeedKind::Url;
    }
    if (source.source_type != "file") throw Error("Desteklenmeyen XML kaynak tipi.");
    if (!source.file_path) throw Error("XML kaynak dosya yolu bulunamadi.");
    return FeedKind::File;
}

void write_all(int fd, std::string_view chunk) {
    while (!chunk.empty()) {
        // A write may take only part of the chunk; the loop then sends the rest.
        const ssize_t written = ::write(fd, chunk.data(), chunk.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            throw Error(os_error_text(errno));
        }
        chunk.remove_prefix(static_cast<std::size_t>(written));
    }
}

std::int64_t utc_nanoseconds() {
    const auto since_epoch = clock::now().time_since_epoch();
    const auto count = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
    return count < 0 ? 0 : count;
}

// Closes a descriptor when it goes out of scope.
struct FdGuard {
    int fd = -1;
    ~FdGuard() {
        if (fd >= 0) ::close(fd);
    }
    void close_checked() {
        // Given up before the close, so the destructor cannot close the same number again if this
        // throws. A failed close can be the first report of a lost write.
        const int closing = std::exchange(fd, -1);
        if (::close(closing) != 0 && errno != EINTR) throw Error(os_error_text(errno));
    }
};

}  // namespace

TempFeedFile& TempFeedFile::operator=(TempFeedFile&& other) noexcept {
    // Without this test a self-move would delete the file it is meant to keep.
    if (this != &other) {
        remove();
        path_ = std::exchange(other.path_, {});
    }
    return *this;
}

void TempFeedFile::remove() noexcept {
    if (path_.empty()) return;
    ::unlink(path_.c_str());
    path_.clear();
}

std::filesystem::path private_feed_folder(const std::optional<std::filesystem::path>& base) {
    std::error_code error;
    std::filesystem::path root = base ? *base : std::filesystem::temp_directory_path(error);
    if (error) throw Error(error.message());
    const uid_t uid = ::getuid();
    const std::filesystem::path folder = root / ("velmora-" + std::to_string(uid));
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) throw Error(os_error_text(errno));
    struct stat info {};
    // Also run on a folder that already existed. lstat does not follow a link, so a link fails the
    // directory test; mode 0755 leaves 055 under the mask 077 and is refused, 0700 leaves 0.
    if (::lstat(folder.c_str(), &info) != 0) throw Error(os_error_text(errno));
    if (!S_ISDIR(info.st_mode) || info.st_uid != uid || (info.st_mode & 077) != 0) {
        throw Error("Geçici XML klasörü güvenli değil: " + folder.string());
    }
    return folder;
}

std::size_t remove_stale_temp_feed_files(const std::optional<std::filesystem::path>& base) {
    // Must match the start of the names create_temp_feed_file builds.
    constexpr std::string_view kPrefix = "quorrin-import-";
    std::size_t removed = 0;
    try {
        const std::filesystem::path folder = private_feed_folder(base);
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            const std::string name = entry.path().filename().string();
            if (!name.starts_with(kPrefix) || !name.ends_with(".xml")) continue;
            // "quorrin-import-{pid}-{nanoseconds}.xml": the pid of the run that made it.
            const char* const digits = name.data() + kPrefix.size();
            pid_t pid = 0;
            const auto [end, parsed] = std::from_chars(digits, name.data() + name.size(), pid);
            // kill gives 0 and negative numbers a meaning for process groups, so they never reach
            // it. The ".xml" ending ensures a character after the digits for *end to read.
            if (parsed != std::errc() || end == digits || *end != '-' || pid <= 0) continue;
            // Signal 0 delivers nothing and only asks whether the process exists; ESRCH is the one
            // answer that proves it gone.
            if (::kill(pid, 0) == 0 || errno != ESRCH) continue;  // still running (or not ours to ask)
            if (::unlink(entry.path().c_str()) == 0) ++removed;
        }
    } catch (...) {
    }
    return removed;
}

int create_temp_feed_file(const std::optional<std::filesystem::path>& base, TempFeedFile& file) {
    const std::filesystem::path folder = private_feed_folder(base);
    const std::int64_t stamp = utc_nanoseconds();
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string name =
            "quorrin-import-" + std::to_string(::getpid()) + "-" + std::to_string(stamp + attempt) + ".xml";
        const std::filesystem::path path = folder / name;
        // O_EXCL fails on a name already taken; only that failure moves on to the next stamp.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            file = TempFeedFile(path);
            return fd;
        }
        if (errno != EEXIST) throw Error(os_error_text(errno));
    }
    throw Error(os_error_text(EEXIST));
}

std::string fetch_xml_text(const std::string& url, const FeedFetchSettings& settings) {
    http::Response response;
    try {
        response = http::send(feed_request(url, kAnalyzerAgent, settings.analysis_timeout, settings));
    } catch (const http::TransportError& error) {
        throw Error(feed_transport_error_text(error));
    }
    if (http::is_error_status(response.status)) throw Error(feed_status_error_text(response.status));
    return decode_feed_bytes(response.body);
}

std::string load_xml_source_text(const FeedSource& source, const FeedFetchSettings& settings) {
    if (check_source(source) == FeedKind::Url) return fetch_xml_text(*source.source_url, settings);
    return decode_feed_bytes(read_whole_file(*source.file_path));
}

XmlFeedFile download_xml_to_file(const FeedSource& source, const FeedFetchSettings& settings) {
    XmlFeedFile feed;
    if (check_source(source) == FeedKind::File) {
        // temp_file stays empty here, so remove_temp_file cannot delete the user's own file.
        feed.reader = open_buffered_file(*source.file_path);
        return feed;
    }
    const std::string& url = *source.source_url;
    TempFeedFile temp;  // removed on every failure below
    // Declared after temp and so destroyed first: on a failure the descriptor closes before the
    // file is removed.
    FdGuard out;
    try {
        http::send_streaming(
            feed_request(url, kImporterAgent, settings.download_timeout, settings),
            [&](const http::ResponseHead& head) {
                // Throwing here precedes the creation of the file, so an error answer leaves
                // nothing on disk.
                if (http::is_error_status(head.status)) throw Error(feed_status_error_text(head.status));
                out.fd = create_temp_feed_file(settings.temp_base, temp);
                return true;
            },
            [&](std::string_view chunk) { write_all(out.fd, chunk); });
    } catch (const http::TransportError& error) {
        throw Error(feed_transport_error_text(error));
    }
    // Closed before reading, so a late write error stops the import instead of passing on a short
    // file.
    out.close_checked();
    feed.reader = open_buffered_file(temp.path().string());
    // Copied before the move below, which empties temp's path.
    feed.temp_path = temp.path().string();
    feed.temp_file = std::move(temp);
    return feed;
}

}  // namespace velmora::import
