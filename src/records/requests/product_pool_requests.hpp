#pragma once
// Requests of the product pool: the filtered list, deletion, images, the image-storage
// settings, suppliers and the catalogue exports.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/record.hpp"

namespace velmora {

//! `list_products` (optional as a whole: none means no filter).
struct ProductListRequest {
    std::optional<std::string> query;
    std::optional<std::string> status;
    std::optional<std::string> marketplace_status;
    std::optional<std::int64_t> xml_source_id;
    std::optional<std::string> issue_filter;
    //! Whether a list cut at its row limit counts the totals of the whole selection, which
    //! visits every matching row; without it such a list's rows carry no totals (zeros).
    std::optional<bool> count_totals;
};
VELMORA_RECORD(ProductListRequest, query, status, marketplace_status, xml_source_id, issue_filter,
               count_totals)

//! `upload_product_image_to_bunny`: the file as one JSON integer per byte.
struct UploadProductImageRequest {
    std::string file_name;
    std::optional<std::string> content_type;
    std::vector<std::uint8_t> bytes;
};
VELMORA_RECORD(UploadProductImageRequest, file_name, content_type, bytes)

//! `delete_products`: the products of `ids`, or, when `filter` is given, every product
//! the pool's list selects with that filter ("select all matching"), not only its page.
struct DeleteProductsRequest {
    std::vector<std::int64_t> ids;
    Defaulted<std::optional<ProductListRequest>> filter;
};
VELMORA_RECORD(DeleteProductsRequest, ids, filter)

//! `delete_products_by_xml_source`.
struct DeleteProductsByXmlSourceRequest {
    std::int64_t xml_source_id = 0;
};
VELMORA_RECORD(DeleteProductsByXmlSourceRequest, xml_source_id)

//! `save_primary_product_image`; no URL removes the primary image.
struct ProductImageRequest {
    std::int64_t product_id = 0;
    std::optional<std::string> image_url;
};
VELMORA_RECORD(ProductImageRequest, product_id, image_url)

//! `save_bunny_settings`; no access key keeps the stored one.
struct SaveBunnySettingsRequest {
    std::string storage_zone;
    std::optional<std::string> storage_region;
    std::string pull_zone_url;
    std::optional<std::string> access_key;
};
VELMORA_RECORD(SaveBunnySettingsRequest, storage_zone, storage_region, pull_zone_url, access_key)

//! `create_supplier`.
struct CreateSupplierRequest {
    std::string name;
    std::optional<std::string> code;
    std::optional<std::string> website;
};
VELMORA_RECORD(CreateSupplierRequest, name, code, website)

//! `export_products_csv` and `export_products_xlsx` (optional as a whole).
struct ProductCsvExportRequest {
    std::optional<std::string> profile;
    std::optional<std::string> query;
    std::optional<std::string> status;
};
VELMORA_RECORD(ProductCsvExportRequest, profile, query, status)

}  // namespace velmora
