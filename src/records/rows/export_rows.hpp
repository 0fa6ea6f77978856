#pragma once
// Rows of the catalogue exports, one per product-and-variant row of a layout's query,
// and the answer of both export commands. A product without variants gives one row
// whose variant fields are absent.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/record.hpp"

namespace velmora {

//! One row of the standard export (CSV and XLSX); field order is the column order.
struct ProductExportRow {
    std::string supplier_name;
    std::string xml_source_name;
    std::int64_t product_id = 0;
    std::optional<std::int64_t> variant_id;
    std::optional<std::string> external_product_code;
    std::optional<std::string> external_variant_code;
    std::optional<std::string> group_code;
    std::string name;
    std::optional<std::string> description;
    std::optional<std::string> brand;
    std::optional<std::string> category_path;
    std::optional<std::string> sku;
    std::optional<std::string> barcode;
    std::optional<std::string> option_1_name;
    std::optional<std::string> option_1_value;
    std::optional<std::string> option_2_name;
    std::optional<std::string> option_2_value;
    std::optional<std::string> option_3_name;
    std::optional<std::string> option_3_value;
    std::optional<double> purchase_price;
    std::optional<double> sale_price;
    std::optional<double> calculated_price;
    std::optional<std::string> currency;
    std::optional<double> tax_rate;
    std::optional<std::int64_t> stock_quantity;
    std::string product_status;
    std::optional<std::string> variant_status;
    std::string updated_at;
};
VELMORA_RECORD(ProductExportRow, supplier_name, xml_source_name, product_id, variant_id,
               external_product_code, external_variant_code, group_code, name, description, brand,
               category_path, sku, barcode, option_1_name, option_1_value, option_2_name, option_2_value,
               option_3_name, option_3_value, purchase_price, sale_price, calculated_price, currency,
               tax_rate, stock_quantity, product_status, variant_status, updated_at)

//! One row of the WooCommerce layout's query. `images` holds up to ten URLs of the row
//! (the variant's own first), `product_images` up to ten product-level URLs.
struct WooCommerceExportRow {
    std::int64_t product_id = 0;
    std::optional<std::int64_t> variant_id;
    std::optional<std::string> external_product_code;
    std::optional<std::string> external_variant_code;
    std::optional<std::string> group_code;
    std::string name;
    std::optional<std::string> description;
    std::optional<std::string> brand;
    std::optional<std::string> category_path;
    std::optional<std::string> sku;
    std::optional<std::string> barcode;
    std::optional<std::string> option_1_name;
    std::optional<std::string> option_1_value;
    std::optional<std::string> option_2_name;
    std::optional<std::string> option_2_value;
    std::optional<std::string> option_3_name;
    std::optional<std::string> option_3_value;
    std::optional<double> sale_price;
    std::optional<double> calculated_price;
    std::optional<std::int64_t> stock_quantity;
    std::string product_status;
    std::optional<std::string> variant_status;
    std::optional<std::string> images;
    std::optional<std::string> product_images;
};
VELMORA_RECORD(WooCommerceExportRow, product_id, variant_id, external_product_code, external_variant_code,
               group_code, name, description, brand, category_path, sku, barcode, option_1_name,
               option_1_value, option_2_name, option_2_value, option_3_name, option_3_value, sale_price,
               calculated_price, stock_quantity, product_status, variant_status, images, product_images)

//! One row of the OpenCart layout's query, with the URL of the row's first image.
struct OpenCartExportRow {
    std::int64_t product_id = 0;
    std::optional<std::int64_t> variant_id;
    std::optional<std::string> external_product_code;
    std::optional<std::string> external_variant_code;
    std::optional<std::string> group_code;
    std::string name;
    std::optional<std::string> description;
    std::optional<std::string> brand;
    std::optional<std::string> category_path;
    std::optional<std::string> sku;
    std::optional<std::string> barcode;
    std::optional<double> sale_price;
    std::optional<double> calculated_price;
    std::optional<std::string> currency;
    std::optional<double> tax_rate;
    std::optional<std::int64_t> stock_quantity;
    std::string product_status;
    std::optional<std::string> variant_status;
    std::optional<std::string> image_url;
};
VELMORA_RECORD(OpenCartExportRow, product_id, variant_id, external_product_code, external_variant_code,
               group_code, name, description, brand, category_path, sku, barcode, sale_price,
               calculated_price, currency, tax_rate, stock_quantity, product_status, variant_status,
               image_url)

//! `export_products_csv` and `export_products_xlsx`: the written file and its data rows,
//! and the cells a workbook could not hold whole (cut to the cell limit; none in CSV)
//! with the ids of their products, each once, in export order.
struct ProductExportResult {
    std::string file_path;
    std::uint64_t exported_rows = 0;
    std::uint64_t truncated_cells = 0;
    std::vector<std::int64_t> truncated_product_ids;
};
VELMORA_RECORD(ProductExportResult, file_path, exported_rows, truncated_cells, truncated_product_ids)

//! `list_export_files`: one finished export file of the profile's `exports` folder.
struct ExportFileRow {
    std::string file_name;
    std::string file_path;
    std::uint64_t size_bytes = 0;
    std::string modified_at;
};
VELMORA_RECORD(ExportFileRow, file_name, file_path, size_bytes, modified_at)

//! `open_exports_folder`: the folder handed to the file manager and its address.
struct ExportsFolderAnswer {
    std::string folder_path;
    std::string folder_uri;
};
VELMORA_RECORD(ExportsFolderAnswer, folder_path, folder_uri)

}  // namespace velmora
