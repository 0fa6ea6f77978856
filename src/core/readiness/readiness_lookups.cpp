/*
 * Answers the database questions behind the readiness rules and words the attribute problems as
 * issue texts. An attribute check goes from the category's attributes to the mapped source fields,
 * then to the values the product and its active variants hold in them, and finally to the value
 * mappings where the marketplace lists its values. An empty issue list means that a check found
 * nothing to report. The required-attribute check can share a lookup cache across products, so
 * repeated questions about a category, attribute or value reach the database once.
 */
#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

#include "core/catalog/catalog_matching.hpp"
#include "core/catalog/source_fields.hpp"
#include "core/database/row_queries.hpp"
#include "core/products/stored_images.hpp"
#include "core/readiness/readiness.hpp"
#include "platform/error.hpp"
#include "platform/text.hpp"
#include "records/command_args.hpp"
#include "records/json_reader.hpp"

namespace velmora::readiness {

// An unknown id throws with the shared no-row text, so a caller never receives an empty code in
// place of an absent marketplace.
std::string marketplace_code_by_id(db::Connection& active, std::int64_t marketplace_id) {
    db::Statement stmt = active.prepare(R"sql(SELECT code FROM marketplaces WHERE id = ?)sql");
    stmt.bind_all(marketplace_id);
    if (!stmt.step()) throw Error(std::string(db::kNoRowText));
    return stmt.column_text(0);
}

// Takes the most recently updated active account, with the higher id breaking a tie. No such
// account, null settings and blank settings all give the default settings; only text that cannot
// be read as the record is an error.
marketplace::ReadinessMarketplaceSettings load_readiness_settings(db::Connection& active,
                                                                  std::int64_t marketplace_id) {
    db::Statement stmt = active.prepare(
        R"sql(
            SELECT settings FROM marketplace_accounts WHERE marketplace_id = ? AND is_active = 1
            ORDER BY updated_at DESC, id DESC LIMIT 1
        )sql");
    stmt.bind_all(marketplace_id);
    if (!stmt.step()) return {};
    const std::optional<std::string> settings = stmt.column_optional_text(0);
    if (!settings) return {};
    // This is a view into the settings string, which must stay alive until the record has been
    // read.
    const std::string_view trimmed = text::trim(*settings);
    if (trimmed.empty()) return {};
    try {
        return read_record_from_text<marketplace::ReadinessMarketplaceSettings>(trimmed);
    } catch (const JsonReadError& e) {
        throw Error(fmt::format("Pazaryeri readiness ayarları geçersiz: {}", json_reading_refusal(e)));
    }
}

// The LEFT JOIN keeps a product that has no source as a row with a null type, which gives false.
// An unknown product id also gives false, so that answer does not prove the product exists.
bool is_marketplace_source_product(db::Connection& catalog, std::int64_t product_id) {
    db::Statement stmt = catalog.prepare(
        R"sql(
            SELECT xs.source_type FROM products p LEFT JOIN xml_sources xs ON xs.id = p.xml_source_id
            WHERE p.id = ? LIMIT 1
        )sql");
    stmt.bind_all(product_id);
    if (!stmt.step()) return false;
    const std::optional<std::string> type = stmt.column_optional_text(0);
    return type && *type == "marketplace";
}

// Returns variants of every status, so callers that want active ones must select them. The id
// order makes the order of values and issues derived from them repeatable.
std::vector<PublishVariantRow> load_readiness_variants(db::Connection& catalog, std::int64_t product_id) {
    return db::query_rows<PublishVariantRow>(catalog,
                                             R"sql(
                                                       SELECT id, sku, barcode, option_1_value, option_2_value,
                                                       option_3_value, tax_rate, desi, sale_price,
                                                       stock_quantity, status, currency, stock_unknown,
                                                       tax_rate_unread FROM product_variants
                                                       WHERE product_id = ? ORDER BY id
                                                   )sql",
                                             product_id);
}

