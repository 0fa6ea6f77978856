#pragma once
// The listings of one import run written page by page on one connection held for the
// run: one transaction per page, each listing all or nothing. A listing the user matched
// by hand (under any of its keys) resolves to that product before any barcode/SKU match:
// each of its records lands on the product's variant with its barcode or SKU, else on the
// variant chosen by hand when the match was saved from that record, else becomes a new
// variant of the product (with `create_missing`) or waits for review. No two records of
// a run land on one local variant. A page is first written
// without a savepoint per listing; a listing that fails after it wrote rolls the page
// back, and the page is written again with each listing in its own savepoint, so that
// only the failing one goes. The page's barcode/SKU matches are read in two statements,
// and a product's sync row is written once per page.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/database/connection.hpp"
#include "core/marketplaces/published_catalog.hpp"

namespace velmora::marketplace {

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
    //! The marketplace's name, for the import source of `create_missing`.
    std::string marketplace_name;
};

class PublishedPageWriter {
public:
    PublishedPageWriter(db::Connection connection, PublishedImportContext context);
    ~PublishedPageWriter();
    PublishedPageWriter(const PublishedPageWriter&) = delete;
    PublishedPageWriter& operator=(const PublishedPageWriter&) = delete;

    //! Writes the page's listings in one transaction and answers their rows in order;
    //! `checked` is told each listing's index on the page once it is done. A listing that
    //! fails is rolled back alone and answered "failed"; a storage failure that ends the
    //! transaction throws, and the page leaves nothing.
    std::vector<PublishedProductRow> write_page(std::span<const PublishedMarketplaceProduct> listings,
                                                const std::function<void(std::size_t)>& checked);

    //! The counters of the committed pages.
    const PublishedImportCounters& counters() const { return counters_; }

private:
    // The page's barcode and SKU matches, by trimmed value.
    struct PageMatches {
        std::unordered_map<std::string, LocalVariantMatch> by_barcode;
        std::unordered_map<std::string, LocalVariantMatch> by_sku;
        //! By barcode key: the names of the other products carrying it, the matched one aside.
        std::unordered_map<std::string, std::vector<std::string>> barcode_others;
        std::optional<LocalVariantMatch> find(const PublishedMarketplaceProduct& product) const;
        //! Of a match by the listing's barcode, the other products that carry it.
        std::vector<std::string> others(const PublishedMarketplaceProduct& product,
                                        const LocalVariantMatch& match) const;
    };
    enum class Road { optimistic, careful };
    // A listing the user matched by hand, as saved: its product, the variant chosen then
    // (none when the variant is gone or none was chosen) and the barcode and SKU of the
    // record it was saved from.
    struct HandMatch {
        std::int64_t product_id = 0;
        std::optional<std::int64_t> variant_id;
        std::optional<std::string> barcode;
        std::optional<std::string> sku;
    };
    using HandMatches = std::unordered_map<std::string, HandMatch>;
    // The hand match a record falls under, by the key it was saved under, and whether
    // that key names this record alone (its barcode, SKU or variant id) or its listing.
    struct HandLink {
        std::string key;
        HandMatch match;
        bool record_key = false;
    };

    void prepare_source();
    void check_other_writers();
    PageMatches load_matches(std::span<const PublishedMarketplaceProduct> listings);
    HandMatches load_hand_matches(std::span<const PublishedMarketplaceProduct> listings);
    std::optional<HandLink> hand_link(const PublishedMarketplaceProduct& product) const;
    std::optional<std::int64_t> hand_variant(const PublishedMarketplaceProduct& product, const HandLink& link,
                                             const std::string& record);
    bool claimed_by_other(std::int64_t variant_id, const std::string& record) const;
    PublishedProductRow place_hand_matched(const PublishedMarketplaceProduct& product, const HandLink& link,
                                           Road road, PublishedImportCounters& counters);
    bool write_optimistic(std::span<const PublishedMarketplaceProduct> listings, const PageMatches* matches,
                          PublishedImportCounters& counters, std::vector<PublishedProductRow>& rows,
                          const std::function<void(std::size_t)>& checked);
    void write_careful(std::span<const PublishedMarketplaceProduct> listings, const PageMatches* matches,
                       PublishedImportCounters& counters, std::vector<PublishedProductRow>& rows,
                       const std::function<void(std::size_t)>& checked);
    PublishedProductRow process_published_product(const PublishedMarketplaceProduct& product,
                                                  const PageMatches* matches, Road road,
                                                  PublishedImportCounters& counters);
    void sync(PublishedSyncWrite write, Road road);

    db::Connection connection_;
    PublishedImportContext context_;
    std::optional<PublishedCatalogWriter> catalog_;
    // Matches are read per page only while nothing the run writes can match.
    bool page_matches_ = true;
    bool links_ready_ = false;
    // The hand matches of the page being written, by the key they were saved under.
    HandMatches hand_matches_;
    // The local variant each record of the run landed on, by variant: one record each.
    std::unordered_map<std::int64_t, std::string> claimed_variants_;
    std::int64_t data_version_ = 0;
    PublishedImportCounters counters_;
    // The sync rows of the optimistic road, by product, written once at the page's end.
    std::unordered_map<std::int64_t, PublishedSyncRow> pending_syncs_;
    std::vector<std::int64_t> pending_order_;
};

}  // namespace velmora::marketplace
