#pragma once
// What one listing read from the seller's approved products means for the local
// catalogue, and the writes that follow: the marketplace's own supplier and source that
// own the products an import creates, the barcode/SKU match against local variants, a
// listing brought in as a local product (brand and category through the catalogue's key
// functions, product, images, variant), and the product's marketplace sync row. Every
// function runs on the connection (or open transaction) it is given and commits nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/database/connection.hpp"
#include "core/marketplaces/published_product_reader.hpp"
#include "records/results/marketplace_results.hpp"

namespace velmora::marketplace {

//! The supplier ("MARKETPLACE-" and the slug of the marketplace name) and its source of
//! type `marketplace` that own the products an import creates, found again (and made
//! active) or inserted.
struct MarketplaceImportSource {
    std::int64_t supplier_id = 0;
    std::int64_t xml_source_id = 0;
};
MarketplaceImportSource prepare_marketplace_import_source(db::Connection& connection,
                                                          std::string_view marketplace_name,
                                                          std::string_view now);

//! A local variant and its product.
struct LocalVariantMatch {
    std::int64_t product_id = 0;
    std::int64_t variant_id = 0;
};
VELMORA_RECORD(LocalVariantMatch, product_id, variant_id)

//! The newest-updated variant (then the highest id) whose barcode, else whose SKU, equals
//! the listing's trimmed value exactly; products of a marketplace source never match.
std::optional<LocalVariantMatch> match_local_variant(db::Connection& connection,
                                                     const PublishedMarketplaceProduct& product);

//! The variant of `product_id` whose `field` (barcode, sku or external_variant_code)
//! equals the trimmed value; none for a blank value. Another field throws "Desteklenmeyen
//! varyant eşleştirme alanı.".
std::optional<std::int64_t> find_variant_by_match_field(db::Connection& connection, std::string_view field,
                                                        std::string_view value, std::int64_t product_id);

struct UpsertedPublishedProduct {
    std::int64_t product_id = 0;
    std::int64_t variant_id = 0;
    bool product_created = false;
};

//! The listing as a product of the import source, found by its group key and refreshed,
//! or inserted; then its images (only while the product has none), its variant (by
//! barcode, else SKU, else marketplace id) and the variant's first image.
UpsertedPublishedProduct upsert_published_product(db::Connection& connection, std::string_view now,
                                                  const MarketplaceImportSource& source,
                                                  const PublishedMarketplaceProduct& product);

//! The product's sync row on the marketplace, inserted or updated; the marketplace's
//! price, stock, currency, status and last-seen time are only overwritten by values the
//! listing carries, so a manual match (no listing) keeps what an import stored.
struct PublishedSyncWrite {
    std::int64_t product_id = 0;
    std::int64_t marketplace_id = 0;
    std::string_view marketplace_code;
    std::optional<std::string> external_product_id;
    const PublishedMarketplaceProduct* product = nullptr;
    std::string_view status;
    std::string_view message;
    std::string_view now;
};
void upsert_published_product_sync(db::Connection& connection, const PublishedSyncWrite& write);

//! The run's counters, one raised per listing.
struct PublishedImportCounters {
    std::uint64_t auto_matched_variants = 0;
    std::uint64_t created_products = 0;
    std::uint64_t created_variants = 0;
    std::uint64_t manual_review_products = 0;
    std::uint64_t ignored_products = 0;
    std::uint64_t failed_products = 0;
};

//! What the run knows while it processes listings.
struct PublishedImportContext {
    std::int64_t marketplace_id = 0;
    std::string marketplace_code;
    bool create_missing = false;
    std::string now;
    //! Present when `create_missing`.
    std::optional<MarketplaceImportSource> source;
};

//! One listing's outcome with its writes (ignored, auto-matched, created or left for a
//! manual review); raises one counter and answers the row of the result. Throws on a
//! storage failure: the caller rolls the listing back.
PublishedProductRow process_published_product(db::Connection& connection,
                                              const PublishedImportContext& context,
                                              const PublishedMarketplaceProduct& product,
                                              PublishedImportCounters& counters);

}  // namespace velmora::marketplace
