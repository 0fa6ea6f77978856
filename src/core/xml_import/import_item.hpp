#pragma once
// One feed item of an import written into the catalogue: its brand and category resolved
// onto local entries (approved decisions first, then the catalogue candidates, else a new
// entry by the catalogue's own keys), its local options, the product, its images and its
// variants. Everything runs on the run's transaction connection; nothing here begins or
// ends a transaction.

#include <cstdint>
#include <exception>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/catalog/catalog_score.hpp"
#include "core/database/connection.hpp"
#include "core/import/feed_values.hpp"
#include "core/import/mapping_vocabulary.hpp"
#include "core/import/product_node.hpp"
#include "core/xml_import/item_warnings.hpp"
#include "core/xml_import/item_writers.hpp"
#include "core/xml_sources/catalog_decisions.hpp"

namespace velmora::xml_import {

//! The approved decisions of a source, keyed by the owner's brand or category key of their
//! feed value, and the source's rejected option names.
struct XmlImportCatalogDecisions {
    std::unordered_map<std::string, XmlCatalogMappingRow> brands;
    std::unordered_map<std::string, XmlCatalogMappingRow> categories;
    std::set<std::string, std::less<>> rejected_options;
};

//! Reads the source's approved decisions (a later row wins a shared key) and rejected
//! option names.
XmlImportCatalogDecisions load_catalog_decisions(db::Connection& connection, std::int64_t source_id);

//! A local brand or category as an import resolved it: its id and its text.
struct LocalEntry {
    std::int64_t id = 0;
    std::string text;
};

//! The brand by its catalogue key, inserted or revived with the trimmed text.
LocalEntry upsert_import_brand(db::Connection& connection, std::string_view brand, const std::string& stamp);

//! Every level of the path by its catalogue key, inserted or revived and moved under the
//! level before it; answers the last level. `levels`, when given, receives each level.
//! A path without a level throws "Kategori yolu boş.".
LocalEntry upsert_import_category_path(db::Connection& connection, std::string_view path,
                                       const std::string& stamp, std::vector<LocalEntry>* levels = nullptr);

//! The name of the active brand with the id, if any.
std::optional<std::string> local_brand_name_by_id(db::Connection& connection, std::int64_t id);
//! The full path of the active category with the id, if any.
std::optional<std::string> local_category_path_by_id(db::Connection& connection, std::int64_t id);

//! The candidates of catalogue matching for one run: loaded once, kept up to date with
//! what the run saves, each label normalised once. Candidates are the local entries with
//! a Trendyol counterpart when there is at least one, else every active local entry.
class CatalogCandidateSet {
public:
    //! `leaf_mode` scores category paths by their leaves.
    CatalogCandidateSet(bool leaf_mode) : leaf_mode_(leaf_mode) {}

    //! Trendyol labels by the local key they join on.
    void add_marketplace_label(std::string key, std::string label);
    //! A local entry as read or saved: becomes (or updates) a fallback candidate and pairs
    //! with the Trendyol labels of its key.
    void saved(std::int64_t id, const std::string& key, const std::string& text);

    //! The best candidate in list order, the later one of equal scores; none when empty.
    std::optional<CatalogCandidate> best(std::string_view source);

private:
    struct Candidate {
        std::int64_t id = 0;
        std::string label;
        catalog::ScoredText scored;
    };
    void put(std::vector<Candidate>& list, std::int64_t id, const std::string& label, bool keep_other_labels);

    bool leaf_mode_;
    std::unordered_map<std::string, std::vector<std::string>> marketplace_labels_;
    std::vector<Candidate> paired_;    // (local id, Trendyol label)
    std::vector<Candidate> fallback_;  // (local id, local text)
    std::unordered_map<std::string, std::optional<CatalogCandidate>> memo_;
};

//! What one item came to.
enum class ItemResult { created, updated, skipped };

//! One written item: what it came to and how many variant rows it wrote.
struct WrittenItem {
    ItemResult result = ItemResult::skipped;
    std::uint64_t variants = 0;
    //! What the item could not take whole (item_warnings.hpp), absent when nothing.
    std::optional<std::string> warning;
    //! A sale price the feed gave without VAT was stored with it added.
    bool vat_added = false;
    //! Variants whose feed said only "in stock", with no quantity the source gives for it.
    std::uint64_t stock_unknown_variants = 0;
};

//! What settling an item's prices and stock found: a VAT added to its sale prices, and how
//! many variants were left with no known stock.
struct SettledFigures {
    bool vat_added = false;
    std::uint64_t stock_unknown_variants = 0;
};

//! An item made ready for its writing with no database at hand: its product and variant
//! rows extracted from the node, their texts, prices and stock settled, the variants'
//! hashes; or the failure its writing answers.
struct PreparedItem {
    import::MappedRow row;
    std::vector<import::MappedRow> variants;
    std::vector<SettledPrices> prices;
    std::vector<std::string> variant_hashes;
    ItemWarnings warnings;
    SettledFigures settled;
    //! An option of the item was rejected: it is skipped.
    bool rejected = false;
    //! The first failing step, thrown again when the item is written.
    std::exception_ptr failure;
};

//! Prepares the items of one run. It holds only what the run was set up with and changes
//! nothing, so it may prepare items on another thread while earlier ones are written.
class ItemPreparer {
public:
    ItemPreparer(ProductTarget target, std::span<const import::FieldMappingRule> mappings,
                 std::string product_node_path, std::set<std::string, std::less<>> rejected_options);

