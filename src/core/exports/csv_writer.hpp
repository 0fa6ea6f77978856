#pragma once
// The CSV writer of every export layout: UTF-8 without a byte-order mark, comma
// separators, a line feed after every record, quotes only where a cell holds a comma,
// a double quote, a carriage return or a line feed. A text cell never reaches a
// spreadsheet as a formula or with a NUL byte; number cells are written as they stand.
// Output goes through an 8192-byte buffer in front of a file descriptor that the writer
// does not own.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velmora::exports {

struct NumberText;

//! One cell of a record: a text (the default) or a number.
struct CsvCell {
    std::string_view text;
    bool number = false;

    CsvCell(std::string_view t) : text(t) {}    // NOLINT: implicit on purpose
    CsvCell(const std::string& t) : text(t) {}  // NOLINT
    CsvCell(const char* t) : text(t) {}         // NOLINT
    CsvCell(const NumberText& n);               // NOLINT
};

//! A write that failed: whether the disk was full, and the system's text.
struct WriteFailure {
    bool disk_full = false;
    std::string text;
};

class CsvWriter {
public:
    static constexpr std::size_t kBufferSize = 8192;

    explicit CsvWriter(int fd) : fd_(fd) {}
    //! Hands what the buffer still holds to the file; an error then is ignored.
    ~CsvWriter();
    CsvWriter(const CsvWriter&) = delete;
    CsvWriter& operator=(const CsvWriter&) = delete;

    //! One record from the cells in order. Throws velmora::Error at the first failed
    //! write: "Diskte yer kalmadı; CSV dosyası kaydedilemedi. Ayrıntı: {}" on a full disk,
    //! else "CSV dosyası yazılamadı: {}".
    void write_record(std::span<const CsvCell> cells);
    void write_record(std::initializer_list<CsvCell> cells) {
        write_record(std::span<const CsvCell>(cells.begin(), cells.size()));
    }
    //! A record of text cells (a header).
    void write_record(std::span<const std::string_view> cells);
    //! One cell, quoted when it must be. A text cell loses its NUL bytes, and one that
    //! then begins with "=", "+", "-", "@", a tab or a carriage return gets a leading
    //! apostrophe, which spreadsheets show as text and shop importers strip again.
    void write_field(const CsvCell& cell);

    //! Writes the buffer out; answers the failure, if any.
    std::optional<WriteFailure> flush();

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

inline CsvCell::CsvCell(const NumberText& n) : text(n.view()), number(true) {}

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
