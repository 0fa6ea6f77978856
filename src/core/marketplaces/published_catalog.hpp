#pragma once
// What one listing read from the seller's approved products means for the local
// catalogue, and the writes that follow: the marketplace's own supplier and source that
// own the products an import creates, the barcode/SKU match against local variants, a
// listing brought in as a local product (brand and category through the catalogue's key
// functions, product, images, variant), and the product's marketplace sync row. Every
// function runs on the connection (or open transaction) it is given and commits nothing.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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

//! The listed record as a new variant of an existing local product (one matched by hand
//! whose variants hold none of the record's codes): its keys trimmed, its options, price,
//! currency, VAT (20 when the listing gives none) and stock. Answers the variant's id.
std::int64_t add_published_variant(db::Connection& connection, std::string_view now, std::int64_t product_id,
                                   const PublishedMarketplaceProduct& product);

struct UpsertedPublishedProduct {
    std::int64_t product_id = 0;
    std::int64_t variant_id = 0;
    bool product_created = false;
};

namespace detail {

//! A map whose changes can be taken back: each layer holds what changed since it was
//! pushed; dropping it restores what lay below, keeping it merges it down.
template <typename Value>
class LayeredMap {
public:
    const Value* find(const std::string& key) const {
        for (auto layer = layers_.rbegin(); layer != layers_.rend(); ++layer) {
            if (const auto found = layer->find(key); found != layer->end()) return &found->second;
        }
        const auto found = base_.find(key);
        return found == base_.end() ? nullptr : &found->second;
    }
    //! The entry in the top layer, copied up from below when it was there.
    Value& edit(const std::string& key) {
        auto& top = layers_.empty() ? base_ : layers_.back();
        if (const auto found = top.find(key); found != top.end()) return found->second;
        const Value* below = find(key);
        return top.emplace(key, below ? *below : Value{}).first->second;
    }
    void push() { layers_.emplace_back(); }
    void keep() {
        auto top = std::move(layers_.back());
        layers_.pop_back();
        auto& into = layers_.empty() ? base_ : layers_.back();
        for (auto& [key, value] : top) into.insert_or_assign(key, std::move(value));
    }
    void drop() { layers_.pop_back(); }
    //! Entries below the layers.
    std::size_t size() const { return base_.size(); }
    void clear() {
        base_.clear();
        for (auto& layer : layers_) layer.clear();
    }

private:
    std::unordered_map<std::string, Value> base_;
    std::vector<std::unordered_map<std::string, Value>> layers_;
};

}  // namespace detail

//! Writes listings into the local catalogue as `upsert_published_product` says, holding
//! what a run has learnt (brand and category ids, the products of the import source with
//! their variant keys, images and last written values) so that a listing asks the
//! database only what the run cannot know. What the writes of a transaction or savepoint
//! taught is held in a layer that goes with a rollback (`begin`, `keep`, `drop`).
class PublishedCatalogWriter {
public:
    //! `fresh`: the source held no products when the run began, so a product the run did
    //! not write is not there and is not looked up.
    PublishedCatalogWriter(db::Connection& connection, std::string now, MarketplaceImportSource source,
                           bool fresh);

    UpsertedPublishedProduct upsert(const PublishedMarketplaceProduct& product);

    void begin() {
        layered([](auto& map) { map.push(); });
    }
    void keep() {
        layered([](auto& map) { map.keep(); });
    }
    void drop() {
        layered([](auto& map) { map.drop(); });
    }
    //! Another connection wrote: nothing learnt before can be trusted.
    void forget();
    //! Products the writer holds what it learnt of, outside an open layer.
    std::size_t known_products() const { return products_.size(); }

    const MarketplaceImportSource& source() const { return source_; }

private:
    struct KnownVariant {
        std::int64_t id = 0;
        std::optional<std::string> barcode;
        std::optional<std::string> sku;
        std::optional<std::string> code;
    };
    // The product columns a refresh writes, besides the run's constant time stamps.
    struct ProductValues {
        std::string name;
        std::optional<std::string> description;
        std::optional<std::string> brand;
        std::optional<std::string> category;
        std::optional<std::int64_t> brand_id;
        std::optional<std::int64_t> category_id;
        std::optional<std::string> option_names[3] = {};
        bool operator==(const ProductValues&) const = default;
    };
    struct KnownProduct {
        std::int64_t id = 0;
        std::optional<bool> has_images = std::nullopt;
        std::optional<std::vector<KnownVariant>> variants = std::nullopt;
        std::optional<ProductValues> written = std::nullopt;
    };

    template <typename F>
    void layered(F f) {
        f(brands_);
        f(categories_);
        f(products_);
    }
    std::optional<std::int64_t> brand_id(const std::optional<std::string>& brand);
    std::optional<std::int64_t> category_id(const std::optional<std::string>& category);
    const KnownProduct* known_product(const std::string& code);
    std::optional<std::int64_t> find_variant(KnownProduct& product, std::string_view field,
                                             std::string_view value);
    // The steps of `upsert`: the product row, its images, the variant found by its keys
    // (written or added), what the writer keeps of it, and the variant's image.
    ProductValues product_values(const PublishedMarketplaceProduct& product);
    KnownProduct& write_product(const PublishedMarketplaceProduct& product, const std::string& product_code,
                                UpsertedPublishedProduct& out);
    void write_product_images(KnownProduct& known, std::span<const std::string_view> images);
    //! The listing's variant keys, trimmed; the id is not known yet.
    static KnownVariant variant_keys(const PublishedMarketplaceProduct& product);
    std::optional<std::int64_t> find_listed_variant(KnownProduct& known, const KnownVariant& keys);
    void update_listed_variant(std::int64_t variant_id, const PublishedMarketplaceProduct& product,
                               const KnownVariant& keys);
    static void remember_variant(KnownProduct& known, KnownVariant written);
    void write_variant_image(std::int64_t product_id, std::int64_t variant_id, std::string_view image,
                             bool new_variant);

    db::Connection& connection_;
    std::string now_;
    MarketplaceImportSource source_;
    bool fresh_;
    detail::LayeredMap<std::optional<std::int64_t>> brands_;
    detail::LayeredMap<std::optional<std::int64_t>> categories_;
    detail::LayeredMap<KnownProduct> products_;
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

//! The values of one sync row write.
struct PublishedSyncRow {
    std::int64_t product_id = 0;
    std::int64_t marketplace_id = 0;
    std::string marketplace_code;
    std::optional<std::string> external_product_id;
    std::optional<double> sale_price = std::nullopt;
    std::optional<std::int64_t> stock_quantity = std::nullopt;
    std::optional<std::string> currency = std::nullopt;
    std::optional<std::string> listing_status = std::nullopt;
    std::optional<std::string> last_seen_at = std::nullopt;
    std::string status;
    std::string message;
    std::string now;
};
PublishedSyncRow published_sync_row(const PublishedSyncWrite& write);
//! `later` written over `into` as the statement writes it over a stored row, so that
//! writing the merged row once leaves what writing both in turn leaves.
void merge_published_sync_row(PublishedSyncRow& into, PublishedSyncRow&& later);
void write_published_sync_row(db::Connection& connection, const PublishedSyncRow& row);

}  // namespace velmora::marketplace
