#pragma once
// Whether a catalogue product is ready to be sent to a marketplace: the lookups over the
// profile and catalogue databases, the ordered rules, the stored check, the readiness
// list and its filter words. Every function works on the connections it is given (the
// active profile's database and the catalogue database, one and the same connection for
// a profile with its own catalogue), so a caller that holds a link or a transaction keeps
// working in that profile.
//
//   readiness::ReadinessEvaluator evaluator(active, catalog, marketplace_id);
//   readiness::ReadinessOutcome outcome = evaluator.evaluate(product);

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/catalog/source_fields.hpp"
#include "core/database/connection.hpp"
#include "core/marketplaces/marketplace_records.hpp"
#include "records/record.hpp"
#include "records/requests/marketplace_requests.hpp"
#include "records/results/marketplace_results.hpp"
#include "records/rows/shared_rows.hpp"

namespace velmora::readiness {

inline constexpr std::string_view kReady = "ready";
inline constexpr std::string_view kBlocked = "blocked";
//! Begins an entry of `missing_fields` that warns and does not block.
inline constexpr std::string_view kWarningPrefix = "Uyarı: ";

//! The product as the rules read it, with its source type (a marketplace source marks a
//! watch-only product) and its count of images with an address, read in the same row.
struct ReadinessProduct {
    std::int64_t id = 0;
    std::string name;
    std::optional<std::string> description;
    std::optional<std::string> brand;
    std::optional<std::string> category_path;
    std::string status;
    std::optional<std::string> source_type;
    std::int64_t image_count = 0;
};
VELMORA_RECORD(ReadinessProduct, id, name, description, brand, category_path, status, source_type,
               image_count)

//! A required attribute of a marketplace category with the source field mapped to it.
struct RequiredAttributeRow {
    std::string marketplace_attribute_id;
    std::string name;
    std::int64_t is_variant_attribute = 0;
    std::int64_t allows_custom_value = 0;
    std::optional<std::string> source_field;
};
VELMORA_RECORD(RequiredAttributeRow, marketplace_attribute_id, name, is_variant_attribute,
               allows_custom_value, source_field)

//! Where a mapped category stands in the marketplace's synced category tree.
enum class SyncedCategory {
    listed,    // a leaf of the tree, or the tree is not synced yet
    missing,   // the tree holds entries but not this id
    not_leaf,  // the id has sub-categories: the marketplace takes products on leaves only
};

//! Mapping lookups remembered for the products of one call (a list page or a batch), keyed
//! as the lookups are; nothing outlives the call.
struct ReadinessLookupCache {
    std::map<std::string, std::optional<std::string>> categories;
    std::map<std::string, bool> brands;
    std::map<std::string, SyncedCategory> synced_categories;
    std::map<std::string, bool> read_attributes;
    std::map<std::string, std::vector<RequiredAttributeRow>> attributes;
    std::map<std::string, std::int64_t> published_values;
    std::map<std::tuple<std::string, std::string, std::string>, bool> value_mappings;
};

// ---- lookups ----

//! The marketplace's code; the driver's no-rows text when there is no such marketplace.
std::string marketplace_code_by_id(db::Connection& active, std::int64_t marketplace_id);
//! The readiness defaults of the marketplace's newest active account; all absent without one.
marketplace::ReadinessMarketplaceSettings load_readiness_settings(db::Connection& active,
                                                                  std::int64_t marketplace_id);
//! True when the product came in from a marketplace for watching only.
bool is_marketplace_source_product(db::Connection& catalog, std::int64_t product_id);
//! Every variant of the product, ascending by id.
std::vector<PublishVariantRow> load_readiness_variants(db::Connection& catalog, std::int64_t product_id);
//! The product's distinct non-blank image addresses (trimmed), as a send counts them.
std::int64_t count_product_images(db::Connection& catalog, std::int64_t product_id);
//! The product's image addresses (non-blank, each once) in the order they are sent.
std::vector<std::string> load_readiness_image_urls(db::Connection& catalog, std::int64_t product_id);
bool has_approved_brand_mapping(db::Connection& catalog, std::int64_t marketplace_id, std::string_view brand);
bool has_active_category_mapping(db::Connection& catalog, std::int64_t marketplace_id, std::string_view path);
//! `missing` when the marketplace's synced category cache holds entries but not this id:
//! the mapping then points at no category the marketplace has (or has any longer);
//! `not_leaf` when the id is synced only as a category with sub-categories.
SyncedCategory synced_category_state(db::Connection& catalog, std::int64_t marketplace_id,
                                     const std::string& category_id);
//! True when the category's attributes were read from the marketplace (not the built-in set).
bool category_attributes_read(db::Connection& catalog, std::int64_t marketplace_id,
                              const std::string& category_id);
//! The issues of the mapped category's required attributes (empty without a mapping).
std::vector<std::string> check_required_attributes(
    db::Connection& catalog, std::int64_t marketplace_id, std::string_view path,
    const ReadinessProduct& product, const std::vector<const PublishVariantRow*>& active_variants);

//! The same for the marketplace category the path is mapped to.
//! For each attribute of the category that takes one value (`allows_multiple_values` 0)
//! and has several source fields mapped onto it: an issue when the product or one of its
//! variants would send it more than one value.
std::vector<std::string> single_value_attribute_issues(
    db::Connection& catalog, std::int64_t marketplace_id, const std::string& category_id,
    const ReadinessProduct& product, const std::vector<const PublishVariantRow*>& active_variants);

std::vector<std::string> required_attribute_issues(
    db::Connection& catalog, std::int64_t marketplace_id, const std::string& category_id,
    const ReadinessProduct& product, const std::vector<const PublishVariantRow*>& active_variants,
    ReadinessLookupCache* cache);

//! An active value mapping of the category whose value id the latest attribute sync of the
//! category no longer lists (the sync listed other values of that attribute), with the
//! source field mapped to its attribute (blank when none is).
struct UnlistedValueMapping {
    std::int64_t id = 0;  // of the value mapping
    std::string attribute_name;
    std::string source_field;
    std::string source_value;
    std::string value_id;
    std::string value_name;
};
VELMORA_RECORD(UnlistedValueMapping, id, attribute_name, source_field, source_value, value_id, value_name)
std::vector<UnlistedValueMapping> unlisted_value_mappings(db::Connection& catalog,
                                                          std::int64_t marketplace_id,
                                                          const std::string& category_id);
//! The issue of each unlisted value mapping the product or one of its variants would send.
std::vector<std::string> unlisted_value_issues(db::Connection& catalog, std::int64_t marketplace_id,
                                               const std::string& category_id,
                                               const ReadinessProduct& product,
                                               const std::vector<const PublishVariantRow*>& active_variants);

//! The distinct values one source field takes for the product, in first-seen order.
std::vector<std::string> attribute_source_values(
    std::string_view field, const catalog::SourceValues& values,
    const std::vector<const PublishVariantRow*>& active_variants);

//! Whether a list row passes the filter word (unknown words pass everything).
bool readiness_filter_matches(std::string_view filter, std::string_view readiness_status,
                              const std::vector<std::string>& missing_fields);

// ---- rules ----

struct ReadinessOutcome {
    std::vector<std::string> missing_fields;
    std::string status;
    //! The product came from a marketplace for watching only; such a check is not stored.
    bool watch_only = false;
};

//! Evaluates products for one marketplace. The marketplace's code and, for Trendyol, its
//! account defaults are read at the first product that needs them.
class ReadinessEvaluator {
public:
    ReadinessEvaluator(db::Connection& active, db::Connection& catalog, std::int64_t marketplace_id)
        : active_(active), catalog_(catalog), marketplace_id_(marketplace_id) {}

