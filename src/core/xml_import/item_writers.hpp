#pragma once
// The product, image and variant writers of an import, with the price/stock change
// detection of an existing variant. They run on the run's transaction connection and
// never begin or end a transaction.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/database/connection.hpp"
#include "core/import/feed_values.hpp"
#include "core/xml_import/import_hand_edits.hpp"
#include "core/xml_import/variant_id_set.hpp"

namespace velmora::xml_import {

using import::MappedRow;

//! Where a product of a source is written.
//! The VAT rate of a variant whose feed gives none.
inline constexpr double kDefaultTaxRate = 20.0;

struct ProductTarget {
    std::int64_t source_id = 0;
    std::int64_t supplier_id = 0;
    //! The run whose items are written: each price/stock change names it.
    std::optional<std::int64_t> import_batch_id;
    //! The stock a feed's "in stock" word ("Var", "Stokta", "in stock") stands for.
    //! Absent when the source gives none: such a variant's stock is unknown.
    std::optional<std::int64_t> in_stock_quantity;
    //! The feed's sale prices exclude VAT: each is stored with its variant's VAT added.
    bool prices_exclude_vat = false;
};

struct WrittenRow {
    std::int64_t id = 0;
    bool created = false;
};

//! Texts looked up by view, without a copy of the key.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
using TextSet = std::unordered_set<std::string, TextHash, std::equal_to<>>;

//! The group codes, codes and names of the products a run wrote into a source that held
//! no products when it began: the source holds no others, so a look-up by a key not among
//! them finds nothing and is not run. Kept as a Bloom filter of fixed size, so a run holds
//! the same memory whatever the number of its products: a key it never saw is answered
//! absent for certain; one it may have seen (or, past a million keys or so, more and more
//! often one it did not) runs the look-up, which finds the truth.
class NewSourceProducts {
public:
    enum class Key : std::uint8_t { group_code = 1, code = 2, name = 3 };
    void add(Key kind, std::string_view key);
    bool may_hold(Key kind, std::string_view key) const;

private:
    static constexpr std::size_t kBits = std::size_t{1} << 23;  // 1 MiB
    static constexpr int kProbes = 3;
    std::vector<std::uint64_t> bits_ = std::vector<std::uint64_t>(kBits / 64);
};

//! Finds the source's product by `group_code`, else `external_product_code`, else `name`
//! (the first key the row holds decides, exact text) and overwrites it, or inserts it.
//! An update clears the missing markers and never touches `status`. `fresh`, while the
//! source holds only what the run wrote, spares the look-ups that cannot find anything.
//! `hand`, the run's hand-set fields: a product's hand-set brand, category, name and
//! description are kept (and counted) whatever the feed gives, and a renamed product is
//! found by the name its feed knows it by.
WrittenRow upsert_import_product(db::Connection& connection, const ProductTarget& target,
                                 const MappedRow& row, const std::string& name, const std::string& data_hash,
                                 const std::string& time_stamp, NewSourceProducts* fresh = nullptr,
                                 ImportHandEdits* hand = nullptr);

//! The stored images of one product, read in one statement when an item updates the
//! product and kept in step by the image writers below, so that an item looks its images
//! up once. A product this import just inserted has none: ids are never reused and an
//! image needs its product.
struct StoredProductImages {
    struct Image {
        std::int64_t id = 0;
        std::optional<std::int64_t> variant_id;
        std::string image_url;
        std::string status;
        std::int64_t sort_order = 0;
    };
    std::vector<Image> images;

    static StoredProductImages load(db::Connection& connection, std::int64_t product_id);
};

//! Replaces the product-level images by `urls` in order; no URL keeps the stored ones, and
//! so does a stored list that already holds `urls` as remote images in that order.
//! Without `stored` the product's images are read first.
void replace_product_images(db::Connection& connection, std::int64_t product_id,
                            const std::vector<std::string>& urls, const std::string& time_stamp,
                            StoredProductImages* stored = nullptr);

//! Sets the first image of the variant (by `sort_order`, then `id`) to the trimmed URL,
//! or inserts it; an absent or blank URL writes nothing. `stored` as above.
void set_primary_variant_image(db::Connection& connection, std::int64_t product_id, std::int64_t variant_id,
                               std::optional<std::string_view> url, const std::string& time_stamp,
                               StoredProductImages* stored = nullptr);

//! The codes, SKUs and barcodes written so far under a product the current item inserted.
//! Its stored variants hold no others, so a lookup by a key not among them finds nothing
//! and is not run.
struct NewProductVariants {
    TextSet codes;
    TextSet skus;
    TextSet barcodes;
};

//! The stored variants the rows of one item found or wrote so far, and those the earlier
//! kept items of the run wrote (rows of one product may come as items of their own).
struct FoundVariants {
    std::vector<std::int64_t> ids;
    const VariantIdSet* run = nullptr;

    bool claimed(std::int64_t id) const {
        return std::find(ids.begin(), ids.end(), id) != ids.end() || (run && run->contains(id));
    }
};

//! A row's prices as the import settled them, each the figure its stored text reads as:
//! the writer and the warnings take them instead of reading the text again.
struct SettledPrices {
    std::optional<double> sale_price;
    std::optional<double> purchase_price;
    //! A VAT-exclusive sale price the feed gave no rate for, as written: `sale_price` holds it
    //! with kDefaultTaxRate added, and a stored variant adds the rate it stores instead.
    std::optional<double> net_sale_price;
};

//! Finds the product's variant by `external_variant_code`, `sku`, `barcode`, its option
//! values, or else any variant (the first key the row holds decides) and overwrites it,
//! recording a pending `product_changes` row when its sale price, currency or stock
//! differs; or inserts it without a change row. `fresh`, for a product the item just
//! inserted, spares the lookups that cannot find anything.
//! `hand`, the run's hand-set fields of its source's variants: a variant whose code, SKU,
//! barcode or option values the seller set by hand is found by the values the feed knows
//! it by; a hand-set SKU or barcode is kept, and any other hand-set field the feed changes
//! is written and counted (see ImportHandEdits).
//! When that key finds nothing on a product stored before the item (a mapping added or
//! changed since), the variant is found by the row's barcode, then by its other keys, then
//! as a variant stored without those keys by its option values; `found`, the variants the
//! item's earlier rows took, are never taken twice. `prices`, the row's settled prices;
//! without them the row's price texts are read.
WrittenRow upsert_import_variant(db::Connection& connection, std::int64_t product_id, const MappedRow& row,
                                 const std::string& data_hash, const std::string& time_stamp,
                                 NewProductVariants* fresh = nullptr, ImportHandEdits* hand = nullptr,
                                 std::optional<std::int64_t> import_batch_id = std::nullopt,
                                 FoundVariants* found = nullptr, const SettledPrices* prices = nullptr);

//! The content hash of a mapped row: SHA-256 of its compact JSON object (keys in byte
//! order, every value a string).
std::string mapped_row_hash(const MappedRow& row);

//! `{"currency":..,"sale_price":..,"stock_quantity":..}` of one side of a change.
std::string price_stock_value_json(std::string_view currency, std::optional<double> sale_price,
                                   std::int64_t stock_quantity);

}  // namespace velmora::xml_import
