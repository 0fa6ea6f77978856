/*
 * Delivers import bytes from a file or from memory through the same read call, which may return
 * fewer bytes than asked and returns 0 at the end. Callers therefore loop until 0, as
 * read_whole_file does; read_file_bytes then passes the result through text::lossy_utf8.
 */
#include "core/import/byte_source.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/error.hpp"
#include "platform/text.hpp"

namespace velmora::import {

std::string os_error_text(int error_number) {
    char buffer[256];
    // GNU strerror_r returns the text (possibly not in `buffer`).
    return std::string(strerror_r(error_number, buffer, sizeof buffer));
}

BufferedFileReader::BufferedFileReader(const std::string& path) {
    do {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) throw Error(os_error_text(errno));
    buffer_ = std::make_unique<char[]>(kBufferSize);
}

BufferedFileReader::~BufferedFileReader() {
    if (fd_ >= 0) ::close(fd_);
}

std::size_t BufferedFileReader::read_fd(char* out, std::size_t max) {
    // A read interrupted by a signal before any data arrived is repeated; other failures throw, so
    // a returned 0 means end of file.
    for (;;) {
        const ssize_t got = ::read(fd_, out, max);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) throw Error(os_error_text(errno));
    }
}

std::size_t BufferedFileReader::read(char* out, std::size_t max) {
    if (max == 0) return 0;
    if (begin_ == end_) {
        // A large request goes straight to the caller's memory and saves a copy. This is done only
        // while the buffer is empty, or buffered bytes would be overtaken by later ones.
        if (max >= kBufferSize) return read_fd(out, max);
        begin_ = 0;
        end_ = read_fd(buffer_.get(), kBufferSize);
        if (end_ == 0) return 0;
    }
    // Hands out what is buffered without refilling: with 10 bytes left, a request for 100 returns
    // 10.
    const std::size_t take = std::min(max, end_ - begin_);
    std::memcpy(out, buffer_.get() + begin_, take);
    begin_ += take;
    return take;
}

std::size_t MemorySource::read(char* out, std::size_t max) {
    const std::size_t take = std::min(max, bytes_.size());
    std::memcpy(out, bytes_.data(), take);
    // Shrinking the view is what advances the position, so an exhausted source keeps returning 0.
    bytes_.remove_prefix(take);
    return take;
}

std::size_t StringSource::read(char* out, std::size_t max) {
    const std::size_t take = std::min(max, bytes_.size() - pos_);
    std::memcpy(out, bytes_.data() + pos_, take);
    pos_ += take;
    return take;
}

std::unique_ptr<ByteSource> open_buffered_file(const std::string& path) {
    return std::make_unique<BufferedFileReader>(path);
}

std::string read_whole_file(const std::string& path) {
    BufferedFileReader file(path);
    std::string bytes;
    char chunk[1 << 16];
    for (;;) {
        const std::size_t got = file.read(chunk, sizeof chunk);
        if (got == 0) break;
        bytes.append(chunk, got);
    }
    return bytes;
}

std::string read_file_bytes(const std::string& path) { return text::lossy_utf8(read_whole_file(path)); }

}  // namespace velmora::import
