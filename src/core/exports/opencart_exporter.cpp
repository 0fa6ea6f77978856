// The OpenCart layout: one record per product-and-variant row in 18 columns named
// after OpenCart's product fields, with the row's first image.

#include <array>

#include "core/exports/csv_exporter.hpp"
#include "core/exports/export_cells.hpp"
#include "core/exports/export_query.hpp"

namespace velmora::exports {

namespace {

// The order must match the cells in write_opencart_csv_row one for one; the array fixes the header
// at 18 names, but nothing ties the record's cells to that number.
constexpr std::array<std::string_view, 18> kHeader = {
    "model",        "sku",        "upc",      "name",     "description",        "meta_title",
    "manufacturer", "categories", "price",    "quantity", "currency",           "tax_rate",
    "status",       "subtract",   "shipping", "image",    "quorrin_product_id", "quorrin_variant_id"};

// Among the images that qualify (the row variant's own and the product-level ones),
// "variant_id IS NULL" puts the variant's own first; SQLite does not let a sub-select's
// ORDER BY name the outer row's pv.id.
constexpr std::string_view kSql =
    R"sql(
        SELECT p.id AS product_id, pv.id AS variant_id, p.external_product_code, pv.external_variant_code,
        p.group_code, p.name, p.description, p.brand, p.category_path, pv.sku, pv.barcode, pv.sale_price,
        pv.calculated_price, pv.currency, pv.tax_rate, CASE WHEN pv.stock_unknown = 0 THEN pv.stock_quantity END
        AS stock_quantity, p.status AS product_status,
        pv.status AS variant_status, (SELECT image_url FROM product_images pi WHERE pi.product_id = p.id
        AND (pi.variant_id = pv.id OR pi.variant_id IS NULL)
        ORDER BY pi.variant_id IS NULL, pi.sort_order ASC, pi.id ASC LIMIT 1) AS image_url FROM products p
        LEFT JOIN product_variants pv ON pv.product_id = p.id WHERE (? IS NULL OR p.status = ?) AND (? IS NULL
        OR p.name LIKE ? OR p.brand LIKE ? OR p.category_path LIKE ? OR p.external_product_code LIKE ?
        OR p.group_code LIKE ? OR pv.sku LIKE ? OR pv.barcode LIKE ?) ORDER BY p.id ASC, pv.id ASC
    )sql";

// Builds one record from a joined row. Because of the LEFT JOIN, a product without variants still
// gets a row, with its variant cells empty and its status taken from the product alone. The name
// also fills meta_title, the barcode fills upc, and subtract and shipping are a constant "1".
void write_opencart_csv_row(CsvWriter& out, const OpenCartExportRow& row) {
    const std::string model = export_code(row.sku, row.external_variant_code, row.external_product_code,
                                          row.group_code, row.product_id);
    // Cells only view their text, so these locals must live until write_record returns. A
    // calculated price of 120.5 wins over a sale price of 100; with neither, the cell is empty.
    const NumberText price = price_text(row.calculated_price, row.sale_price);
    // The query answers NULL when the stock is marked unknown, so the cell stays empty and differs
    // from a real 0.
    const NumberText quantity = optional_integer(row.stock_quantity);
    const NumberText tax = optional_real(row.tax_rate);
    const NumberText product_id = integer_text(row.product_id);
    const NumberText variant_id = optional_integer(row.variant_id);
    out.write_record({model, optional_text(row.sku), optional_text(row.barcode), row.name,
                      optional_text(row.description), row.name, optional_text(row.brand),
                      optional_text(row.category_path), price, quantity,
                      row.currency ? std::string_view(*row.currency) : std::string_view("TRY"), tax,
                      published_flag(row.product_status, row.variant_status), "1", "1",
                      optional_text(row.image_url), product_id, variant_id});
}

// Counts data records only, since export_csv writes the header itself, and this count becomes the
// row count of its result. A failed read or write leaves by exception, so no partial count is
// returned.
std::uint64_t write_opencart_rows(db::Statement& rows, CsvWriter& out) {
    std::uint64_t count = 0;
    for_each_export_row<OpenCartExportRow>(rows, [&](const OpenCartExportRow& row) {
        write_opencart_csv_row(out, row);
        ++count;
    });
    return count;
}

}  // namespace

// One static object, built at the first call, so the pointer that find_csv_layout hands out stays
// valid. The 7 must equal the number of LIKE comparisons in kSql: name, brand, category path,
// product code, group code, sku and barcode. Adding a searched column means changing both, or the
// bound parameters no longer line up.
const CsvLayout& opencart_csv_layout() {
    static const CsvLayout layout{"quorrin-opencart-products-",
                                  "Opencart CSV dosyası oluşturulamadı: {}",
                                  "Opencart CSV dosyası yazılamadı: {}",
                                  kHeader,
                                  kSql,
                                  7,
                                  &write_opencart_rows};
    return layout;
}

}  // namespace velmora::exports
