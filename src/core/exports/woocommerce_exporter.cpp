// The WooCommerce layout, in the columns of WooCommerce's product CSV importer. The
// importer creates a variation only under an existing `variable` parent named in its
// "Parent" column, whose attributes offer the variation's values. So a product with
// two or more variants is written as a `variable` parent record (product texts,
// product-level images, every attribute with all values of its variants) followed by
// one `variation` record per variant naming the parent's SKU; a product with one
// variant or none is one `simple` record.

#include <array>
#include <vector>

#include "core/exports/csv_exporter.hpp"
#include "core/exports/export_cells.hpp"
#include "core/exports/export_query.hpp"

namespace velmora::exports {

namespace {

constexpr std::array<std::string_view, 20> kHeader = {"Type",
                                                      "SKU",
                                                      "Name",
                                                      "Published",
                                                      "Description",
                                                      "Regular price",
                                                      "Stock",
                                                      "Categories",
                                                      "Images",
                                                      "Brands",
                                                      "GTIN, UPC, EAN, or ISBN",
                                                      "Attribute 1 name",
                                                      "Attribute 1 value(s)",
                                                      "Attribute 2 name",
                                                      "Attribute 2 value(s)",
                                                      "Attribute 3 name",
                                                      "Attribute 3 value(s)",
                                                      "Meta: quorrin_product_id",
                                                      "Meta: quorrin_variant_id",
                                                      "Parent"};

// Among the images that qualify (the row variant's own and the product-level ones),
// "variant_id IS NULL" puts the variant's own first; SQLite does not let a sub-select's
// ORDER BY name the outer row's pv.id. A URL stored for both the variant and the product
// is listed once, at its first place.
constexpr std::string_view kSql =
    R"sql(
        SELECT p.id AS product_id, pv.id AS variant_id, p.external_product_code, pv.external_variant_code,
        p.group_code, p.name, p.description, p.brand, p.category_path, pv.sku, pv.barcode, pv.option_1_name,
        pv.option_1_value, pv.option_2_name, pv.option_2_value, pv.option_3_name, pv.option_3_value,
        pv.sale_price, pv.calculated_price, CASE WHEN pv.stock_unknown = 0 THEN pv.stock_quantity END AS stock_quantity,
        p.status AS product_status, pv.status AS
        variant_status, (SELECT GROUP_CONCAT(image_url, ', ') FROM (SELECT image_url FROM (SELECT pi.image_url,
        pi.variant_id IS NULL AS shared, pi.sort_order, pi.id, ROW_NUMBER() OVER (PARTITION BY pi.image_url
        ORDER BY pi.variant_id IS NULL, pi.sort_order, pi.id) AS nth FROM product_images pi
        WHERE pi.product_id = p.id AND (pi.variant_id = pv.id OR pi.variant_id IS NULL))
        WHERE nth = 1 ORDER BY shared, sort_order ASC, id ASC LIMIT 10)) AS images,
        (SELECT GROUP_CONCAT(image_url, ', ') FROM (SELECT image_url FROM (SELECT pi.image_url, pi.sort_order,
        pi.id, ROW_NUMBER() OVER (PARTITION BY pi.image_url ORDER BY pi.sort_order, pi.id) AS nth
        FROM product_images pi WHERE pi.product_id = p.id AND pi.variant_id IS NULL)
        WHERE nth = 1 ORDER BY sort_order ASC, id ASC LIMIT 10)) AS product_images
        FROM products p LEFT JOIN product_variants pv ON pv.product_id = p.id
        WHERE (? IS NULL OR p.status = ?) AND (? IS NULL OR p.name LIKE ? OR p.brand LIKE ?
        OR p.category_path LIKE ? OR p.external_product_code LIKE ? OR p.group_code LIKE ? OR pv.sku LIKE ?
        OR pv.barcode LIKE ?) ORDER BY p.id ASC, pv.id ASC
    )sql";

using Row = WooCommerceExportRow;

// The importer splits attribute values at commas unless escaped as "\,".
std::string attribute_value(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        if (c == ',') out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

std::string attribute_value(const std::optional<std::string>& value) {
    return value ? attribute_value(std::string_view(*value)) : std::string();
}

struct Attribute {
    std::string_view name;
    std::string values;
};

// One attribute slot of a variant row, its value escaped.
std::array<Attribute, 3> row_attributes(const Row& row) {
    return {Attribute{optional_text(row.option_1_name), attribute_value(row.option_1_value)},
            Attribute{optional_text(row.option_2_name), attribute_value(row.option_2_value)},
            Attribute{optional_text(row.option_3_name), attribute_value(row.option_3_value)}};
}

// The parent's attribute of one slot: the first name given among the variants and
// every distinct value of the variants under that name, in variant order.
Attribute parent_attribute(const std::vector<Row>& rows, std::optional<std::string> Row::*name_of,
                           std::optional<std::string> Row::*value_of) {
    Attribute attribute;
    for (const Row& row : rows) {
        const auto& name = row.*name_of;
        if (name && !name->empty()) {
            attribute.name = *name;
            break;
        }
    }
    if (attribute.name.empty()) return attribute;
    std::vector<std::string_view> seen;
    for (const Row& row : rows) {
        const auto& name = row.*name_of;
        const auto& value = row.*value_of;
        if (!name || *name != attribute.name || !value || value->empty()) continue;
        bool known = false;
        for (std::string_view s : seen) known = known || s == *value;
        if (known) continue;
        seen.push_back(*value);
        if (!attribute.values.empty()) attribute.values += ", ";
        attribute.values += attribute_value(std::string_view(*value));
    }
    return attribute;
}

struct Record {
    std::string_view type;
    std::string sku;
    std::string_view published;
    NumberText price;
    NumberText stock;
    std::string_view images;
    std::string_view barcode;
    std::array<Attribute, 3> attributes;
    NumberText variant_id;
    std::string_view parent;
};

void write_record(CsvWriter& out, const Row& row, const Record& r) {
    const NumberText product_id = integer_text(row.product_id);
    out.write_record({r.type,
                      r.sku,
                      row.name,
                      r.published,
                      optional_text(row.description),
                      r.price,
                      r.stock,
                      optional_text(row.category_path),
                      r.images,
                      optional_text(row.brand),
                      r.barcode,
                      r.attributes[0].name,
                      r.attributes[0].values,
                      r.attributes[1].name,
                      r.attributes[1].values,
                      r.attributes[2].name,
                      r.attributes[2].values,
                      product_id,
                      r.variant_id,
                      r.parent});
}

// A product of one row: without variants, or with exactly one.
void write_simple(CsvWriter& out, const Row& row) {
    write_record(
        out, row,
        Record{"simple",
               export_code(row.sku, row.external_variant_code, row.external_product_code, row.group_code,
                           row.product_id),
               published_flag(row.product_status, row.variant_status),
               price_text(row.calculated_price, row.sale_price), optional_integer(row.stock_quantity),
               optional_text(row.images), optional_text(row.barcode), row_attributes(row),
               optional_integer(row.variant_id), ""});
}

// A product of two or more variant rows: the parent, then its variations.
std::uint64_t write_variable(CsvWriter& out, const std::vector<Row>& rows) {
    const Row& first = rows.front();
    // The group code is what ties the variants together; a feed's product code is often
    // the first variant's own.
    const std::string parent_sku = export_code(std::nullopt, std::nullopt, first.group_code,
                                               first.external_product_code, first.product_id);
    write_record(out, first,
                 Record{"variable",
                        parent_sku,
                        published_flag(first.product_status, std::nullopt),
                        {},
                        {},
                        optional_text(first.product_images),
                        "",
                        {parent_attribute(rows, &Row::option_1_name, &Row::option_1_value),
                         parent_attribute(rows, &Row::option_2_name, &Row::option_2_value),
                         parent_attribute(rows, &Row::option_3_name, &Row::option_3_value)},
                        {},
                        ""});
    for (const Row& row : rows) {
        // SKUs are unique in a store: a variation never takes its parent's.
        // Without a code of its own a variation is named after its parent: the product's
        // codes are shared by all its variants.
        std::optional<std::string> sku = first_code({&row.sku, &row.external_variant_code});
        if (!sku || *sku == parent_sku) sku = parent_sku + "-" + std::to_string(row.variant_id.value_or(0));
        write_record(
            out, row,
            Record{"variation", *sku, published_flag(row.product_status, row.variant_status),
                   price_text(row.calculated_price, row.sale_price), optional_integer(row.stock_quantity),
                   optional_text(row.images), optional_text(row.barcode), row_attributes(row),
                   optional_integer(row.variant_id), parent_sku});
    }
    return rows.size() + 1;
}

std::uint64_t write_product(CsvWriter& out, const std::vector<Row>& rows) {
    if (rows.empty()) return 0;
    if (rows.size() == 1) {
        write_simple(out, rows.front());
        return 1;
    }
    return write_variable(out, rows);
}

std::uint64_t write_woocommerce_rows(db::Statement& statement, CsvWriter& out) {
    std::uint64_t count = 0;
    // The rows of one product arrive together (ordered by product id); only they are
    // held until the next product begins.
    std::vector<Row> product;
    for_each_export_row<Row>(statement, [&](Row row) {
        if (!product.empty() && product.front().product_id != row.product_id) {
            count += write_product(out, product);
            product.clear();
        }
        product.push_back(std::move(row));
    });
    count += write_product(out, product);
    return count;
}

}  // namespace

const CsvLayout& woocommerce_csv_layout() {
    static const CsvLayout layout{"quorrin-woocommerce-products-",
                                  "WooCommerce CSV dosyası oluşturulamadı: {}",
                                  "WooCommerce CSV dosyası yazılamadı: {}",
                                  kHeader,
                                  kSql,
                                  7,
                                  &write_woocommerce_rows};
    return layout;
}

}  // namespace velmora::exports