    ReadinessOutcome evaluate(const ReadinessProduct& product);

    //! What a page or product read already knows of a managed (not watch-only) product.
    struct KnownFacts {
        const std::vector<PublishVariantRow>& variants;
        std::int64_t image_count = 0;
    };
    ReadinessOutcome evaluate(const ReadinessProduct& product, const KnownFacts& known);

    db::Connection& active() const { return active_; }
    db::Connection& catalog() const { return catalog_; }
    std::int64_t marketplace_id() const { return marketplace_id_; }

private:
    struct MarketplaceRules {
        bool trendyol = false;
        //! The account reads its catalogue (and so the category attributes) from Trendyol.
        bool reads_attributes = false;
        marketplace::ReadinessMarketplaceSettings settings;
    };
    const MarketplaceRules& rules();
    //! The rules in their order: the product's fields, its category and attributes, its
    //! brand, Trendyol's product-wide rules, its variants; warnings follow the issues.
    ReadinessOutcome apply_rules(const ReadinessProduct& product,
                                 const std::vector<PublishVariantRow>& variants,
                                 const std::optional<std::int64_t>& image_count);
    void add_product_issues(const ReadinessProduct& product, std::vector<std::string>& issues);
    void add_category_issues(const ReadinessProduct& product,
                             const std::vector<const PublishVariantRow*>& active,
                             std::vector<std::string>& issues);
    void add_attribute_issues(const std::string& category_id, const ReadinessProduct& product,
                              const std::vector<const PublishVariantRow*>& active,
                              std::vector<std::string>& issues);
    void add_brand_issues(const ReadinessProduct& product, std::vector<std::string>& issues);
    void add_barcode_claim_issues(const ReadinessProduct& product,
                                  const std::vector<const PublishVariantRow*>& active,
                                  std::vector<std::string>& issues);
    void add_trendyol_product_issues(const ReadinessProduct& product,
                                     const std::optional<std::int64_t>& image_count,
                                     std::vector<std::string>& issues, std::vector<std::string>& warnings);
    void add_variant_issues(const std::vector<const PublishVariantRow*>& active,
                            std::vector<std::string>& issues, std::vector<std::string>& warnings);
    // The lookups of the rules, remembered in `cache_`.
    const std::optional<std::string>& mapped_category(const std::string& path);
    SyncedCategory synced_category(const std::string& category_id);
    bool has_marketplace_attributes(const std::string& category_id);

