/*
 * Turns cells into CSV bytes and collects them in a fixed buffer in front of a file descriptor.
 * Records go cell by cell through the escaping step into the buffer, which is written out when the
 * next piece does not fit, on an explicit flush and on destruction. Write errors travel as values
 * up to flush and become exceptions only inside the record-writing path. The number helpers return
 * their text in a fixed array by value, and cells merely view it.
 */
#include "core/exports/csv_writer.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

#include "platform/error.hpp"
#include "platform/file_io.hpp"

namespace velmora::exports {

namespace {

[[noreturn]] void fail_write(const WriteFailure& failure) {
    if (failure.disk_full) throw Error(file_io::write_failure_text("CSV dosyası", true, failure.text));
    throw Error(fmt::format("CSV dosyası yazılamadı: {}", failure.text));
}

// Writes every byte, repeating interrupted writes; a write that takes no byte fails.
std::optional<WriteFailure> write_all(int fd, const char* data, std::size_t size) {
    // A write may take only part of the bytes, so the pointer and the remaining size move on by
    // what was taken until nothing is left.
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return WriteFailure{file_io::disk_full(errno), std::system_category().message(errno)};
        }
        // A zero result sets no errno, so the text is fixed here instead of coming from the
        // system.
        if (written == 0) return WriteFailure{false, "failed to write whole buffer"};
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return std::nullopt;
}

}  // namespace

CsvWriter::~CsvWriter() { (void)flush(); }

std::optional<WriteFailure> CsvWriter::flush() {
    if (used_ == 0) return std::nullopt;
    auto error = write_all(fd_, buffer_.data(), used_);
    // Reset even after a failure, so that the destructor does not write the same bytes a second
    // time.
    used_ = 0;
    return error;
}

void CsvWriter::write_through(std::string_view bytes) {
    if (auto error = write_all(fd_, bytes.data(), bytes.size())) fail_write(*error);
}

// Keeps byte order by emptying the buffer before anything that does not fit. With 8190 bytes held,
// a 5-byte piece exceeds the 2 free ones: the buffer is flushed and the piece starts a new one
// with used_ = 5. After such a flush, a piece of 8192 bytes or more goes straight to the file.
void CsvWriter::put(std::string_view bytes) {
    if (bytes.size() <= kBufferSize - used_) {
        std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
        used_ += bytes.size();
        return;
    }
    if (auto error = flush()) fail_write(*error);
    if (bytes.size() < kBufferSize) {
        std::memcpy(buffer_.data(), bytes.data(), bytes.size());
        used_ = bytes.size();
    } else {
        write_through(bytes);
    }
}

void CsvWriter::put_char(char c) {
    if (used_ == kBufferSize) {
        if (auto error = flush()) fail_write(*error);
    }
    buffer_[used_++] = c;
}

namespace {

// Characters that make a spreadsheet read a cell as a formula (or hide one behind
// white space).
bool starts_formula(std::string_view text) {
    return !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

}  // namespace

// Works in a fixed order: drop NULs, test the first character, then quote. Testing first would let
// a NUL in front of "=" hide the formula. Number cells skip both steps, so the number -5 stays -5
// while the text "-5" becomes '-5.
void CsvWriter::write_field(const CsvCell& cell) {
    std::string_view text = cell.text;
    std::string without_nul;
    bool apostrophe = false;
    if (!cell.number) {
        if (text.find('\0') != std::string_view::npos) {
            without_nul.reserve(text.size());
            for (char c : text) {
                if (c != '\0') without_nul.push_back(c);
            }
            text = without_nul;
        }
        apostrophe = starts_formula(text);
    }
    // The characters looked for are ASCII, and no byte of a multi-byte UTF-8 sequence
    // is, so a byte scan finds exactly the characters.
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        if (apostrophe) put_char('\'');
        put(text);
        return;
    }
    // The apostrophe goes inside the quotes and inner quotes are doubled: the text =a"b,c becomes
    // "'=a""b,c".
    std::string quoted;
    quoted.reserve(text.size() + 8);
    quoted.push_back('"');
    if (apostrophe) quoted.push_back('\'');
    for (char c : text) {
        if (c == '"') quoted.push_back('"');
        quoted.push_back(c);
    }
    quoted.push_back('"');
    put(quoted);
}

void CsvWriter::write_record(std::span<const CsvCell> cells) {
    bool first = true;
    for (const CsvCell& cell : cells) {
        if (!first) put_char(',');
        first = false;
        write_field(cell);
    }
    put_char('\n');
}

void CsvWriter::write_record(std::span<const std::string_view> cells) {
    bool first = true;
    for (std::string_view cell : cells) {
        if (!first) put_char(',');
        first = false;
        write_field(CsvCell(cell));
    }
    put_char('\n');
}

// The longest value, the minimum int64, takes 20 characters, so the conversion cannot run out of
// room.
NumberText integer_text(std::int64_t value) {
    NumberText out;
    auto result = std::to_chars(out.chars.data(), out.chars.data() + out.chars.size(), value);
    out.size = static_cast<std::size_t>(result.ptr - out.chars.data());
    return out;
}

NumberText real_text(double value) {
    NumberText out;
    if (std::isinf(value)) {
        const std::string_view text = value < 0 ? "-inf" : "inf";
        std::memcpy(out.chars.data(), text.data(), text.size());
        out.size = text.size();
        return out;
    }
    if (std::isnan(value)) {
        std::memcpy(out.chars.data(), "NaN", 3);
        out.size = 3;
        return out;
    }
    // Shortest round-trip digits in fixed notation.
    auto result =
        std::to_chars(out.chars.data(), out.chars.data() + out.chars.size(), value, std::chars_format::fixed);
    out.size = static_cast<std::size_t>(result.ptr - out.chars.data());
    return out;
}

}  // namespace velmora::exports
