/*
 * Turns joined supplier, source, product and variant rows into CSV records. standard_csv_layout
 * ties the query to its header, its searched-column count and write_standard_rows. That function
 * walks the statement's rows and passes each to write_standard_csv_row, which formats the numbers
 * and puts the cells in order.
 */
#include "core/exports/standard_export.hpp"

#include "core/exports/csv_exporter.hpp"
#include "core/exports/export_cells.hpp"
#include "core/exports/export_query.hpp"

namespace velmora::exports {

// The LEFT JOIN keeps a product without variants as one row whose variant columns are NULL, while
// a product needs both its supplier and its source to appear at all. Filtering acts on joined
// rows: a term found in just one variant's sku returns that variant without its siblings, a term
// found in the product name returns them all. Stock is NULL unless stock_unknown is 0, so an
// unknown quantity is not exported as 0.
const std::string_view kStandardExportSql =
    R"sql(
        SELECT s.name AS supplier_name, xs.name AS xml_source_name, p.id AS product_id, pv.id AS variant_id,
        p.external_product_code, pv.external_variant_code, p.group_code, p.name, p.description, p.brand,
        p.category_path, pv.sku, pv.barcode, pv.option_1_name, pv.option_1_value, pv.option_2_name,
        pv.option_2_value, pv.option_3_name, pv.option_3_value, pv.purchase_price, pv.sale_price,
        pv.calculated_price, pv.currency, pv.tax_rate, CASE WHEN pv.stock_unknown = 0 THEN pv.stock_quantity END
        AS stock_quantity, p.status AS product_status,
        pv.status AS variant_status, p.updated_at FROM products p JOIN suppliers s ON s.id = p.supplier_id
        JOIN xml_sources xs ON xs.id = p.xml_source_id LEFT JOIN product_variants pv ON pv.product_id = p.id
        WHERE (? IS NULL OR p.status = ?) AND (? IS NULL OR p.name LIKE ? OR p.brand LIKE ?
        OR p.category_path LIKE ? OR p.external_product_code LIKE ? OR p.group_code LIKE ? OR pv.sku LIKE ?
        OR pv.barcode LIKE ? OR s.name LIKE ? OR xs.name LIKE ?) ORDER BY p.id ASC, pv.id ASC
    )sql";

namespace {

// Answers the number of records written, which follows the joined rows and not the products: a
// product with three matching variants adds three.
std::uint64_t write_standard_rows(db::Statement& rows, CsvWriter& out) {
    std::uint64_t count = 0;
    for_each_export_row<ProductExportRow>(rows, [&](const ProductExportRow& row) {
        write_standard_csv_row(out, row);
        ++count;
    });
    return count;
}

}  // namespace

void write_standard_csv_row(CsvWriter& out, const ProductExportRow& row) {
    const NumberText product_id = integer_text(row.product_id);
    const NumberText variant_id = optional_integer(row.variant_id);
    const NumberText purchase = optional_real(row.purchase_price);
    const NumberText sale = optional_real(row.sale_price);
    const NumberText calculated = optional_real(row.calculated_price);
    const NumberText tax = optional_real(row.tax_rate);
    const NumberText stock = optional_integer(row.stock_quantity);
    // Cells meet their headings by position alone, so this order has to follow
    // kStandardExportHeader; two swapped text cells would still compile and land under each
    // other's heading.
    out.write_record({row.supplier_name,
                      row.xml_source_name,
                      product_id,
                      variant_id,
                      optional_text(row.external_product_code),
                      optional_text(row.external_variant_code),
                      optional_text(row.group_code),
                      row.name,
                      optional_text(row.description),
                      optional_text(row.brand),
                      optional_text(row.category_path),
                      optional_text(row.sku),
                      optional_text(row.barcode),
                      optional_text(row.option_1_name),
                      optional_text(row.option_1_value),
                      optional_text(row.option_2_name),
                      optional_text(row.option_2_value),
                      optional_text(row.option_3_name),
                      optional_text(row.option_3_value),
                      purchase,
                      sale,
                      calculated,
                      optional_text(row.currency),
                      tax,
                      stock,
                      row.product_status,
                      optional_text(row.variant_status),
                      row.updated_at});
}

const CsvLayout& standard_csv_layout() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid; the language makes this first initialisation thread-safe.
    static const CsvLayout layout{"quorrin-products-",          "CSV dosyası oluşturulamadı: {}",
                                  "CSV dosyası yazılamadı: {}", kStandardExportHeader,
                                  kStandardExportSql,           kStandardSearchedColumns,
                                  &write_standard_rows};
    return layout;
}

}  // namespace velmora::exports
