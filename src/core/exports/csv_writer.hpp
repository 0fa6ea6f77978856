#pragma once
// The CSV writer of every export layout: UTF-8 without a byte-order mark, comma
// separators, a line feed after every record, quotes only where a cell holds a comma,
// a double quote, a carriage return or a line feed. Output goes through an 8192-byte
// buffer in front of a file descriptor that the writer does not own.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velmora::exports {

class CsvWriter {
public:
    static constexpr std::size_t kBufferSize = 8192;

    explicit CsvWriter(int fd) : fd_(fd) {}
    //! Hands what the buffer still holds to the file; an error then is ignored.
    ~CsvWriter();
    CsvWriter(const CsvWriter&) = delete;
    CsvWriter& operator=(const CsvWriter&) = delete;

    //! One record from the cells in order. Throws velmora::Error
    //! "CSV dosyası yazılamadı: {}" at the first failed write.
    void write_record(std::span<const std::string_view> cells);
    void write_record(std::initializer_list<std::string_view> cells) {
        write_record(std::span<const std::string_view>(cells.begin(), cells.size()));
    }
    //! One cell, quoted when it must be.
    void write_field(std::string_view text);

    //! Writes the buffer out; answers the system's error text on failure.
    std::optional<std::string> flush();

private:
    void put(std::string_view bytes);
    void put_char(char c);
    //! Writes all bytes to the file; throws the write error.
    void write_through(std::string_view bytes);

    int fd_;
    std::size_t used_ = 0;
    std::array<char, kBufferSize> buffer_{};
};

//! Room for the longest plain decimal text of a double (about 330 characters).
struct NumberText {
    std::array<char, 352> chars{};
    std::size_t size = 0;
    std::string_view view() const { return {chars.data(), size}; }
};

//! An integer in decimal, a minus sign when negative.
NumberText integer_text(std::int64_t value);
//! The shortest plain decimal text that reads back as the same double: never an
//! exponent, no fraction for a whole number ("20", "0.1", "0.00000015"); "inf" or
//! "-inf" for an infinite value.
NumberText real_text(double value);

//! The cell text of an optional value: empty when absent.
inline std::string_view optional_text(const std::optional<std::string>& value) {
    return value ? std::string_view(*value) : std::string_view();
}

}  // namespace velmora::exports
