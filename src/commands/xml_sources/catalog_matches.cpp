/*
 * Reads a source's feed, counts how often it names each category, brand, option and option value,
 * and pairs those texts with local catalog rows or marks them for creation.
 * analyze_xml_catalog_matches drives the work: the source row and its field mappings lead to the
 * counts, and the counts are then scored against label lists read from the database. For
 * categories and brands a saved decision beats the score, while options go by score and by the
 * source's rejected names. The proposals are only returned to the caller, not stored.
 */
#include <unordered_map>
#include <unordered_set>

#include "commands/xml_sources/xml_sources.hpp"
#include "core/catalog/catalog_keys.hpp"
#include "core/catalog/catalog_score.hpp"
#include "core/database/row_queries.hpp"
#include "core/import/catalog_text.hpp"
#include "core/import/feed_fetch.hpp"
#include "core/import/product_fields.hpp"
#include "core/import/product_node_reader.hpp"
#include "core/import/variant_extraction.hpp"
#include "core/xml_sources/catalog_decisions.hpp"
#include "core/xml_sources/fetch_failure.hpp"
#include "core/xml_sources/source_rows.hpp"
#include "platform/text.hpp"

namespace velmora {

namespace {

// Each statement given to labels() selects these two columns in this order and aliases its text
// column to label.
struct LabelRow {
    std::int64_t id = 0;
    std::string label;
};
VELMORA_RECORD(LabelRow, id, label)

using Decisions = std::unordered_map<std::string, XmlCatalogMappingRow>;
using KeyFunction = std::string (*)(std::string_view);

// The extra arguments fill the placeholders of the statement; the query for one option's values is
// the one that uses them. Row order is kept, so the ORDER BY of the statement decides the order in
// which a matcher receives its candidates.
std::vector<catalog::CatalogLabel> labels(const AppState& state, std::string_view sql, const auto&... args) {
    std::vector<catalog::CatalogLabel> out;
    for (auto& row : db::query_rows<LabelRow>(state.active_pool(), sql, args...))
        out.push_back({row.id, std::move(row.label)});
    return out;
}

// Saved decisions of one type, keyed by the owner table's key, so "Giyim > Kadın" and
// "Giyim Kadın" stay two decisions; a later row replaces an earlier one of the same key.
Decisions load_decisions(const AppState& state, std::int64_t source_id, std::string_view type,
                         KeyFunction key) {
    Decisions decisions;
    db::Connection connection = state.active_pool().acquire();
    // std::move is only a cast here, so key() still reads source_value before the assignment takes
    // the row's contents.
    for (auto& row : load_xml_catalog_mappings(connection, source_id, type))
        decisions[key(row.source_value)] = std::move(row);
    return decisions;
}

// Settles one feed text in three steps: a saved decision wins whatever the score, then the top
// suggestion if it reaches the threshold, then creation of a new row. With a threshold of 60, a
// top score of 60 is matched while 59 sets will_create_new. The suggestions are returned in all
// three cases, so the user can still pick one by hand.
XmlValueMatchSuggestion suggest_value_match(const std::string& text, std::uint64_t count, int threshold,
                                            bool leaf_mode, const catalog::CatalogMatcher& matcher,
                                            const Decisions* decisions, KeyFunction key) {
    XmlValueMatchSuggestion out;
    out.source_value = text;
    out.product_count = static_cast<std::int64_t>(count);
    out.suggestions = matcher.top(text, leaf_mode);
    // Reads the first suggestion as the score of the whole match, which relies on the matcher
    // listing its best candidate first. No suggestions means a score of 0.
    out.score = out.suggestions.empty() ? 0 : out.suggestions.front().score;
    // Option values pass a null pointer because no decisions are loaded for them; they go straight
    // to the score.
    if (decisions) {
        if (auto found = decisions->find(key(text)); found != decisions->end()) {
            out.matched_id = found->second.target_id;
            out.matched_label = found->second.target_label;
            out.will_create_new = found->second.create_new == 1;
            // Tells a stored decision apart from a match made by score, which leaves this flag
            // alone. The early return keeps the threshold step below from overwriting the saved
            // target.
            out.is_saved = true;
            return out;
        }
    }
    if (!out.suggestions.empty() && out.score >= threshold) {
        out.matched_id = out.suggestions.front().id;
        out.matched_label = out.suggestions.front().label;
    } else {
        out.will_create_new = true;
    }
    return out;
}

// Fills the key parameter for option values. They come without decisions, so suggest_value_match
// does not call it for them.
std::string option_value_key(std::string_view text) { return catalog::local_option_value_key(text); }

// The source's product node path, or the one the feed's structure suggests.
std::string catalog_node_path(const XmlSourceConfigRow& config, const import::FeedSource& source) {
    // A stored path of blanks only counts as absent, but a path that is used is returned as
    // stored, untrimmed.
    if (config.product_node_path && !text::trim(*config.product_node_path).empty())
        return *config.product_node_path;
    // This load serves the analysis alone; count_feed_values fetches the feed by its own call
    // afterwards.
    auto analysis = import::analyze_xml_structure(import::load_xml_source_text(source));
    if (!analysis.suggested_product_node_path) throw Error("XML içinde ürün node adayı bulunamadı.");
    return *analysis.suggested_product_node_path;
}

// How often the feed's items name each category, brand, option and option value.
struct FeedValueCounts {
    import::TextCounts categories;
    import::TextCounts brands;
    import::TextCounts options;
    // The outer key is the option name and the inner counts are of its values.
    // suggest_option_match looks up here with a name taken from options, so both maps must spell
    // the name alike.
    std::map<std::string, import::TextCounts, std::less<>> option_values;
};

// Walks the feed one product node at a time and keeps only the counts, not the products. Category
// and brand are counted once per product, but option pairs are collected once per variant: a
// product with three variants adds 1 to its brand and hands three rows to collect_option_pairs.
FeedValueCounts count_feed_values(const import::FeedSource& source, const std::string& node_path,
                                  const std::vector<import::FieldMappingRule>& rules) {
    FeedValueCounts counts;
    // The reader below is given a view of this string, so it has to be declared first and live
    // until the loop ends.
    const auto variant_path = import::infer_variant_node_path(rules, node_path);
    import::XmlFeedFile feed = import::download_xml_to_file(source);
    // Only the byte reader is moved out of feed; feed itself stays in use for removing the
    // temporary file after the loop.
    auto reader = import::open_product_node_reader(
        std::move(feed.reader), node_path,
        variant_path ? std::optional<std::string_view>(*variant_path) : std::nullopt);
    while (auto node = import::next_product_node(reader)) {
        const import::XmlNode view(*node);
        import::MappedRow row = import::apply_field_mappings(view, rules);
        import::extract_xml_product(row, view, node_path);
        // Read after extract_xml_product has worked on the row, so that its changes are counted
        // too. A product without a value adds nothing.
        if (auto category = import::row_value(row, "category_path")) ++counts.categories[*category];
        if (auto brand = import::row_value(row, "brand")) ++counts.brands[*brand];
        auto variants = import::extract_xml_variants(row, view, rules);
        // A product without variants stands in as its own single variant, otherwise the options
        // mapped on the product itself would not be counted.
        if (variants.empty()) variants.push_back(row);
        for (const auto& variant : variants)
            import::collect_option_pairs(variant, counts.options, counts.option_values);
    }
    // Comes after the last node, since the reader draws its bytes from this feed until then.
    feed.remove_temp_file();
    return counts;
}

// The local categories paired with a Trendyol leaf, else every local category.
std::vector<catalog::CatalogLabel> category_labels(const AppState& state) {
    // A pair needs the local full path to equal the marketplace path, or the marketplace name
    // where that path is NULL or empty. DISTINCT folds the repeats that arise when several
    // marketplace rows match one local category.
    auto paired = labels(state,
                         R"sql(
                             SELECT DISTINCT lc.id AS id, lc.full_path AS label
                             FROM local_categories lc JOIN marketplace_categories mc
                             ON mc.is_leaf = 1 AND lc.full_path = COALESCE(NULLIF(mc.full_path, ''),
                             mc.name) JOIN marketplaces m ON m.id = mc.marketplace_id
                             AND m.code = 'trendyol' WHERE lc.is_active = 1 ORDER BY label ASC
                         )sql");
    // The choice is all or nothing: one paired category is enough to leave every unpaired one out
    // of the candidates.
    if (!paired.empty()) return paired;
    return labels(state,
                  R"sql(
                      SELECT id, full_path AS label FROM local_categories WHERE is_active = 1
                      ORDER BY full_path ASC
                  )sql");
}

// The local brands under their Trendyol names, else every local brand.
std::vector<catalog::CatalogLabel> brand_labels(const AppState& state) {
    // The id is the local brand's but the label is the marketplace's spelling, so feed texts are
    // scored against the latter. A local brand with two differently spelled marketplace names
    // appears twice, as DISTINCT covers id and label together.
    auto paired = labels(state,
                         R"sql(
                             SELECT DISTINCT lb.id AS id, mb.name AS label FROM local_brands lb
                             JOIN marketplace_brands mb ON mb.is_active = 1 AND mb.name <> ''
                             AND mb.normalized_name = lb.normalized_name JOIN marketplaces m
                             ON m.id = mb.marketplace_id AND m.code = 'trendyol' WHERE lb.is_active = 1
                             ORDER BY label ASC
                         )sql");
    // As with categories, a single paired brand keeps the full local list from being used.
    if (!paired.empty()) return paired;
    return labels(
        state, R"sql(SELECT id, name AS label FROM local_brands WHERE is_active = 1 ORDER BY name ASC)sql");
}

// The set holds normalized names, so a lookup must first pass the feed's name through
// normalize_category_words, as suggest_option_match does.
std::unordered_set<std::string> rejected_options(const AppState& state, std::int64_t source_id) {
    std::unordered_set<std::string> rejected;
    db::Connection connection = state.active_pool().acquire();
    db::Statement stmt = connection.prepare(
        R"sql(SELECT normalized_option_name FROM xml_rejected_options WHERE xml_source_id = ?)sql");
    stmt.bind(1, source_id);
    while (stmt.step()) rejected.insert(stmt.column_text(0));
    return rejected;
}

// One feed option with the local option it matches and its values' matches among that
// option's values.
XmlOptionMatchSuggestion suggest_option_match(const AppState& state, const std::string& name,
                                              std::uint64_t usage,
                                              const catalog::CatalogMatcher& option_matcher,
                                              const FeedValueCounts& counts,
                                              const std::unordered_set<std::string>& rejected) {
    XmlOptionMatchSuggestion option;
    option.source_name = name;
    option.usage_count = static_cast<std::int64_t>(usage);
    option.suggestions = option_matcher.top(name, false);
    option.score = option.suggestions.empty() ? 0 : option.suggestions.front().score;
    const bool matched = !option.suggestions.empty() && option.score >= 60;
    // Stays empty when the option has no match, so its values are then compared with no candidates
    // at all. Values are only ever matched inside the one option that was chosen.
    std::vector<catalog::CatalogLabel> value_labels;
    if (matched) {
        option.matched_id = option.suggestions.front().id;
        option.matched_label = option.suggestions.front().label;
        // Runs one query for each matched option, bound to the id set just above.
        value_labels = labels(state,
                              R"sql(
                                  SELECT id, value AS label FROM local_option_values WHERE option_id = ?
                                  AND is_active = 1 ORDER BY value ASC
                              )sql",
                              *option.matched_id);
    }
    const catalog::CatalogMatcher value_matcher(value_labels);
    // An option without collected values is kept in the result with an empty value list.
    if (auto values = counts.option_values.find(name); values != counts.option_values.end()) {
        for (const auto& [value, count] : import::sort_texts_by_count(values->second)) {
            option.values.push_back(
                suggest_value_match(value, count, 60, false, value_matcher, nullptr, option_value_key));
        }
    }
    // The check for an empty set comes first and spares the normalization when the source has
    // rejected nothing.
    option.rejected = !rejected.empty() && rejected.contains(import::normalize_category_words(name));
    option.will_create_new = !matched;
    // Options have no stored decision, so a score of 60 or more, or a rejection, counts as saved.
    // A rejected option scoring 40 therefore has both will_create_new and is_saved set, and a
    // reader of the result has to look at rejected as well.
    option.is_saved = matched || option.rejected;
    return option;
}

}  // namespace