// Counts different addresses after trimming: "a.jpg", " a.jpg" and a blank row make 1. Null
// addresses drop out through the comparison. The product list query computes image_count by the
// same expression, so the two must change together.
std::int64_t count_product_images(db::Connection& catalog, std::int64_t product_id) {
    return catalog.query_int64(
        R"sql(SELECT COUNT(DISTINCT TRIM(image_url)) FROM product_images WHERE product_id = ?
              AND TRIM(image_url) <> '')sql",
        product_id);
}

std::vector<std::string> load_readiness_image_urls(db::Connection& catalog, std::int64_t product_id) {
    return products::stored_image_urls(catalog, product_id, products::ImageRows::with_variants);
}

// Only the existence of a result matters here; which mappings qualify is decided by
// find_brand_mapping.
bool has_approved_brand_mapping(db::Connection& catalog, std::int64_t marketplace_id,
                                std::string_view brand) {
    return catalog::find_brand_mapping(catalog, marketplace_id, brand).has_value();
}

bool has_active_category_mapping(db::Connection& catalog, std::int64_t marketplace_id,
                                 std::string_view path) {
    return catalog::find_category_mapping(catalog, marketplace_id, path).has_value();
}

// The order of the CASE branches matters. The test for an empty tree comes first, because
// otherwise every category would count as missing before the marketplace's first sync. If a
// category is stored in several rows, one leaf row is enough to make it listed.
SyncedCategory synced_category_state(db::Connection& catalog, std::int64_t marketplace_id,
                                     const std::string& category_id) {
    // 0 listed (or no tree yet), 1 missing, 2 synced but never as a leaf.
    const std::int64_t state = catalog.query_int64(R"sql(
        SELECT CASE
            WHEN NOT EXISTS (SELECT 1 FROM marketplace_categories WHERE marketplace_id = ?1) THEN 0
            WHEN NOT EXISTS (SELECT 1 FROM marketplace_categories WHERE marketplace_id = ?1
                             AND marketplace_category_id = ?2) THEN 1
            WHEN NOT EXISTS (SELECT 1 FROM marketplace_categories WHERE marketplace_id = ?1
                             AND marketplace_category_id = ?2 AND is_leaf = 1) THEN 2
            ELSE 0 END
    )sql",
                                                   marketplace_id, category_id);
    return state == 1   ? SyncedCategory::missing
           : state == 2 ? SyncedCategory::not_leaf
                        : SyncedCategory::listed;
}

// A product field gives at most one value. A variant field gives the distinct values of the active
// variants in first-seen order, so Kırmızı, Mavi, Kırmızı becomes Kırmızı, Mavi. The comparison is
// exact, so spellings that differ only in case stay separate.
std::vector<std::string> attribute_source_values(
    std::string_view field, const catalog::SourceValues& values,
    const std::vector<const PublishVariantRow*>& active_variants) {
    std::vector<std::string> out;
    if (!catalog::is_variant_attribute_field(field)) {
        if (auto value = values.product_value(field)) out.push_back(std::move(*value));
        return out;
    }
    for (const PublishVariantRow* variant : active_variants) {
        auto value = values.variant_value(field, variant->id);
        // Variants without a value are passed over, so the result is empty only when none of the
        // active variants has one.
        if (!value) continue;
        if (std::find(out.begin(), out.end(), *value) == out.end()) out.push_back(std::move(*value));
    }
    return out;
}

