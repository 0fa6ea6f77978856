#pragma once
// Byte streams that feed the XML reader: a buffered file reader and an in-memory text.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::import {

//! Sequences a conversion could not decode and replaced with U+FFFD.
struct DecodeIssues {
    static constexpr std::size_t kKeptOffsets = 20;
    std::uint64_t count = 0;
    //! Byte offsets in the raw feed of the first `kKeptOffsets` of them.
    std::vector<std::uint64_t> offsets;
    void add(std::uint64_t offset) {
        ++count;
        if (offsets.size() < kKeptOffsets) offsets.push_back(offset);
    }
};

//! A forward-only stream of bytes.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    //! Reads up to `max` bytes into `out`; returns 0 only at the end of the stream.
    //! Throws `velmora::Error` with the operating system's description on a read error.
    virtual std::size_t read(char* out, std::size_t max) = 0;
    //! What a converting source replaced so far; none for a source that converts nothing.
    virtual const DecodeIssues* decode_issues() const { return nullptr; }
};

//! A file opened for reading only, read through an 8 KiB buffer. Requests of at least
//! the buffer's size bypass it.
class BufferedFileReader : public ByteSource {
public:
    static constexpr std::size_t kBufferSize = 8192;
    //! Opens an existing file; throws `velmora::Error` with the OS description on failure.
    explicit BufferedFileReader(const std::string& path);
    ~BufferedFileReader() override;
    BufferedFileReader(const BufferedFileReader&) = delete;
    BufferedFileReader& operator=(const BufferedFileReader&) = delete;

    std::size_t read(char* out, std::size_t max) override;

private:
    std::size_t read_fd(char* out, std::size_t max);

    int fd_ = -1;
    std::unique_ptr<char[]> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

//! A view of bytes held elsewhere (they must outlive the source).
class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    std::size_t read(char* out, std::size_t max) override;

private:
    std::string_view bytes_;
};

//! A source that owns its bytes.
class StringSource : public ByteSource {
public:
    explicit StringSource(std::string bytes) : bytes_(std::move(bytes)) {}
    std::size_t read(char* out, std::size_t max) override;

private:
    std::string bytes_;
    std::size_t pos_ = 0;
};

//! Opens an existing file for reading behind an 8 KiB buffer; throws `velmora::Error`
//! with the operating system's description when it cannot be opened.
std::unique_ptr<ByteSource> open_buffered_file(const std::string& path);

//! The whole file as raw bytes; throws `velmora::Error` with the OS description.
std::string read_whole_file(const std::string& path);

//! The whole file as UTF-8 text, invalid sequences replaced by U+FFFD; throws
//! `velmora::Error` with the OS description.
std::string read_file_bytes(const std::string& path);

//! The operating system's description of an errno value ("No such file or directory").
std::string os_error_text(int error_number);

}  // namespace velmora::import
