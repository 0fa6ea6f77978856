/*
 * Streams the standard query's rows into a worksheet and publishes the finished workbook.
 * export_xlsx creates the part file, opens a Workbook on its path, writes the headings and then
 * sends each row through write_xlsx_export_row, where RowCells writes the cells and counts the cut
 * ones. Rows have to be written in ascending order, and the workbook must be closed before its
 * file is published. Cell errors travel up as text and become exceptions in export_xlsx.
 */
#include "core/exports/xlsx_exporter.hpp"

#include <fmt/format.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <system_error>

#include "core/exports/export_files.hpp"
#include "core/exports/export_query.hpp"
#include "core/exports/standard_export.hpp"
#include "platform/error.hpp"
#include "platform/file_io.hpp"

namespace velmora::exports {

namespace {

std::optional<std::string> cell_error(lxw_error error) {
    if (error == LXW_NO_ERROR) return std::nullopt;
    return fmt::format("XLSX hücresi yazılamadı: {}", lxw_strerror(error));
}

// Writes the cells of one row in order; after the first failure it writes nothing
// more and keeps that failure's text.
class RowCells {
public:
    RowCells(lxw_worksheet* sheet, lxw_row_t row) : sheet_(sheet), row_(row) {}

    void text(lxw_col_t col, const std::string& value) {
        if (error_) return;
        // No byte count within the limit can hold more characters; a NUL would end the
        // text the library reads.
        if (value.size() <= kMaxCellTextLength && value.find('\0') == std::string::npos) {
            error_ = cell_error(worksheet_write_string(sheet_, row_, col, value.c_str(), nullptr));
            return;
        }
        // Reached by a text with a NUL or with more bytes than the limit, which may still fit:
        // 20,000 two-byte characters are 40,000 bytes but 20,000 units, so `cut` stays false and
        // nothing is counted.
        bool cut = false;
        const std::string fitted = cell_text(value, cut);
        if (cut) ++truncated_;
        error_ = cell_error(worksheet_write_string(sheet_, row_, col, fitted.c_str(), nullptr));
    }
    void text(lxw_col_t col, const std::optional<std::string>& value) {
        if (value) text(col, *value);
    }
    void number(lxw_col_t col, std::optional<double> value) {
        // An infinite value has no XLSX form; its cell stays empty like an absent one.
        if (error_ || !value || !std::isfinite(*value)) return;
        error_ = cell_error(worksheet_write_number(sheet_, row_, col, *value, nullptr));
    }
    void number(lxw_col_t col, std::optional<std::int64_t> value) {
        // The explicit optional<double> selects the other overload; a bare double converts to
        // either optional type and the call would be ambiguous. A double holds whole numbers
        // exactly up to 2^53.
        if (value) number(col, std::optional<double>(static_cast<double>(*value)));
    }

