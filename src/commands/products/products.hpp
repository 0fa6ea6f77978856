#pragma once
// Bodies of the product-pool commands: the list, variants, images, deletion, suppliers,
// the image-storage settings and upload, manual products and the product update. Each
// takes the application state and its arguments, copies the pool it works on once, and
// throws velmora::Error with the user's text on failure.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/app_state.hpp"
#include "core/event_sink.hpp"
#include "core/products/image_storage.hpp"
#include "records/requests/product_pool_requests.hpp"
#include "records/requests/product_requests.hpp"
#include "records/results/app_results.hpp"
#include "records/rows/product_rows.hpp"
#include "records/rows/xml_rows.hpp"

namespace velmora {

// product_list.cpp
std::vector<ProductListRow> list_products(const AppState& state,
                                          const std::optional<ProductListRequest>& request);
//! `count_product_pool`: the totals of every product of the catalogue the profile reads.
ProductPoolTotals count_product_pool(const AppState& state);
std::vector<ProductVariantRow> list_product_variants(const AppState& state, std::int64_t product_id);
std::optional<std::string> get_primary_product_image(const AppState& state, std::int64_t product_id);

// variants.cpp
ProductVariantRow create_product_variant(const AppState& state, const CreateProductVariantRequest& request);
ProductVariantRow update_product_variant(const AppState& state, const UpdateProductVariantRequest& request);

// product_images.cpp
//! `list_product_images`: the product's own image addresses (not its variants'), each
//! once, in their order.
std::vector<std::string> list_product_images(const AppState& state, std::int64_t product_id);
void save_primary_product_image(const AppState& state, const ProductImageRequest& request);

//! An image address as given: trimmed, absent when blank; throws "Görsel adresi http veya
//! https ile başlamalı." for any other address (javascript:, file:, a bare path).
std::optional<std::string> image_address(const std::optional<std::string>& url);

// deletion.cpp: each deletion runs as a `delete_products` job here, in batches, with its
// progress sent as `product-deletion-progress` events; a stop of the process ends it
// between two batches ("Ürün silme durduruldu: …") and the job deletes the rest later.
DeletedCountResult delete_products(const AppState& state, EventSink& events,
                                   const DeleteProductsRequest& request);
DeletedCountResult delete_products_by_xml_source(const AppState& state, EventSink& events,
                                                 const DeleteProductsByXmlSourceRequest& request);
//! `get_running_product_deletion`: where a deletion that runs now stands (one this page did
//! not start, after the window loaded the interface again); null when none runs.
std::optional<ProductDeletionProgress> get_running_product_deletion(const AppState& state);

// suppliers.cpp
SupplierRow create_supplier(const AppState& state, const CreateSupplierRequest& request);
std::vector<SupplierRow> list_suppliers(const AppState& state);

// image_storage.cpp
std::optional<BunnySettingsReply> get_bunny_settings(const AppState& state);
BunnySettingsReply save_bunny_settings(const AppState& state, const SaveBunnySettingsRequest& request);
ImageUrlResult upload_product_image_to_bunny(const AppState& state, const UploadProductImageRequest& request);

// manual_products.cpp
//! The new hand-made product's id; the product, its variants and images in one transaction.
std::int64_t create_manual_product_record(const AppState& state, const CreateManualProductRequest& request);

// product_update.cpp
void update_product(const AppState& state, const UpdateProductRequest& request);

//! The active pool of a profile that owns its catalogue, read together with the scope;
//! throws the catalogue-owner guard's text for a `main_catalog` profile.
db::Pool editable_catalog_pool(const AppState& state);

}  // namespace velmora