// Suppose an attribute was last synced at 10:00. A mapping to a value stamped 09:00 is returned if
// another value of that attribute carries 10:00 or later. Without such a value the first EXISTS
// fails and the mapping is left out. An attribute with several active source fields yields one row
// per field for the same mapping.
std::vector<UnlistedValueMapping> unlisted_value_mappings(db::Connection& catalog,
                                                          std::int64_t marketplace_id,
                                                          const std::string& category_id) {
    // A value is listed by the category's latest sync when that sync stamped it; an
    // attribute whose latest sync stamped no value at all is not judged.
    return db::query_rows<UnlistedValueMapping>(catalog, R"sql(
        SELECT avm.id, mca.name AS attribute_name, COALESCE(am.source_field, '') AS source_field,
        avm.source_value, TRIM(avm.marketplace_value_id) AS value_id, avm.marketplace_value_name AS value_name
        FROM attribute_value_mappings avm
        JOIN marketplace_category_attributes mca ON mca.marketplace_id = avm.marketplace_id
          AND mca.marketplace_category_id = avm.marketplace_category_id
          AND mca.marketplace_attribute_id = avm.marketplace_attribute_id AND mca.origin = 'marketplace'
        LEFT JOIN attribute_mappings am ON am.marketplace_id = avm.marketplace_id
          AND am.marketplace_category_id = avm.marketplace_category_id
          AND am.marketplace_attribute_id = avm.marketplace_attribute_id AND am.is_active = 1
        WHERE avm.marketplace_id = ?1 AND avm.marketplace_category_id = ?2 AND avm.is_active = 1
          AND TRIM(COALESCE(avm.marketplace_value_id, '')) <> ''
          AND EXISTS (SELECT 1 FROM marketplace_attribute_values v WHERE v.marketplace_id = mca.marketplace_id
            AND v.marketplace_attribute_id = mca.marketplace_attribute_id AND v.last_synced_at >= mca.last_synced_at)
          AND NOT EXISTS (SELECT 1 FROM marketplace_attribute_values v WHERE v.marketplace_id = mca.marketplace_id
            AND v.marketplace_attribute_id = mca.marketplace_attribute_id
            AND v.marketplace_value_id = TRIM(avm.marketplace_value_id) AND v.last_synced_at >= mca.last_synced_at)
        ORDER BY mca.name, avm.source_value, avm.id
    )sql",
                                                marketplace_id, category_id);
}

// The mappings cover the whole category, so each is reported only if this product or one of its
// active variants really holds the mapped source value.
std::vector<std::string> unlisted_value_issues(db::Connection& catalog, std::int64_t marketplace_id,
                                               const std::string& category_id,
                                               const ReadinessProduct& product,
                                               const std::vector<const PublishVariantRow*>& active_variants) {
    std::vector<std::string> issues;
    const auto mappings = unlisted_value_mappings(catalog, marketplace_id, category_id);
    // Returning here spares the read of the product's source values when the category has no stale
    // mapping.
    if (mappings.empty()) return issues;
    const catalog::SourceValues source = catalog::load_source_values(catalog, product.id);
    for (const UnlistedValueMapping& mapping : mappings) {
        const std::vector<std::string> values =
            attribute_source_values(mapping.source_field, source, active_variants);
        if (std::find(values.begin(), values.end(), mapping.source_value) == values.end()) continue;
        const std::string issue = fmt::format(
            "Özellik değeri eşleşmesi geçersiz: {} = {} → {} ({}); son kategori eşitlemesi bu değeri artık "
            "listelemiyor. Değer eşleşmesini yeniden seçin.",
            mapping.attribute_name, mapping.source_value, mapping.value_name, mapping.value_id);
        // An attribute mapped from two fields that hold the same value would produce the same text
        // twice, so repeats are dropped.
        if (std::find(issues.begin(), issues.end(), issue) == issues.end()) issues.push_back(issue);
    }
    return issues;
}

// Counts only rows whose origin is the marketplace. A category whose attributes were never stored
// and one that has none both give false.
bool category_attributes_read(db::Connection& catalog, std::int64_t marketplace_id,
                              const std::string& category_id) {
    return catalog.query_int64(R"sql(
        SELECT COUNT(*) FROM marketplace_category_attributes
        WHERE marketplace_id = ? AND marketplace_category_id = ? AND origin = 'marketplace'
    )sql",
                               marketplace_id, category_id) > 0;
}

// Starts from the source path and resolves the category itself. A path without a category mapping
// returns no issues, so an empty result does not show that the attributes are complete;
// has_active_category_mapping uses the same lookup and tells the two cases apart.
std::vector<std::string> check_required_attributes(
    db::Connection& catalog, std::int64_t marketplace_id, std::string_view path,
    const ReadinessProduct& product, const std::vector<const PublishVariantRow*>& active_variants) {
    const std::optional<std::string> category_id =
        catalog::find_category_mapping(catalog, marketplace_id, path);
    if (!category_id) return {};
    // Passing no cache makes each lookup go to the database, which suits a check of a single
    // product.
    return required_attribute_issues(catalog, marketplace_id, *category_id, product, active_variants,
                                     nullptr);
}

