/*
 * Ties together the headings, the query, the search count and the CSV cell writer, which have to
 * stay in step. Cells are matched to headings by position, so a new column also needs a field in
 * ProductExportRow, a cell in write_standard_csv_row and one in write_xlsx_export_row. The query
 * text is defined in the source file, whereas the headings and the count are compile-time
 * constants.
 */
#pragma once
// The standard layout: one row per product variant in 28 columns named like the
// database columns. Its query and header serve the standard CSV and the workbook.

#include <array>
#include <string_view>

#include "core/exports/csv_writer.hpp"
#include "records/rows/export_rows.hpp"

namespace velmora::exports {

// The index is the column: product_id stands at index 2, and the workbook writes that value to
// sheet column 2. The fixed size rejects a 29th name at compile time, but a removed name would
// shift the later ones one place left and leave the last heading empty.
inline constexpr std::array<std::string_view, 28> kStandardExportHeader = {"supplier_name",
                                                                           "xml_source_name",
                                                                           "product_id",
                                                                           "variant_id",
                                                                           "external_product_code",
                                                                           "external_variant_code",
                                                                           "group_code",
                                                                           "name",
                                                                           "description",
                                                                           "brand",
                                                                           "category_path",
                                                                           "sku",
                                                                           "barcode",
                                                                           "option_1_name",
                                                                           "option_1_value",
                                                                           "option_2_name",
                                                                           "option_2_value",
                                                                           "option_3_name",
                                                                           "option_3_value",
                                                                           "purchase_price",
                                                                           "sale_price",
                                                                           "calculated_price",
                                                                           "currency",
                                                                           "tax_rate",
                                                                           "stock_quantity",
                                                                           "product_status",
                                                                           "variant_status",
                                                                           "updated_at"};

//! The standard query; its search covers nine columns (bind_export_filter).
extern const std::string_view kStandardExportSql;
// Equals the number of LIKE placeholders in kStandardExportSql. The query has 12 placeholders: two
// for the status, one that tests whether a search is given, and these nine, so a LIKE added or
// removed there changes this number too.
inline constexpr int kStandardSearchedColumns = 9;

//! The 28 cells of one row as one CSV record.
void write_standard_csv_row(CsvWriter& out, const ProductExportRow& row);

}  // namespace velmora::exports
