#pragma once
// The workbook export: the standard layout's rows in one worksheet "Products", with a
// bold frozen header row, number cells for ids, prices, tax rate and stock, and every
// other value as a plain string cell (never a formula, without NUL bytes, cut to the
// 32,767 characters a cell holds; the answer counts the cut cells). It is written in
// libxlsxwriter's constant-memory mode to a temporary file beside the target and moved
// to its final name only when complete, so a failed export leaves no file.

#include <xlsxwriter.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/database/connection.hpp"
#include "core/exports/export_files.hpp"
#include "platform/clock.hpp"
#include "records/rows/export_rows.hpp"

namespace velmora::exports {

//! The characters (UTF-16 code units, as the spreadsheet counts them) a cell holds.
inline constexpr std::size_t kMaxCellTextLength = 32767;

//! The text as a cell holds it: NUL bytes dropped, cut after the last whole character
//! within kMaxCellTextLength. `cut` tells whether characters were left out.
std::string cell_text(std::string_view value, bool& cut);

//! Writes the 28 cells of one data row at `row_index`, adding the number of cut text
//! cells to `truncated_cells`; answers the first cell's error text ("XLSX hücresi
//! yazılamadı: {}"), or none when all were written. Absent values and non-finite
//! numbers leave their cells empty.
std::optional<std::string> write_xlsx_export_row(lxw_worksheet* sheet, lxw_row_t row_index,
                                                 const ProductExportRow& row, std::uint64_t& truncated_cells);

//! Writes the workbook into the existing `folder`, named "quorrin-products-" + the UTC
//! stamp of `now` (a suffix when that name exists). `first_data_row` is the sheet row
//! index of the first data row (1, below the header).
ProductExportResult export_xlsx(const db::Pool& pool, const std::filesystem::path& folder,
                                const ExportFilter& filter, clock::TimePoint now,
                                lxw_row_t first_data_row = 1);

}  // namespace velmora::exports