namespace {

// The value `load` gives for `key`, asked once per `memo` (each time without one, kept in
// `scratch`).
template <typename Key, typename Value, typename Load>
const Value& remembered(std::map<Key, Value>* memo, const Key& key, Value& scratch, Load&& load) {
    // Without a memo the returned reference points at scratch, so the caller must keep scratch
    // alive for as long as it uses the result.
    if (!memo) return scratch = load();
    auto found = memo->find(key);
    // The loader runs only on a miss, and if it throws, nothing is stored. Zero, false and empty
    // results are remembered like others. References handed out earlier stay valid, because
    // inserting into a std::map does not move its elements.
    if (found == memo->end()) found = memo->emplace(key, load()).first;
    return found->second;
}

// The LEFT JOIN keeps a required attribute that has no active mapping, with a null source_field
// that the check below reports. An attribute mapped from two fields comes back as two rows, and
// each is checked on its own.
std::vector<RequiredAttributeRow> load_required_attributes(db::Connection& catalog,
                                                           std::int64_t marketplace_id,
                                                           const std::string& category_id) {
    return db::query_rows<RequiredAttributeRow>(catalog,
                                                R"sql(
            SELECT mca.marketplace_attribute_id, mca.name, mca.is_variant_attribute, mca.allows_custom_value,
            am.source_field FROM marketplace_category_attributes mca LEFT JOIN attribute_mappings am
            ON am.marketplace_id = mca.marketplace_id AND am.marketplace_category_id = mca.marketplace_category_id
            AND am.marketplace_attribute_id = mca.marketplace_attribute_id AND am.is_active = 1
            WHERE mca.marketplace_id = ? AND mca.marketplace_category_id = ? AND mca.is_required = 1
            ORDER BY mca.name
        )sql",
                                                marketplace_id, category_id);
}

// How many values the marketplace lists for the attribute (0: it takes any value).
std::int64_t count_published_values(db::Connection& catalog, std::int64_t marketplace_id,
                                    const std::string& attribute_id, ReadinessLookupCache* cache) {
    // The count is returned by value, so it is copied before this local goes away. The key is the
    // attribute id alone because the query does not depend on the category.
    std::int64_t scratch = 0;
    return remembered(cache ? &cache->published_values : nullptr, attribute_id, scratch, [&] {
        return catalog.query_int64(
            R"sql(
                    SELECT COUNT(*) FROM marketplace_attribute_values WHERE marketplace_id = ?
                    AND marketplace_attribute_id = ?
                )sql",
            marketplace_id, attribute_id);
    });
}

// Each of the product's values of a listed attribute that no value mapping names.
void add_unmapped_value_issues(db::Connection& catalog, std::int64_t marketplace_id,
                               const std::string& category_id, const RequiredAttributeRow& attribute,
                               const std::vector<std::string>& values, ReadinessLookupCache* cache,
                               std::vector<std::string>& issues) {
    for (const std::string& value : values) {
        // The category belongs in the key because the same value of the same attribute can be
        // mapped in one category and unmapped in another.
        const auto key = std::make_tuple(category_id, attribute.marketplace_attribute_id, value);
        bool scratch = false;
        // A negative answer is remembered too, so an unmapped value shared by many products costs
        // one query when a cache is given.
        const bool mapped = remembered(cache ? &cache->value_mappings : nullptr, key, scratch, [&] {
            return catalog::find_attribute_value_mapping(catalog, marketplace_id, category_id,
                                                         attribute.marketplace_attribute_id, value)
                .has_value();
        });
        if (!mapped) {
            // With values Kırmızı and Mavi of attribute Renk and a mapping only for Kırmızı, this
            // adds one issue, ending in "Renk = Mavi."
            issues.push_back(fmt::format("Attribute value eşleşmesi eksik: {} = {}.", attribute.name, value));
        }
    }
}