XmlCatalogMatchAnalysis analyze_xml_catalog_matches(const AppState& state,
                                                    const AnalyzeXmlCatalogMatchesRequest& request) {
    const XmlSourceConfigRow config = load_xml_source_config(state.active_pool(), request.xml_source_id);
    const auto rules = load_simulation_mappings(state.active_pool(), config.id);
    // Checked before any fetch: without rules the feed's texts could not be assigned to catalog
    // fields, and a large download would be spent for nothing.
    if (rules.empty()) throw Error("Katalog eşleştirmesi için önce alan eşleştirmesi yapılmalıdır.");
    const import::FeedSource source = import::feed_source_of(config);
    // A feed that cannot be fetched or read is recorded on its source, to stand after a reload.
    FeedValueCounts counts = xml_sources::with_fetch_record(state.active_pool(), config.id, [&] {
        // The node path is worked out inside the callback, so a failed analysis passes through
        // with_fetch_record just like a failed download.
        return count_feed_values(source, catalog_node_path(config, source), rules);
    });

    const auto categories = category_labels(state);
    const auto brands = brand_labels(state);
    const auto option_labels = labels(
        state, R"sql(SELECT id, name AS label FROM local_options WHERE is_active = 1 ORDER BY name ASC)sql");
    // The key function used for loading must be the one passed to suggest_value_match for the same
    // type, or saved decisions would not be found.
    const Decisions brand_decisions = load_decisions(state, config.id, "brand", catalog::local_brand_key);
    const Decisions category_decisions =
        load_decisions(state, config.id, "category", catalog::local_category_key);
    const std::unordered_set<std::string> rejected = rejected_options(state, config.id);

    XmlCatalogMatchAnalysis result;
    const catalog::CatalogMatcher category_matcher(categories);
    for (const auto& [text, count] : import::sort_texts_by_count(std::move(counts.categories))) {
        // Categories must score 90 and are matched in leaf mode, brands only 60. A top score of 85
        // thus matches a brand but leaves a category marked for creation, with its suggestions
        // still listed.
        result.categories.push_back(suggest_value_match(text, count, 90, true, category_matcher,
                                                        &category_decisions, catalog::local_category_key));
    }
    const catalog::CatalogMatcher brand_matcher(brands);
    for (const auto& [text, count] : import::sort_texts_by_count(std::move(counts.brands))) {
        result.brands.push_back(suggest_value_match(text, count, 60, false, brand_matcher, &brand_decisions,
                                                    catalog::local_brand_key));
    }
    const catalog::CatalogMatcher option_matcher(option_labels);
    // Moving options out is fine here because suggest_option_match reads only option_values from
    // counts, and that map is left whole.
    for (const auto& [name, usage] : import::sort_texts_by_count(std::move(counts.options)))
        result.options.push_back(suggest_option_match(state, name, usage, option_matcher, counts, rejected));
    return result;
}

}  // namespace velmora