    std::uint64_t truncated() const { return truncated_; }
    std::optional<std::string> error() && { return std::move(error_); }

private:
    lxw_worksheet* sheet_;
    lxw_row_t row_;
    std::optional<std::string> error_;
    std::uint64_t truncated_ = 0;
};

// The workbook while it is written; freed without writing anything when dropped.
class Workbook {
public:
    Workbook(const std::filesystem::path& file, const std::filesystem::path& tmpdir)
        : tmpdir_(tmpdir.string()) {
        lxw_workbook_options options{};
        // In this mode the library keeps just the current row in memory and flushes it once a
        // later row begins, so a cell of an earlier row can no longer be written.
        options.constant_memory = LXW_TRUE;
        // Places the library's temporary files in the given directory; export_xlsx passes the
        // export folder, so they take space on the same disk as the result.
        options.tmpdir = tmpdir_.data();
        book_ = workbook_new_opt(file.c_str(), &options);
        if (!book_)
            throw Error(
                fmt::format("XLSX dosyası yazılamadı: {}", lxw_strerror(LXW_ERROR_MEMORY_MALLOC_FAILED)));
    }
    ~Workbook() {
        if (book_) lxw_workbook_free(book_);
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    lxw_workbook* get() const { return book_; }
    //! Writes the file; the workbook is gone afterwards, also on failure.
    lxw_error close() {
        lxw_workbook* book = book_;
        // Cleared before the call because workbook_close frees the workbook even when it fails;
        // otherwise the destructor would free it a second time.
        book_ = nullptr;
        return workbook_close(book);
    }

private:
    std::string tmpdir_;
    lxw_workbook* book_ = nullptr;
};

}  // namespace

std::string cell_text(std::string_view value, bool& cut) {
    std::string out;
    // Bounds the reservation for very long values: a UTF-16 unit never needs more than four UTF-8
    // bytes, so 131,068 bytes hold the longest result.
    out.reserve(std::min(value.size(), kMaxCellTextLength * 4));
    std::size_t units = 0;
    cut = false;
    for (const char c : value) {
        if (c == '\0') continue;
        // Plain char may be signed, and a negative value would never reach 0xF0 in the comparison
        // below.
        const auto byte = static_cast<unsigned char>(c);
        // A character is counted at its first byte; one beyond the BMP takes two units.
        if ((byte & 0xC0) != 0x80) {
            units += byte >= 0xF0 ? 2 : 1;
            // Tested before the first byte is appended, so a character is kept whole or left out
            // whole. After 32,766 ASCII characters an emoji raises the count to 32,768, and the
            // text ends before it.
            if (units > kMaxCellTextLength) {
                cut = true;
                break;
            }
        }
        out.push_back(c);
    }
    return out;
}

std::optional<std::string> write_xlsx_export_row(lxw_worksheet* sheet, lxw_row_t row_index,
                                                 const ProductExportRow& row,
                                                 std::uint64_t& truncated_cells) {
    RowCells cells(sheet, row_index);
    cells.text(0, row.supplier_name);
    cells.text(1, row.xml_source_name);
    cells.number(2, std::optional<std::int64_t>(row.product_id));
    cells.number(3, row.variant_id);
    cells.text(4, row.external_product_code);
    cells.text(5, row.external_variant_code);
    cells.text(6, row.group_code);
    cells.text(7, row.name);
    cells.text(8, row.description);
    cells.text(9, row.brand);
    cells.text(10, row.category_path);
    cells.text(11, row.sku);
    cells.text(12, row.barcode);
    cells.text(13, row.option_1_name);
    cells.text(14, row.option_1_value);
    cells.text(15, row.option_2_name);
    cells.text(16, row.option_2_value);
    cells.text(17, row.option_3_name);
    cells.text(18, row.option_3_value);
    cells.number(19, row.purchase_price);
    cells.number(20, row.sale_price);
    cells.number(21, row.calculated_price);
    cells.text(22, row.currency);
    cells.number(23, row.tax_rate);
    cells.number(24, row.stock_quantity);
    cells.text(25, row.product_status);
    cells.text(26, row.variant_status);
    cells.text(27, row.updated_at);
    // Added even when a cell failed, so cuts made before the failure still reach the caller.
    truncated_cells += cells.truncated();
    return std::move(cells).error();
}

ProductExportResult export_xlsx(const db::Pool& pool, const std::filesystem::path& folder,
                                const ExportFilter& filter, clock::TimePoint now, lxw_row_t first_data_row) {
    const std::string base = "quorrin-products-" + export_stamp(now);
    PartFile part(folder, base + ".xlsx", "XLSX dosyası yazılamadı: {}");
    (void)part.close();  // the workbook opens the file itself
    // Declared after `part`, so when an exception unwinds the workbook is freed before the part
    // file is given up.
    Workbook book(part.path(), folder);

    lxw_format* bold = workbook_add_format(book.get());
    format_set_bold(bold);
    if (lxw_error error = workbook_validate_sheet_name(book.get(), "Products"); error != LXW_NO_ERROR) {
        throw Error(fmt::format("XLSX sayfa adı ayarlanamadı: {}", lxw_strerror(error)));
    }
    lxw_worksheet* sheet = workbook_add_worksheet(book.get(), "Products");
    if (!sheet)
        throw Error(fmt::format("XLSX dosyası yazılamadı: {}", lxw_strerror(LXW_ERROR_CREATING_TMPFILE)));
    worksheet_freeze_panes(sheet, 1, 0);
    for (lxw_col_t col = 0; col < kStandardExportHeader.size(); ++col) {
        // The library expects NUL-terminated text, which a string_view does not promise; the copy
        // provides it.
        const std::string text(kStandardExportHeader[col]);
        if (lxw_error error = worksheet_write_string(sheet, 0, col, text.c_str(), bold);
            error != LXW_NO_ERROR) {
            throw Error(fmt::format("XLSX başlığı yazılamadı: {}", lxw_strerror(error)));
        }
    }

    ProductExportResult result;
    {
        // One transaction covers the whole read. The block ends the statement and then the
        // transaction before book.close() assembles the file, so the database is not held during
        // that work.
        db::Transaction snapshot = pool.begin();
        db::Statement statement = snapshot.prepare(kStandardExportSql);
        bind_export_filter(statement, filter, kStandardSearchedColumns);
        lxw_row_t next = first_data_row;
        for_each_export_row<ProductExportRow>(statement, [&](const ProductExportRow& row) {
            const std::uint64_t cut_before = result.truncated_cells;
            if (auto error = write_xlsx_export_row(sheet, next, row, result.truncated_cells))
                throw Error(*error);
            // Rows come in product order, so a product's rows are together.
            auto& ids = result.truncated_product_ids;
            // Lists a product once however many of its rows were cut: if two variants of product 7
            // are cut, the second finds 7 at the back and adds nothing.
            if (result.truncated_cells != cut_before && (ids.empty() || ids.back() != row.product_id))
                ids.push_back(row.product_id);
            ++next;
            ++result.exported_rows;
        });
    }

    if (lxw_error error = book.close(); error != LXW_NO_ERROR) {
        // Saved at once, since the calls that build the message may overwrite errno.
        const int system_error = errno;
        throw Error(file_io::write_failure_text("XLSX dosyası", file_io::disk_full(system_error, folder),
                                                lxw_strerror(error)));
    }
    const std::filesystem::path final_path =
        publish_export_file(part.path(), folder, base, ".xlsx", "XLSX dosyası yazılamadı: {}");
    // Comes after publishing, so a failure to publish still leaves `part` in charge of its file.
    part.release();
    result.file_path = export_path_text(final_path);
    return result;
}

}  // namespace velmora::exports