// One required attribute: its mapping, the product's values of its source field and,
// where the marketplace lists its values, a value mapping for each.
void add_required_attribute_issues(db::Connection& catalog, std::int64_t marketplace_id,
                                   const std::string& category_id, const RequiredAttributeRow& attribute,
                                   const catalog::SourceValues& source,
                                   const std::vector<const PublishVariantRow*>& active_variants,
                                   ReadinessLookupCache* cache, std::vector<std::string>& issues) {
    // The steps run in order of dependence and stop at the first gap: without a source field there
    // are no values to read, and without values there is nothing to map.
    if (!attribute.source_field) {
        issues.push_back(fmt::format("Zorunlu attribute eşleşmesi eksik: {}.", attribute.name));
        return;
    }
    const std::vector<std::string> values =
        attribute_source_values(*attribute.source_field, source, active_variants);
    if (values.empty()) {
        issues.push_back(fmt::format("Zorunlu attribute kaynak değeri eksik: {}.", attribute.name));
        return;
    }
    // An attribute that accepts custom values can take the source text as it is, so no value
    // mapping is demanded.
    if (attribute.allows_custom_value == 1) return;
    // Where the marketplace lists no values there is no target to map to, so the source values
    // pass unchecked.
    if (count_published_values(catalog, marketplace_id, attribute.marketplace_attribute_id, cache) == 0)
        return;
    add_unmapped_value_issues(catalog, marketplace_id, category_id, attribute, values, cache, issues);
}

}  // namespace

// The cache may be null. Its keys hold category, attribute and value but not the marketplace, so
// one cache must serve a single marketplace. Mappings changed after their first lookup are not
// noticed through the same cache. The product's source values are loaded afresh on each call.
std::vector<std::string> required_attribute_issues(
    db::Connection& catalog, std::int64_t marketplace_id, const std::string& category_id,
    const ReadinessProduct& product, const std::vector<const PublishVariantRow*>& active_variants,
    ReadinessLookupCache* cache) {
    // Declared before the reference below because that reference points here when there is no
    // cache.
    std::vector<RequiredAttributeRow> scratch;
    const std::vector<RequiredAttributeRow>& attributes =
        remembered(cache ? &cache->attributes : nullptr, category_id, scratch,
                   [&] { return load_required_attributes(catalog, marketplace_id, category_id); });
    std::vector<std::string> issues;
    // A category without required attributes needs no source values, so the product read is
    // skipped.
    if (attributes.empty()) return issues;
    const catalog::SourceValues source = catalog::load_source_values(catalog, product.id);
    for (const RequiredAttributeRow& attribute : attributes)
        add_required_attribute_issues(catalog, marketplace_id, category_id, attribute, source,
                                      active_variants, cache, issues);
    return issues;
}