    //! The item of `node` from its mapped row (taken over); a failing step is kept in the
    //! answer, never thrown.
    PreparedItem prepare(import::XmlNode node, import::MappedRow row) const;

private:
    std::vector<import::MappedRow> extract_rows(import::XmlNode node, import::MappedRow& row) const;
    SettledFigures settle_values(import::XmlNode node, import::MappedRow& row,
                                 std::vector<import::MappedRow>& variants, ItemWarnings& warnings,
                                 std::vector<SettledPrices>& prices) const;

    ProductTarget target_;
    std::span<const import::FieldMappingRule> mappings_;
    std::string product_node_path_;
    std::set<std::string, std::less<>> rejected_options_;
    bool stock_mapped_ = false;  // the source maps a stock: an item without one is unread
};

//! Imports the items of one run. Holds the run's decisions and catalogue candidates; what
//! an item saved reaches the candidates only once `keep_item` confirms the item was kept,
//! so an item rolled back to its savepoint leaves them as they were, and what the kept
//! items of a chunk saved is forgotten again when the chunk's transaction is rolled back.
//! Must be made inside the run's first chunk transaction.
class ItemImporter {
public:
    ItemImporter(db::Connection& connection, ProductTarget target,
                 std::span<const import::FieldMappingRule> mappings, std::string product_node_path,
                 XmlImportCatalogDecisions decisions);

    //! What prepares this run's items for `write_prepared_item`.
    const ItemPreparer& preparer() const { return preparer_; }
    //! Writes one prepared item (taken over); throws velmora::Error with the text of the
    //! first failing step.
    WrittenItem write_prepared_item(PreparedItem item, const std::string& stamp);
    //! Prepares and writes one item from its mapped row (taken over).
    WrittenItem import_mapped_item(import::XmlNode node, import::MappedRow row, const std::string& stamp) {
        return write_prepared_item(preparer_.prepare(node, std::move(row)), stamp);
    }
    //! The item's writes stay: its saved entries join the candidates.
    void keep_item();
    //! The item's writes were rolled back: its saved entries are forgotten.
    void drop_item();
    //! A new chunk transaction has begun.
    void begin_chunk();
    //! The chunk transaction was rolled back: what its kept items saved is forgotten.
    void rollback_chunk();

    //! What the kept items did with the fields the seller set by hand.
    XmlHandEditSummary hand_edit_summary() const { return hand_edits_.summary(); }

private:
    void resolve_catalog(import::MappedRow& row, const std::vector<import::MappedRow>& variants,
                         const std::string& stamp);
    bool write_variants(const import::MappedRow& row, const std::vector<import::MappedRow>& variants,
                        const std::vector<SettledPrices>& prices,
                        const std::vector<std::string>& variant_hashes, const std::string& product_hash,
                        const WrittenRow& product, StoredProductImages& images, ItemWarnings& warnings,
                        const std::string& stamp);
    LocalEntry resolve_brand(std::string_view brand, const std::string& stamp);
    LocalEntry resolve_category(std::string_view path, const std::string& stamp);
    void write_local_options(const std::vector<import::MappedRow>& variants, const std::string& stamp);
    std::int64_t data_version();

    // What the kept items taught the run.
    struct Learnt {
        CatalogCandidateSet brands{false};
        CatalogCandidateSet categories{true};
        // Option names and values this run saved with exactly this text: saving them again
        // would change nothing but `updated_at`, so later items skip the statement.
        std::unordered_map<std::string, std::int64_t> saved_options;
        std::set<std::pair<std::int64_t, std::string>> saved_values;
    };

    db::Connection& connection_;
    ProductTarget target_;
    XmlImportCatalogDecisions decisions_;
    ItemPreparer preparer_;
    ImportHandEdits hand_edits_;
    Learnt learnt_;
    std::optional<Learnt> chunk_start_;  // as the chunk found it, once one of its items saved
    std::vector<LocalEntry> pending_brands_;
    std::vector<LocalEntry> pending_categories_;
    std::vector<std::pair<std::string, std::int64_t>> pending_options_;
    std::vector<std::pair<std::int64_t, std::string>> pending_values_;
    // While the source holds only what this run wrote: the product keys it wrote, so that a
    // look-up by a key not among them is not run. Dropped for the rest of the run once
    // another connection has written to the database.
    std::optional<NewSourceProducts> fresh_products_;
    // The variants the kept items of the run wrote; those of the current chunk as well, to
    // be forgotten if it rolls back; and those of the item being written.
    VariantIdSet run_variants_;
    std::vector<std::int64_t> chunk_variants_;
    std::vector<std::int64_t> item_variants_;
    std::int64_t data_version_ = 0;
};

}  // namespace velmora::xml_import
