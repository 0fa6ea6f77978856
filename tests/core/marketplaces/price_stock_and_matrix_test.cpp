// Price/stock items from variant rows, the gathering rules of requests and answers, and
// the cells of the publication matrix with the states its filters and figures read.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "core/collection_rules.hpp"
#include "core/marketplaces/price_stock_items.hpp"
#include "core/marketplaces/publication_cell_state.hpp"
#include "core/marketplaces/publication_matrix.hpp"
#include "platform/error.hpp"
#include "records/json_writer.hpp"
#include "support/error_of.hpp"

namespace velmora::marketplace {
namespace {

// Builds a row with a fixed currency and, unless told otherwise, a stock of 7, so a test names
// only the fields it is about. The 7 comes back in the expected JSON further down.
PriceStockVariantRow variant(std::int64_t id, std::optional<double> price, std::optional<std::string> sku,
                             std::optional<std::string> barcode, std::int64_t stock = 7) {
    return {.sale_price = price,
            .currency = "TRY",
            .sku = std::move(sku),
            .barcode = std::move(barcode),
            .variant_id = id,
            .stock_quantity = stock};
}

// Returns the text of the error the builder throws, or kNoError when it accepts the rows. The
// qualified call is needed: a plain error_of in here would find this function instead of the
// shared helper. Stock zeroing stays off, as it plays no part in which rows are refused.
std::string error_of(std::vector<PriceStockVariantRow> rows, const PriceOverrides& overrides = {}) {
    return velmora::testing::error_of([&] { build_price_stock_items(std::move(rows), overrides, false); });
}

TEST(PriceStockItems, OverridesTrimmedCodesAndStockZero) {
    // Keyed by variant id, with three different situations: variant 1 has an own price of 0.0,
    // which would be refused without its 150.0; variant 2 has an entry without a price; variant 3
    // has no entry at all.
    const PriceOverrides overrides{{1, 150.0}, {2, std::nullopt}};
    std::vector<PriceStockVariantRow> rows{variant(1, 0.0, " S-1 ", "\t869001"),
                                           variant(2, 99.5, "S-2", "869002"),
                                           variant(3, 10.0, "S-3", "869003", 4)};
    auto items = build_price_stock_items(rows, overrides, false);
    ASSERT_EQ(items.size(), 3u);
    // Comparing the whole JSON text pins field names and their order as well as the values: " S-1
    // " and "\t869001" lose their outer whitespace, and 150.0 stands where the row had 0.0.
    EXPECT_EQ(write_json(items[0]), R"({"variant_id":1,"sku":"S-1","barcode":"869001","sale_price":150.0,)"
                                    R"("currency":"TRY","stock_quantity":7})");
    EXPECT_EQ(items[1].sale_price, 99.5);  // an override without a price leaves the own price
    EXPECT_EQ(items[2].stock_quantity, 4);

    // The same rows with the last argument true: stocks of 7, 7 and 4 all become 0. The rows were
    // passed by name above, not moved, so they can be used again here.
    items = build_price_stock_items(rows, overrides, true);
    for (const auto& item : items) EXPECT_EQ(item.stock_quantity, 0) << item.variant_id;
}

// Each case puts a valid row before the broken one. The expected error therefore also shows that
// the valid row is not returned on its own.
TEST(PriceStockItems, FirstIncompleteRowFailsTheWholeList) {
    const auto good = variant(1, 10.0, "S-1", "B-1");
    struct Case {
        PriceStockVariantRow second;
        const char* text;
    };
    const Case cases[] = {
        {variant(2, 10.0, "S-2", std::nullopt), "Barkod eksik."},
        {variant(2, 10.0, "S-2", " \u00a0"), "Barkod eksik."},
        {variant(2, 10.0, std::nullopt, std::nullopt), "SKU eksik."},  // SKU is checked first
        {variant(2, 10.0, "  ", "B-2"), "SKU eksik."},
        {variant(2, std::nullopt, "S-2", "B-2"), "Satış fiyatı geçersiz."},
        {variant(2, 0.0, "S-2", "B-2"), "Satış fiyatı geçersiz."},
        {variant(2, -1.0, "S-2", "B-2"), "Satış fiyatı geçersiz."},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of({good, c.second}), c.text) << c.text;
    // A missing own price is fine when an override gives one; a non-positive override is not.
    EXPECT_EQ(error_of({variant(2, std::nullopt, "S-2", "B-2")}, {{2, 5.0}}), velmora::testing::kNoError);
    // The own price of 10.0 is valid, yet the override of 0.0 replaces it and is then refused.
    // Only an override without a value falls back to the own price.
    EXPECT_EQ(error_of({variant(2, 10.0, "S-2", "B-2")}, {{2, 0.0}}), "Satış fiyatı geçersiz.");
}

TEST(CollectionRules, PositiveIdsAndUniqueTexts) {
    // The set starts with 9 to show that collecting adds to what is there. From 5, 0, -3, 5 only
    // the 5 is taken, once.
    std::set<std::int64_t> ids{9};
    const std::vector<std::int64_t> requested{5, 0, -3, 5};
    collect_positive_ids(requested, ids);
    EXPECT_EQ(ids, (std::set<std::int64_t>{5, 9}));

    // The list already holds "B", so the incoming "B" is skipped and the second "A" is dropped.
    // New texts go to the end in order of arrival, and the comparison is case-sensitive: "a" is
    // kept beside "A".
    std::vector<std::string> out{"B"};
    push_unique_text({"A", "B", "A", "a"}, out);
    EXPECT_EQ(out, (std::vector<std::string>{"B", "A", "a"}));
}

TEST(PublicationMatrixCell, SyncRecordOfTheMarketplaceUnderEachAccount) {
    ProductMarketplaceSyncBriefRow sync;
    sync.id = 31;
    sync.product_id = 4;
    sync.marketplace_id = 2;
    sync.marketplace_sale_price = 149.9;
    sync.marketplace_listing_status = "  onSale ";
    sync.is_managed = 0;
    sync.updated_at = "2026-03-01T10:00:00+00:00";
    // The key is product id and marketplace id, {4, 2}, with no account in it. That is why both
    // accounts of marketplace 2 below read the same record.
    const PublicationSyncMap syncs{{{4, 2}, sync}};
    const MarketplaceAccountOptionRow main{2, "trendyol", "Trendyol", 9, "Ana hesap"};
    const MarketplaceAccountOptionRow second{2, "trendyol", "Trendyol", 10, "İkinci"};

    const auto a = build_publication_matrix_cell(4, main, syncs);
    // The full text fixes the field order, writes unset fields as null and shows the zero counts
    // of an untouched record. The listing status keeps its blanks and capitals here; the state
    // tests below show that the spelling is evened out when the state is read.
    EXPECT_EQ(
        write_json(a),
        R"({"marketplace_id":2,"marketplace_code":"trendyol","marketplace_name":"Trendyol",)"
        R"("account_id":9,"account_name":"Ana hesap","sync_id":31,"external_product_id":null,)"
        R"("marketplace_sale_price":149.9,"marketplace_stock_quantity":null,"marketplace_currency":null,)"
        R"("marketplace_listing_status":"  onSale ","marketplace_last_seen_at":null,"is_managed":0,)"
        R"("last_publish_status":null,"last_publish_message":null,"last_published_at":null,)"
        R"("last_price_stock_status":null,"last_price_stock_message":null,)"
        R"("last_price_stock_synced_at":null,"updated_at":"2026-03-01T10:00:00+00:00",)"
        R"("sent_variant_count":0,"accepted_variant_count":0,"refused_variant_count":0,"awaiting_approval":0,)"
        R"("rejection_reasons":null,"approval_read_error":null,"content_differs":0,)"
        R"("price_stock_retry_at":null,)"
        R"("approval_not_listed_at":null,"approval_unanswered_since":null})");
    const auto b = build_publication_matrix_cell(4, second, syncs);
    EXPECT_EQ(b.account_id, 10);
    EXPECT_EQ(b.account_name, "İkinci");
    EXPECT_EQ(b.sync_id, 31);

    // Another product, another marketplace, or no records at all: the empty cell.
    const MarketplaceAccountOptionRow other{3, "pazarama", "Pazarama", 11, "Hesap"};
    // Each of the three lookups misses for a different reason: product 5 has no key, marketplace 3
    // has no key, and the last map is empty. A cell without a record still reads as managed, so
    // the 1 here is the default and not a value from the record, which holds 0.
    for (const auto& cell :
         {build_publication_matrix_cell(5, main, syncs), build_publication_matrix_cell(4, other, syncs),
          build_publication_matrix_cell(4, main, PublicationSyncMap{})}) {
        EXPECT_FALSE(cell.sync_id);
        EXPECT_FALSE(cell.updated_at);
        EXPECT_FALSE(cell.marketplace_sale_price);
        EXPECT_EQ(cell.is_managed, 1);
    }
    // The account fields come from the account row, so they are filled even when no sync record is
    // found.
    EXPECT_EQ(build_publication_matrix_cell(4, other, syncs).account_name, "Hesap");
}

// A linked cell of a product priced 100 to 120 with 5 in stock; `change` sets the rest.
PublicationCellState linked_state(const std::function<void(MarketplacePublicationCell&)>& change) {
    // The starting values give a cell with no difference: stock 5 equals the product's 5, and
    // 110.0 lies within 100.0 to 120.0. `change` runs after them, so each case shows the effect of
    // just the fields it touches.
    MarketplacePublicationCell cell;
    cell.sync_id = 1;
    cell.is_managed = 1;
    cell.last_publish_status = "success";
    cell.marketplace_listing_status = "on_sale";
    cell.marketplace_stock_quantity = 5;
    cell.marketplace_sale_price = 110.0;
    change(cell);
    ProductSearchRow product;
    product.total_stock = 5;
    product.min_sale_price = 100.0;
    product.max_sale_price = 120.0;
    return publication_cell_state(cell, product);
}

TEST(PublicationCellStates, EachFilterKeepsTheCellsASellerExpects) {
    using Change = std::function<void(MarketplacePublicationCell&)>;
    // `passes` must be complete: a key left out of it is expected to fail.
    struct Case {
        const char* name;
        Change change;
        std::vector<std::string_view> passes;  // beside "all"
    };
    // Filters can overlap, and some switch others off. A price of 130.0 is above 120.0 and gives
    // "diff", but with is_managed at 0 the same price gives "managed_off" instead. A rejection
    // takes the cell out of "on_sale" though its listing status still says so.
    const std::vector<Case> cases = {
        {"on sale", [](auto&) {}, {"linked", "on_sale"}},
        {"listed in capitals",
         [](auto& c) { c.marketplace_listing_status = " OnSale "; },
         {"linked", "on_sale"}},
        {"stock differs", [](auto& c) { c.marketplace_stock_quantity = 2; }, {"linked", "on_sale", "diff"}},
        {"price outside the range",
         [](auto& c) { c.marketplace_sale_price = 130.0; },
         {"linked", "on_sale", "diff"}},
        {"differs, unmanaged",
         [](auto& c) { c.marketplace_sale_price = 130.0, c.is_managed = 0; },
         {"linked", "on_sale", "managed_off"}},
        {"update refused",
         [](auto& c) { c.last_price_stock_status = "partial"; },
         {"linked", "on_sale", "diff"}},
        {"closed by the seller (the local stock differs)",
         [](auto& c) { c.marketplace_listing_status = "not_on_sale", c.marketplace_stock_quantity = 0; },
         {"linked", "closed", "diff"}},
        {"taken, never seen since",
         [](auto& c) {
             c.marketplace_listing_status.reset(), c.marketplace_stock_quantity.reset(),
                 c.marketplace_sale_price.reset();
         },
         {"linked", "awaiting"}},
        {"taken in part, never seen since",
         [](auto& c) {
             // With one variant accepted, a partial publish is both still awaited and failed, so
             // the cell passes two filters that might look exclusive.
             c.last_publish_status = "partial", c.accepted_variant_count = 1,
             c.marketplace_listing_status.reset(), c.marketplace_stock_quantity.reset(),
             c.marketplace_sale_price.reset();
         },
         {"linked", "awaiting", "failed"}},
        {"rejected after it was taken", [](auto& c) { c.rejection_reasons = "[]"; }, {"linked", "failed"}},
        {"content changed", [](auto& c) { c.content_differs = 1; }, {"linked", "on_sale", "content"}},
    };
    // Only these keys are compared, so a new filter has to be added here as well as to the
    // `passes` of the cases it keeps.
    const std::vector<std::string_view> keys = {"not_sent",    "linked",  "diff",     "content", "failed",
                                                "managed_off", "on_sale", "awaiting", "closed"};
    for (const Case& c : cases) {
        const PublicationCellState state = linked_state(c.change);
        EXPECT_TRUE(publication_cell_passes(state, "all")) << c.name;
        for (const std::string_view key : keys) {
            const bool expected = std::find(c.passes.begin(), c.passes.end(), key) != c.passes.end();
            EXPECT_EQ(publication_cell_passes(state, key), expected) << c.name << " / " << key;
        }
    }
    // An unlinked cell is "not sent" and nothing else; an unknown key keeps nothing.
    const PublicationCellState unlinked;
    EXPECT_TRUE(publication_cell_passes(unlinked, "not_sent"));
    EXPECT_FALSE(publication_cell_passes(unlinked, "closed"));
    // The state is the plain on-sale one, so the false result comes from the key alone: filters go
    // by key, not by a Turkish label.
    EXPECT_FALSE(publication_cell_passes(linked_state([](auto&) {}), "Satışta"));
}

TEST(PublicationCellStates, TheFiguresCountWhatTheFiltersKeep) {
    // Three linked cells and one unlinked are counted: the plain one is on sale, the one with
    // rejection reasons is failed, and the "passive" one with no stock is closed, as "not_on_sale"
    // was above.
    PublicationMatrixCounts counts;
    for (const auto& change : std::vector<std::function<void(MarketplacePublicationCell&)>>{
             [](auto&) {}, [](auto& c) { c.rejection_reasons = "[]"; },
             [](auto& c) { c.marketplace_listing_status = "passive", c.marketplace_stock_quantity = 0; }})
        count_publication_cell(counts, linked_state(change));
    count_publication_cell(counts, PublicationCellState{});
    EXPECT_EQ(counts.linked, 3);
    EXPECT_EQ(counts.not_sent, 1);
    EXPECT_EQ(counts.on_sale, 1);
    EXPECT_EQ(counts.closed, 1);  // the rejected one is neither on sale nor closed
    EXPECT_EQ(counts.failed, 1);
}

}  // namespace
}  // namespace velmora::marketplace