// Finds attributes that take one value but are mapped from several fields, and reports those where
// a single item would end up with more than one distinct value. Each attribute gives at most one
// issue, however many variants conflict.
std::vector<std::string> single_value_attribute_issues(
    db::Connection& catalog, std::int64_t marketplace_id, const std::string& category_id,
    const ReadinessProduct& product, const std::vector<const PublishVariantRow*>& active_variants) {
    struct Mapped {
        std::string marketplace_attribute_id;
        std::string name;
        std::string source_field;
    };
    std::vector<Mapped> mapped;
    {
        // Sorting by attribute id is essential: the grouping below relies on rows of one attribute
        // being adjacent. The inner join drops attributes without an active mapping. The enclosing
        // block ends the statement's lifetime before the connection is used for the source values.
        db::Statement stmt = catalog.prepare(R"sql(
            SELECT mca.marketplace_attribute_id, mca.name, am.source_field
            FROM marketplace_category_attributes mca JOIN attribute_mappings am
            ON am.marketplace_id = mca.marketplace_id AND am.marketplace_category_id = mca.marketplace_category_id
            AND am.marketplace_attribute_id = mca.marketplace_attribute_id AND am.is_active = 1
            WHERE mca.marketplace_id = ? AND mca.marketplace_category_id = ? AND mca.allows_multiple_values = 0
            ORDER BY mca.marketplace_attribute_id, am.source_field
        )sql");
        stmt.bind_all(marketplace_id, category_id);
        while (stmt.step()) mapped.push_back({stmt.column_text(0), stmt.column_text(1), stmt.column_text(2)});
    }
    std::vector<std::string> issues;
    if (mapped.empty()) return issues;
    const catalog::SourceValues source = catalog::load_source_values(catalog, product.id);
    // Walks the rows group by group, with end one past the last row of the current attribute. Rows
    // for attributes A, A, B give the ranges 0 to 2 and 2 to 3. Each group holds at least its
    // first row, so the loop advances every time.
    for (std::size_t first = 0; first < mapped.size();) {
        std::size_t end = first;
        while (end < mapped.size() &&
               mapped[end].marketplace_attribute_id == mapped[first].marketplace_attribute_id)
            ++end;
        // One field supplies at most one value per item, so an attribute with a single mapping
        // cannot conflict.
        if (end - first > 1) {
            // The values one item would carry: the product's own fields and, per variant, its fields.
            const auto item_values = [&](const PublishVariantRow* variant) {
                std::vector<std::string> values;
                for (std::size_t i = first; i < end; ++i) {
                    const std::string& field = mapped[i].source_field;
                    // With no variant given, variant fields contribute nothing and only the
                    // product's own fields count.
                    std::optional<std::string> value =
                        catalog::is_variant_attribute_field(field)
                            ? (variant ? source.variant_value(field, variant->id) : std::nullopt)
                            : source.product_value(field);
                    // Equal values count once, so two fields that both say Mavi are no conflict.
                    if (value && std::find(values.begin(), values.end(), *value) == values.end())
                        values.push_back(std::move(*value));
                }
                return values;
            };
            // Starting from the product's own fields means a product without active variants is
            // still checked.
            std::vector<std::string> most = item_values(nullptr);
            for (const PublishVariantRow* variant : active_variants) {
                std::vector<std::string> values = item_values(variant);
                // The comparison is strict, so the first variant with the highest count is kept.
                // If one variant gives Mavi and the next gives Mavi and Lacivert, the second is
                // reported with 2 values.
                if (values.size() > most.size()) most = std::move(values);
            }
            if (most.size() > 1)
                issues.push_back(fmt::format("Özellik {} tek değer alır; {} değer eşlendi: {}.",
                                             mapped[first].name, most.size(), fmt::join(most, ", ")));
        }
        first = end;
    }
    return issues;
}

// The filters "ready" and "blocked" look only at the status; the other known filters search the
// issue texts for any of their words. A product can therefore match several filters, since one
// product may carry issues of several kinds.
bool readiness_filter_matches(std::string_view filter, std::string_view readiness_status,
                              const std::vector<std::string>& missing_fields) {
    if (filter == "ready") return readiness_status == kReady;
    // Everything that is not ready counts as blocked, whatever the exact status text.
    if (filter == "blocked") return readiness_status != kReady;
    // The words are written in lower case because each message is lowered before the search. That
    // lets "attribute" find both "Zorunlu attribute" and "Attribute value" messages.
    std::vector<std::string_view> words;
    if (filter == "brand") {
        words = {"marka"};
    } else if (filter == "image") {
        words = {"görsel", "gorsel", "image"};
    } else if (filter == "category") {
        words = {"kategori"};
    } else if (filter == "variant") {
        words = {"varyant", "sku", "barkod", "stok", "fiyat"};
    } else if (filter == "attribute") {
        words = {"attribute", "özellik", "ozellik", "seçenek", "secenek"};
    } else {
        // An unrecognised filter matches every product. This branch also serves "all", the list's
        // default.
        return true;
    }
    for (const std::string& message : missing_fields) {
        // A product whose only image message is a warning appears under "ready" but not under
        // "image".
        if (message.starts_with(kWarningPrefix)) continue;
        const std::string lower = text::to_lower(message);
        for (std::string_view word : words) {
            if (lower.find(word) != std::string::npos) return true;
        }
    }
    return false;
}

}  // namespace velmora::readiness