    db::Connection& active_;
    db::Connection& catalog_;
    std::int64_t marketplace_id_;
    std::optional<MarketplaceRules> rules_;
    ReadinessLookupCache cache_;
};

// ---- the stored check and the list ----

//! Reads the product (the driver's no-rows text when missing), evaluates it and appends
//! the outcome to `product_marketplace_readiness` of the active database, except for a
//! watch-only product.
ProductReadinessCheck check_product_readiness(db::Connection& active, db::Connection& catalog,
                                              std::int64_t product_id, std::int64_t marketplace_id);
//! The same with the evaluator of a call that checks several products, so the marketplace's
//! facts and the mapping lookups are read once for all of them.
ProductReadinessCheck check_product_readiness(ReadinessEvaluator& evaluator, std::int64_t product_id);

//! The readiness overview of the newest catalogue products for one marketplace. Stores nothing.
ProductReadinessSummary list_product_readiness(db::Connection& active, db::Connection& catalog,
                                               const ListProductReadinessRequest& request);

// ---- the publish gate ----

//! A stored check's `missing_fields` (a JSON list of reasons) as Turkish sentences.
std::string missing_fields_text(const std::optional<std::string>& missing_fields);

//! How a refusal gives the check's reasons: as the stored JSON list, or as sentences.
enum class ReasonForm { json_list, sentences };

//! Goes ahead only while the newest stored check of the pair is `ready`.
void ensure_product_ready(db::Connection& active, std::int64_t product_id, std::int64_t marketplace_id,
                          ReasonForm form = ReasonForm::json_list);

}  // namespace velmora::readiness
