/*
 * Turns one product node of a feed into stored product, variant, image and catalogue rows in two
 * steps. `ItemPreparer::prepare` settles texts, prices and hashes without a database connection
 * and keeps a failure for later; `ItemImporter::write_prepared_item` then resolves brand, category
 * and options and writes the rows. What an item saved in the catalogue waits in pending lists
 * until `keep_item` adds it to `learnt_`, which later items are matched against. The caller starts
 * a chunk with `begin_chunk`, ends an item with `keep_item` or `drop_item`, and calls
 * `rollback_chunk` when the transaction is undone; these calls change memory, not rows.
 */
#include "core/xml_import/import_item.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "core/catalog/catalog_keys.hpp"
#include "core/catalog/catalog_writes.hpp"
#include "core/import/catalog_text.hpp"
#include "core/import/product_fields.hpp"
#include "core/import/variant_extraction.hpp"
#include "core/import/variant_options.hpp"
#include "core/import/variant_preview.hpp"
#include "core/xml_import/item_warnings.hpp"
#include "platform/error.hpp"
#include "platform/http_client.hpp"
#include "platform/text.hpp"

namespace velmora::xml_import {

namespace {

using import::MappedRow;

// A best match at or above its score is taken, a lower one leads to a new entry: 75 is enough for
// a brand but not for a category.
constexpr int kBrandAcceptScore = 60;
constexpr int kCategoryAcceptScore = 90;

// Decisions are keyed as the analysis and the save key them: by the owner's key of the
// brand or category table, so "Giyim > Kadın" and "Giyim Kadın" stay two decisions.
std::unordered_map<std::string, XmlCatalogMappingRow> read_decisions(db::Connection& connection,
                                                                     std::int64_t source_id,
                                                                     std::string_view type,
                                                                     std::string (*key)(std::string_view)) {
    std::unordered_map<std::string, XmlCatalogMappingRow> decisions;
    // When two source values share a key, the later row wins. `std::move` only casts here, so
    // `key` still reads the full row.
    for (XmlCatalogMappingRow& row : load_xml_catalog_mappings(connection, source_id, type))
        decisions.insert_or_assign(key(row.source_value), std::move(row));
    return decisions;
}

bool blank(const MappedRow& row, std::string_view key) { return !import::row_text(row, key).has_value(); }

// Gives the text as stored, even when empty. The view points into the row, so it ends when that
// entry is replaced or erased.
std::optional<std::string_view> present(const MappedRow& row, std::string_view key) {
    const auto found = row.find(key);
    if (found == row.end()) return std::nullopt;
    return std::string_view(found->second);
}

}  // namespace

XmlImportCatalogDecisions load_catalog_decisions(db::Connection& connection, std::int64_t source_id) {
    XmlImportCatalogDecisions decisions;
    decisions.brands = read_decisions(connection, source_id, "brand", catalog::local_brand_key);
    decisions.categories = read_decisions(connection, source_id, "category", catalog::local_category_key);
    db::Statement stmt = connection.prepare(
        R"sql(SELECT normalized_option_name FROM xml_rejected_options WHERE xml_source_id = ?)sql");
    stmt.bind_all(source_id);
    while (stmt.step()) decisions.rejected_options.insert(stmt.column_text(0));
    return decisions;
}

LocalEntry upsert_import_brand(db::Connection& connection, std::string_view brand, const std::string& stamp) {
    const std::string trimmed(text::trim(brand));
    return {catalog::save_local_brand_row(connection, trimmed, stamp), trimmed};
}

// Saves the levels from the top down, passing the id of the one before as parent: the parts
// "Giyim" and "Kadın" give a row "Giyim" without parent, then "Kadın" under it with the full path
// "Giyim > Kadın". `levels`, when given, collects both.
LocalEntry upsert_import_category_path(db::Connection& connection, std::string_view path,
                                       const std::string& stamp, std::vector<LocalEntry>* levels) {
    const std::vector<std::string> parts = catalog::split_catalog_path(path);
    // Past this check the loop runs at least once, so `*parent` below holds a value.
    if (parts.empty()) throw Error("Kategori yolu boş.");
    std::optional<std::int64_t> parent;
    std::string full_path;
    for (const std::string& level : parts) {
        if (!full_path.empty()) full_path += " > ";
        full_path += level;
        // Each level's key holds the whole path up to it, so no level can find the row of
        // a level above it: a row never becomes its own ancestor.
        parent = catalog::save_local_category_row(connection, parent, level, full_path, stamp);
        if (levels) levels->push_back({*parent, full_path});
    }
    return {*parent, full_path};
}

std::optional<std::string> local_brand_name_by_id(db::Connection& connection, std::int64_t id) {
    db::Statement stmt =
        connection.prepare(R"sql(SELECT name FROM local_brands WHERE id = ? AND is_active = 1)sql");
    stmt.bind_all(id);
    if (!stmt.step()) return std::nullopt;
    return stmt.column_text(0);
}

std::optional<std::string> local_category_path_by_id(db::Connection& connection, std::int64_t id) {
    db::Statement stmt =
        connection.prepare(R"sql(SELECT full_path FROM local_categories WHERE id = ? AND is_active = 1)sql");
    stmt.bind_all(id);
    if (!stmt.step()) return std::nullopt;
    return stmt.column_text(0);
}

// --- candidates ---

void CatalogCandidateSet::add_marketplace_label(std::string key, std::string label) {
    // Affects only rows passed to `saved` afterwards: candidates already listed are not paired
    // anew.
    marketplace_labels_[std::move(key)].push_back(std::move(label));
    memo_.clear();
}

// With `keep_other_labels` false an id has one entry and a new label replaces the old, scored text
// included; with true an id may have several entries, one for each different label.
void CatalogCandidateSet::put(std::vector<Candidate>& list, std::int64_t id, const std::string& label,
                              bool keep_other_labels) {
    for (Candidate& candidate : list) {
        if (candidate.id != id) continue;
        if (candidate.label == label) return;
        if (!keep_other_labels) {
            candidate.label = label;
            candidate.scored = catalog::prepare_scored_text(label);
            return;
        }
    }
    list.push_back({id, label, catalog::prepare_scored_text(label)});
}

// The row joins the fallback list under its own text. Its paired entries are dropped and rebuilt,
// as labels found under a former key may no longer apply; without a marketplace label for the key
// it gets none.
void CatalogCandidateSet::saved(std::int64_t id, const std::string& key, const std::string& text) {
    memo_.clear();
    put(fallback_, id, text, false);
    std::erase_if(paired_, [&](const Candidate& candidate) { return candidate.id == id; });
    const auto labels = marketplace_labels_.find(key);
    if (labels == marketplace_labels_.end()) return;
    for (const std::string& label : labels->second) put(paired_, id, label, true);
}

std::optional<CatalogCandidate> CatalogCandidateSet::best(std::string_view source) {
    const std::string key(source);
    if (const auto found = memo_.find(key); found != memo_.end()) return found->second;
    // One paired row is enough to leave the fallback list out. The label answered is then the
    // marketplace's wording, while the id is the local row's.
    const std::vector<Candidate>& list = paired_.empty() ? fallback_ : paired_;
    std::optional<CatalogCandidate> best;
    if (!list.empty()) {
        const catalog::ScoredText scored = catalog::prepare_scored_text(source);
        int best_score = -1;
        const Candidate* winner = nullptr;
        for (const Candidate& candidate : list) {
            const int score = catalog::catalog_match_score(scored, candidate.scored, leaf_mode_);
            // `>=` lets the later candidate win a tie: with equal best scores at positions 2 and
            // 5, position 5 is taken. Starting from -1, a score of 0 already sets `winner`, which
            // is dereferenced below.
            if (score >= best_score) {
                best_score = score;
                winner = &candidate;
            }
        }
        best = CatalogCandidate{winner->id, winner->label, best_score};
    }
    // "No candidate" is remembered too. `saved` and `add_marketplace_label` clear the memo, so an
    // answer does not outlive the lists it came from.
    memo_.emplace(key, best);
    return best;
}

// --- items ---

ItemImporter::ItemImporter(db::Connection& connection, ProductTarget target,
                           std::span<const import::FieldMappingRule> mappings, std::string product_node_path,
                           XmlImportCatalogDecisions decisions)
    : connection_(connection),
      target_(target),
      decisions_(std::move(decisions)),
      preparer_(target, mappings, std::move(product_node_path), decisions_.rejected_options),
      hand_edits_(ImportHandEdits::load(connection, target.source_id)) {
    // Labels are loaded before local rows, for brands and categories alike, because `saved` pairs
    // a row only with labels already known. `ORDER BY id` fixes the list order, and with it who
    // wins a tie in `best`.
    CatalogCandidateSet& brands = learnt_.brands;
    CatalogCandidateSet& categories = learnt_.categories;
    {
        db::Statement stmt = connection_.prepare(
            R"sql(
                SELECT mb.normalized_name, mb.name FROM marketplace_brands mb JOIN marketplaces m
                ON m.id = mb.marketplace_id AND m.code = 'trendyol' WHERE mb.is_active = 1 AND mb.name <> ''
                AND mb.normalized_name IS NOT NULL ORDER BY mb.id
            )sql");
        while (stmt.step()) brands.add_marketplace_label(stmt.column_text(0), stmt.column_text(1));
    }
    {
        db::Statement stmt = connection_.prepare(
            R"sql(SELECT id, normalized_name, name FROM local_brands WHERE is_active = 1 ORDER BY id)sql");
        while (stmt.step()) brands.saved(stmt.column_int64(0), stmt.column_text(1), stmt.column_text(2));
    }
    {
        // The label is the full path, or the name when the path is null or empty. It is its own
        // key, so a local category pairs only when its full path is the same text.
        db::Statement stmt = connection_.prepare(
            R"sql(
                SELECT COALESCE(NULLIF(mc.full_path, ''), mc.name) AS label FROM marketplace_categories mc
                JOIN marketplaces m ON m.id = mc.marketplace_id AND m.code = 'trendyol' WHERE mc.is_leaf = 1
                AND COALESCE(NULLIF(mc.full_path, ''), mc.name) <> '' ORDER BY mc.id
            )sql");
        while (stmt.step()) {
            std::string label = stmt.column_text(0);
            categories.add_marketplace_label(label, label);
        }
    }
    {
        db::Statement stmt = connection_.prepare(
            R"sql(SELECT id, full_path FROM local_categories WHERE is_active = 1 ORDER BY id)sql");
        while (stmt.step()) {
            const std::string path = stmt.column_text(1);
            categories.saved(stmt.column_int64(0), path, path);
        }
    }
    {
        // `fresh_products_` is made only for a source without any stored product; otherwise
        // upsert_import_product gets a null pointer in its place.
        db::Statement stmt =
            connection_.prepare(R"sql(SELECT EXISTS (SELECT 1 FROM products WHERE xml_source_id = ?))sql");
        stmt.bind_all(target_.source_id);
        if (stmt.step() && stmt.column_int64(0) == 0) fresh_products_.emplace();
    }
    data_version_ = data_version();
}

std::int64_t ItemImporter::data_version() {
    db::Statement stmt = connection_.prepare(R"sql(PRAGMA data_version)sql");
    return stmt.step() ? stmt.column_int64(0) : 0;
}

void ItemImporter::begin_chunk() {
    // Letting go of the snapshot and the id list makes the last chunk final: rollback_chunk can no
    // longer take it back.
    chunk_start_.reset();
    chunk_variants_.clear();
    hand_edits_.begin_chunk(connection_);
    // Another connection's commit may have written products of the source.
    if (fresh_products_ && data_version() != data_version_) fresh_products_.reset();
}

void ItemImporter::rollback_chunk() {
    // The open item's pending entries go too, as their rows are rolled back with the chunk.
    drop_item();
    // The list holds just the ids first met in this chunk, so variants found in earlier chunks
    // stay known to the run.
    for (const std::int64_t id : chunk_variants_) run_variants_.erase(id);
    chunk_variants_.clear();
    hand_edits_.rollback_chunk();
    if (chunk_start_) learnt_ = std::move(*chunk_start_);
    chunk_start_.reset();
}

void ItemImporter::keep_item() {
    const bool saved = !pending_brands_.empty() || !pending_categories_.empty() ||
                       !pending_options_.empty() || !pending_values_.empty();
    // Copied before the first change and once per chunk: items that save nothing cost no copy, and
    // a rollback returns to what was known at the chunk's start.
    if (saved && !chunk_start_) chunk_start_ = learnt_;
    for (const LocalEntry& brand : pending_brands_)
        learnt_.brands.saved(brand.id, catalog::local_brand_key(brand.text), brand.text);
    for (const LocalEntry& category : pending_categories_)
        learnt_.categories.saved(category.id, category.text, category.text);
    for (auto& [name, id] : pending_options_) learnt_.saved_options.insert_or_assign(std::move(name), id);
    for (auto& value : pending_values_) learnt_.saved_values.insert(std::move(value));
    // Must come before `drop_item` below, which would otherwise undo the item's hand-edit changes;
    // after this the log is empty and only the lists are cleared.
    hand_edits_.keep_item();
    for (const std::int64_t id : item_variants_) {
        if (run_variants_.insert(id).second) chunk_variants_.push_back(id);
    }
    drop_item();
}

void ItemImporter::drop_item() {
    hand_edits_.drop_item();
    item_variants_.clear();
    pending_brands_.clear();
    pending_categories_.clear();
    pending_options_.clear();
    pending_values_.clear();
}

// Tries three ways in order: the saved decision, the best scored match, a new row. Rows saved here
// go to the pending list and are offered to later items after keep_item, so the id of a
// rolled-back row is not handed out.
LocalEntry ItemImporter::resolve_brand(std::string_view brand, const std::string& stamp) {
    const auto decision = decisions_.brands.empty() ? decisions_.brands.end()
                                                    : decisions_.brands.find(catalog::local_brand_key(brand));
    if (decision != decisions_.brands.end()) {
        if (decision->second.create_new == 1) {
            LocalEntry entry = upsert_import_brand(connection_, brand, stamp);
            pending_brands_.push_back(entry);
            return entry;
        }
        if (decision->second.target_id) {
            // A target that is gone or inactive does not end the search: the brand falls through
            // to the score below.
            if (auto name = local_brand_name_by_id(connection_, *decision->second.target_id))
                return {*decision->second.target_id, std::move(*name)};
        }
    }
    if (auto best = learnt_.brands.best(brand); best && best->score >= kBrandAcceptScore)
        return {best->id, best->label};
    LocalEntry entry = upsert_import_brand(connection_, brand, stamp);
    pending_brands_.push_back(entry);
    return entry;
}

LocalEntry ItemImporter::resolve_category(std::string_view path, const std::string& stamp) {
    const auto decision = decisions_.categories.empty()
                              ? decisions_.categories.end()
                              : decisions_.categories.find(catalog::local_category_key(path));
    // Passes the pending list down, so the parent levels become candidates too, not just the last
    // one.
    const auto create = [&] {
        return upsert_import_category_path(connection_, path, stamp, &pending_categories_);
    };
    if (decision != decisions_.categories.end()) {
        if (decision->second.create_new == 1) return create();
        if (decision->second.target_id) {
            if (auto full_path = local_category_path_by_id(connection_, *decision->second.target_id))
                return {*decision->second.target_id, std::move(*full_path)};
        }
    }
    if (auto best = learnt_.categories.best(path); best && best->score >= kCategoryAcceptScore)
        return {best->id, best->label};
    return create();
}

// Looks only in `learnt_`, not in the pending lists: three variants of one item with the same new
// option name save it three times, while items after keep_item reuse its id.
void ItemImporter::write_local_options(const std::vector<MappedRow>& variants, const std::string& stamp) {
    for (const MappedRow& variant : variants) {
        for (int k = 0; k < 3; ++k) {
            const auto name = import::row_text(variant, import::kOptionNameKeys[k]);
            const auto value = import::row_text(variant, import::kOptionValueKeys[k]);
            // A name without a value, or the reverse, is no option; the variant's other places are
            // still read.
            if (!name || !value) continue;
            std::int64_t option_id = 0;
            if (const auto saved = learnt_.saved_options.find(std::string(*name));
                saved != learnt_.saved_options.end()) {
                option_id = saved->second;
            } else {
                option_id = catalog::save_local_option_row(connection_, *name, stamp);
                pending_options_.emplace_back(*name, option_id);
            }
            std::pair<std::int64_t, std::string> option_value(option_id, *value);
            if (learnt_.saved_values.contains(option_value)) continue;
            catalog::save_local_option_value_row(connection_, option_id, *value, stamp);
            pending_values_.push_back(std::move(option_value));
        }
    }
}

namespace {

// The rate a VAT-exclusive source adds to the row's sale price: the one the variant stores.
// A feed without a rate adds the stored variant's (a new one stores the default), and says
// so; one whose rate is no rate gives no price, as none can be reckoned.
struct VatToAdd {
    std::optional<double> rate;
    bool variants_own = false;  // no rate in the feed: a stored variant adds its own
};

// Takes the cases in order: a known rate is used; without a sale price there is nothing to add and
// no warning; an unreadable rate drops the price; a missing rate adds the default one and marks
// it, so that a stored variant can use its own.
VatToAdd vat_to_add(MappedRow& figures, std::optional<double> rate, ItemWarnings& warnings) {
    if (rate) return {rate};
    if (!import::row_text(figures, "sale_price")) return {};
    if (import::row_text(figures, import::kTaxRateUnreadKey)) {
        figures.erase(figures.find("sale_price"));
        warnings.add("Fiyatlar KDV hariç, KDV oranı okunamadı: satış fiyatı alınmadı.");
        return {};
    }
    warnings.add(
        fmt::format("Fiyatlar KDV hariç, XML KDV oranı vermiyor: varyantın kayıtlı KDV oranı (yeni varyantta "
                    "%{}) eklendi.",
                    kDefaultTaxRate));
    return {kDefaultTaxRate, true};
}

}  // namespace

// The item's product row completed from its node, and its variant rows; no rows when an
// option of the item was rejected.
std::vector<MappedRow> ItemPreparer::extract_rows(import::XmlNode node, MappedRow& row) const {
    import::extract_xml_product(row, node, product_node_path_);
    import::take_price_of_sale(row, node, mappings_);
    std::vector<MappedRow> variants = import::extract_xml_variants(row, node, mappings_);
    if (!variants.empty()) import::copy_first_variant_option_names(row, variants.front());
    return variants;
}

// What is stored is held to the bounds of the typed saves; prices and stock are stored as
// plain figures, read by the one number reader; `prices` takes each variant row's (the
// product row's when it has none).
SettledFigures ItemPreparer::settle_values(import::XmlNode node, MappedRow& row,
                                           std::vector<MappedRow>& variants, ItemWarnings& warnings,
                                           std::vector<SettledPrices>& prices) const {
    bound_feed_texts(row, warnings.reasons());
    for (MappedRow& variant_row : variants) bound_feed_texts(variant_row, warnings.reasons());
    const import::XmlProductNode& read = node.product();
    // The cut is named here only if bounding the texts gave no reason of its own, so the item does
    // not report a shortening twice.
    if (!read.cut_paths().empty() && warnings.reasons().empty()) {
        warnings.add(fmt::format("XML'deki {} değer {} baytta kesildi.", read.cut_paths().size(),
                                 import::kMaxFeedValueBytes));
    }
    warnings.dropped_nul_bytes(read.dropped_nul_bytes());
    SettledFigures settled;
    const auto settle_figures = [&](MappedRow& figures) {
        if (settle_feed_stock(figures, target_.in_stock_quantity, warnings, stock_mapped_))
            ++settled.stock_unknown_variants;
        const std::optional<double> rate = settle_feed_rate(figures, row, warnings);
        const VatToAdd vat = target_.prices_exclude_vat ? vat_to_add(figures, rate, warnings) : VatToAdd{};
        SettledPrices& settled_prices = prices.emplace_back();
        // Read before settle_feed_price gets the row, as the figure without VAT is needed
        // afterwards: for a written 100, `net_sale_price` keeps 100 while the price is settled
        // with the default rate. It is kept only where a stored variant may add its own rate.
        const std::optional<double> written =
            import::parse_xml_price(import::row_text(figures, "sale_price"));
        const bool priced = settle_feed_price(figures, "sale_price", "Satış fiyatı", vat.rate, warnings,
                                              settled_prices.sale_price);
        if (priced && vat.variants_own) settled_prices.net_sale_price = written;
        settled.vat_added = settled.vat_added || (priced && vat.rate);
        // No rate is passed, so purchase prices are settled without VAT even when the source's
        // prices exclude it.
        settle_feed_price(figures, "purchase_price", "Alış fiyatı", std::nullopt, warnings,
                          settled_prices.purchase_price);
    };
    // One entry per variant row in the same order, or a single one for the product row: 0 variants
    // give 1 entry, 3 give 3. write_variants relies on this when it indexes `prices`.
    prices.clear();
    prices.reserve(std::max<std::size_t>(variants.size(), 1));
    if (variants.empty()) {
        settle_figures(row);
    } else {
        for (MappedRow& variant_row : variants) settle_figures(variant_row);
    }
    return settled;
}

// The row's brand and category as local catalogue entries, and the variants' options.
void ItemImporter::resolve_catalog(MappedRow& row, const std::vector<MappedRow>& variants,
                                   const std::string& stamp) {
    // The feed's wording is replaced by the local entry's, so what follows, the product hash
    // included, works with the resolved text and id.
    if (const auto brand = import::row_text(row, "brand")) {
        const LocalEntry entry = resolve_brand(*brand, stamp);
        row.insert_or_assign("local_brand_id", std::to_string(entry.id));
        row.insert_or_assign("brand", entry.text);
    }
    if (const auto path = import::row_text(row, "category_path")) {
        const LocalEntry entry = resolve_category(*path, stamp);
        row.insert_or_assign("local_category_id", std::to_string(entry.id));
        row.insert_or_assign("category_path", entry.text);
    }
    write_local_options(variants, stamp);
}

// The product's variants (the product row itself when the item has no variant rows), each
// with its first image; answers whether one was inserted.
bool ItemImporter::write_variants(const MappedRow& row, const std::vector<MappedRow>& variants,
                                  const std::vector<SettledPrices>& prices,
                                  const std::vector<std::string>& variant_hashes,
                                  const std::string& product_hash, const WrittenRow& product,
                                  StoredProductImages& images, ItemWarnings& warnings,
                                  const std::string& stamp) {
    bool created = false;
    // Gathers this item's variant ids and gives the upsert those the run has found already;
    // keep_item later joins the two.
    FoundVariants found{{}, &run_variants_};
    NewProductVariants fresh;
    // Null for a product that existed before, as its variants may be stored already.
    NewProductVariants* const fresh_variants = product.created ? &fresh : nullptr;
    // The variant's own address comes first, then the product row's; when neither is a web
    // address, the empty result is passed on.
    const auto image_of = [&](const MappedRow& variant_row) -> std::optional<std::string_view> {
        const auto web = [](std::optional<std::string_view> url) -> std::optional<std::string_view> {
            if (url && http::is_web_url(text::trim(*url))) return url;
            return std::nullopt;
        };
        if (auto url = web(present(variant_row, "variant_image_url"))) return url;
        return web(present(row, "image_url"));
    };
    const auto write = [&](const MappedRow& variant_row, const SettledPrices& settled,
                           const std::string& hash) {
        const WrittenRow variant =
            upsert_import_variant(connection_, product.id, variant_row, hash, stamp, fresh_variants,
                                  &hand_edits_, target_.import_batch_id, &found, &settled);
        set_primary_variant_image(connection_, product.id, variant.id, image_of(variant_row), stamp, &images);
        created = created || variant.created;
        warnings.check_variant(connection_, product.id, variant_row, settled.sale_price);
    };
    if (variants.empty()) {
        // settle_values left exactly one entry for an item without variants, and the product's
        // hash serves for its single variant.
        write(row, prices.front(), product_hash);
    } else {
        for (std::size_t i = 0; i < variants.size(); ++i) write(variants[i], prices[i], variant_hashes[i]);
    }
    item_variants_ = std::move(found.ids);
    return created;
}

ItemPreparer::ItemPreparer(ProductTarget target, std::span<const import::FieldMappingRule> mappings,
                           std::string product_node_path, std::set<std::string, std::less<>> rejected_options)
    : target_(target),
      mappings_(mappings),
      product_node_path_(std::move(product_node_path)),
      rejected_options_(std::move(rejected_options)),
      stock_mapped_(std::any_of(mappings.begin(), mappings.end(), [](const import::FieldMappingRule& rule) {
          return rule.target_field == "stock_quantity";
      })) {}

// Stores a failure in the item instead of letting it out; write_prepared_item throws it again, so
// it surfaces when the item's turn to be written comes.
PreparedItem ItemPreparer::prepare(import::XmlNode node, MappedRow row) const {
    PreparedItem item;
    try {
        // The name must come with the mapped row: it is checked before the node completes that
        // row.
        if (blank(row, "name")) throw Error("Urun adi eslestirmesi bos geldi.");
        item.variants = extract_rows(node, row);
        // A rejected item leaves before settling: its `row` and hashes stay empty, so `rejected`
        // must be looked at before they are used.
        if (import::item_has_rejected_option(row, item.variants, rejected_options_)) {
            item.rejected = true;
            return item;
        }
        item.settled = settle_values(node, row, item.variants, item.warnings, item.prices);
        // Hashed after settle_values, so a hash covers the bounded texts and settled figures.
        item.variant_hashes.reserve(item.variants.size());
        for (const MappedRow& variant : item.variants)
            item.variant_hashes.push_back(mapped_row_hash(variant));
        item.row = std::move(row);
    } catch (...) {
        item.failure = std::current_exception();
    }
    return item;
}

WrittenItem ItemImporter::write_prepared_item(PreparedItem item, const std::string& stamp) {
    // A failed item stops here and a rejected one on the next line, both before anything is
    // written.
    if (item.failure) std::rethrow_exception(item.failure);
    if (item.rejected) return {ItemResult::skipped, 0, std::nullopt};
    MappedRow& row = item.row;
    const std::vector<MappedRow>& variants = item.variants;
    resolve_catalog(row, variants, stamp);

    // Taken after resolve_catalog, so it covers the local brand and category: the same feed row
    // resolved to another brand gives a different hash.
    const std::string product_hash = mapped_row_hash(row);
    const std::string name = row.at("name");
    const WrittenRow product =
        upsert_import_product(connection_, target_, row, name, product_hash, stamp,
                              fresh_products_ ? &*fresh_products_ : nullptr, &hand_edits_);
    // Stays empty for a new product, which has no stored images to read. The same object then
    // serves the product's images and the variants' first images, in that order.
    StoredProductImages images;
    if (!product.created) images = StoredProductImages::load(connection_, product.id);
    // Only web addresses are kept: a feed's javascript:, file: or bare-path address is no
    // image anyone can load.
    std::vector<std::string> image_urls = import::product_image_urls(row);
    std::erase_if(image_urls, [](const std::string& url) { return !http::is_web_url(url); });
    replace_product_images(connection_, product.id, image_urls, stamp, &images);

    const bool created = write_variants(row, variants, item.prices, item.variant_hashes, product_hash,
                                        product, images, item.warnings, stamp);
    // An old product with three variants, one of them new, counts as `created` with 3 variants; an
    // item without variant rows counts as 1.
    return {product.created || created ? ItemResult::created : ItemResult::updated,
            variants.empty() ? 1 : variants.size(), item.warnings.text(), item.settled.vat_added,
            item.settled.stock_unknown_variants};
}

}  // namespace velmora::xml_import
