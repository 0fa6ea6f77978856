// The product list's filters over one seeded catalogue, and the own publication state of
// a profile that reads a main catalogue.

#include "core/products/product_list.hpp"

#include <gtest/gtest.h>

#include "records/json_reader.hpp"
#include "support/json_keys.hpp"
#include "support/product_session.hpp"

namespace velmora {
namespace {

using nlohmann::json;

// Every way of finding a list's page: the walk and each candidate set.
std::vector<ProductListPlan> every_plan(const ProductListFilters& filters) {
    std::vector<ProductListPlan> plans{{ProductListPage::Walk, 0}};
    // The number of candidate sets depends on the filters, so plans are built anew for each
    // request; with no set, the walk is the only plan.
    for (std::size_t i = 0; i < product_list_candidate_sets(filters).size(); ++i)
        plans.push_back({ProductListPage::Candidates, i});
    return plans;
}

// Holds one small catalogue whose products differ by the traits the filters look for, so each
// expected list can be worked out by hand from SetUp. Changing a seed value there can shift the
// filter matrix, the summaries and the totals together. p1 to p4 are created in that order with
// rising ids and dates, and lists come newest first, so p4 leads.
class ProductListTest : public testing::ProductSession {
protected:
    void SetUp() override {
        ProductSession::SetUp();
        auto s = seed();
        // The matrix filters on xml_source_id 1 and 2, which are these two sources in this order.
        const auto a = s.source("Nova Tekstil", "Kaynak A");
        const auto b = s.source("Deniz Ltd", "Kaynak B");
        p1 = s.product(a, "Kırmızı Elbise", "2026-01-01T00:00:00+00:00");
        p2 = s.product(b, "Mavi Gömlek", "2026-01-02T00:00:00+00:00");
        p3 = s.product(a, "Yeşil Şort", "2026-01-03T00:00:00+00:00");
        p4 = s.product(b, "Etek 100 cm", "2026-01-04T00:00:00+00:00");
        auto& db = active_;
        // p1 is the only product given a category path, and the path matches the mapping below, so
        // category_missing returns p4, p3 and p2.
        db.execute(
            R"sql(UPDATE products SET brand = 'Nova', category_path = 'Giyim > Elbise' WHERE id = ?)sql", p1);
        db.execute(R"sql(UPDATE products SET brand = 'Deniz', status = 'passive' WHERE id = ?)sql", p2);
        db.execute(
            R"sql(
                INSERT INTO category_mappings (marketplace_id, source_category_path, marketplace_category_id,
                is_active, created_at, updated_at) VALUES (1, 'Giyim > Elbise', '11', 1, 'x', 'x')
            )sql");
        // The Nova mapping is not approved, so p1 still counts as brand_missing; only p2 with
        // Deniz passes.
        db.execute(
            R"sql(
                INSERT INTO brand_mappings (marketplace_id, source_brand, marketplace_brand_id, is_approved,
                created_at, updated_at) VALUES (1, 'Deniz', '22', 1, 'x', 'x'), (1, 'Nova', '33', 0, 'x', 'x')
            )sql");
        // The variant is inserted while the argument is evaluated, so its row exists when the
        // UPDATE runs. S1's empty barcode puts p1 under barcode_missing.
        db.execute(R"sql(UPDATE product_variants SET barcode = '' WHERE id = ?)sql",
                   s.variant(p1, "S1", 100.0, 5));
        // No price and a stock of -1 put p1 under price_missing and stock_problem. One such
        // variant is enough, although S1 has both a price and stock.
        db.execute(R"sql(UPDATE product_variants SET barcode = 'B1' WHERE id = ?)sql",
                   s.variant(p1, "S2", std::nullopt, -1));
        db.execute(R"sql(UPDATE product_variants SET barcode = 'B2' WHERE id = ?)sql",
                   s.variant(p2, "S3", 50.0, 3));
        // S4 and S5 give p4 a stock of 2 + 2 = 4 and a price range of 80 to 90, the figures its
        // marketplace records have to be read against.
        db.execute(R"sql(UPDATE product_variants SET barcode = 'B4' WHERE id = ?)sql",
                   s.variant(p4, "S4", 80.0, 2));
        db.execute(R"sql(UPDATE product_variants SET barcode = 'B5' WHERE id = ?)sql",
                   s.variant(p4, "S5", 90.0, 2));
        s.image(p2, "https://cdn/p2.jpg");
        s.image(p3, "https://cdn/p3.jpg");
        // p3 has no variants, so a listing with price 10 and stock 4 cannot agree with it; this
        // record is what price_stock_diff finds.
        db.execute(
            R"sql(
                UPDATE product_marketplace_syncs SET marketplace_listing_status = 'ON_SALE',
                marketplace_sale_price = 10, marketplace_stock_quantity = 4 WHERE id = ?
            )sql",
            s.sync(p3, 1));
        // Unmanaged here and managed on marketplace 2: p4 therefore appears under both the managed
        // and the unmanaged filter.
        db.execute(
            R"sql(
                UPDATE product_marketplace_syncs SET is_managed = 0, marketplace_sale_price = 200 WHERE id = ?
            )sql",
            s.sync(p4, 1));
        // Price 85 lies within p4's 80 to 90 and stock 4 equals its total, so this record is no
        // price_stock_diff. The failed status puts p4 under error, the pending one under
        // price_stock_pending.
        db.execute(
            R"sql(
                UPDATE product_marketplace_syncs SET last_price_stock_status = 'pending',
                marketplace_sale_price = 85, marketplace_stock_quantity = 4 WHERE id = ?
            )sql",
            s.sync(p4, 2, "failed"));
    }

    std::vector<std::int64_t> list(const json& request) {
        return ids(ok("list_products", {{"request", request}}));
    }

    std::int64_t p1 = 0, p2 = 0, p3 = 0, p4 = 0;
};

TEST_F(ProductListTest, FilterMatrix) {
    using V = std::vector<std::int64_t>;
    const V all{p4, p3, p2, p1};
    struct Case {
        json request;
        V expected;
    };
    // Blank text means no filter. issue_filter and marketplace_status are trimmed and ignore case,
    // whereas status is case-sensitive, so " Passive " finds nothing. An unknown filter word gives
    // an empty list, not the whole one. In a query, % and _ act as wildcards, so E_ek finds Etek,
    // and Turkish letters fold, so KIRMIZI finds Kırmızı. p3 has no variants and therefore stays
    // out of the price, stock and barcode filters.
    const std::vector<Case> cases = {
        {nullptr, all},
        {json::object(), all},
        {{{"query", "   "}, {"status", "  "}}, all},
        {{{"status", "passive"}}, {p2}},
        {{{"status", " Passive "}}, {}},
        {{{"xml_source_id", 2}}, {p4, p2}},
        {{{"xml_source_id", 99}}, {}},
        {{{"query", "elbise"}}, {p1}},
        {{{"query", "nova"}}, {p3, p1}},
        {{{"query", "Kaynak B"}}, {p4, p2}},
        {{{"query", "%"}}, all},
        {{{"query", "E_ek"}}, {p4}},
        {{{"query", "1"}}, {p4, p1}},  // p4's name, p1's SKU "S1" and barcode "B1"
        {{{"query", "s3"}}, {p2}},     // a variant's SKU
        {{{"query", "b5"}}, {p4}},     // a variant's barcode
        {{{"query", "GÖMLEK"}}, {p2}},
        {{{"query", "KIRMIZI"}}, {p1}},
        {{{"query", "şort"}}, {p3}},
        {{{"issue_filter", " IMAGE_MISSING "}}, {p4, p1}},
        {{{"issue_filter", "category_missing"}}, {p4, p3, p2}},
        {{{"issue_filter", "brand_missing"}}, {p4, p3, p1}},
        {{{"issue_filter", "catalog_pending"}}, all},
        {{{"issue_filter", "price_missing"}}, {p1}},
        {{{"issue_filter", "stock_problem"}}, {p1}},
        {{{"issue_filter", "barcode_missing"}}, {p1}},
        {{{"issue_filter", "eksik"}}, {}},
        {{{"marketplace_status", "not_sent"}}, {p2, p1}},
        {{{"marketplace_status", " Published"}}, {p3}},
        {{{"marketplace_status", "price_stock_pending"}}, {p4}},
        {{{"marketplace_status", "price_stock_diff"}}, {p3}},
        {{{"marketplace_status", "managed"}}, {p4, p3}},
        {{{"marketplace_status", "unmanaged"}}, {p4}},
        {{{"marketplace_status", "error"}}, {p4}},
        {{{"marketplace_status", "yayinda"}}, {}},
        {{{"status", "active"}, {"xml_source_id", 1}, {"issue_filter", "image_missing"}}, {p1}},
        // A search beside another filter: its text tested on that filter's rows.
        {{{"query", "nova"}, {"issue_filter", "price_missing"}}, {p1}},
        {{{"query", "nova"}, {"issue_filter", "image_missing"}}, {p1}},
        {{{"query", "kaynak b"}, {"marketplace_status", "error"}}, {p4}},
        {{{"query", "b"}, {"issue_filter", "catalog_pending"}, {"marketplace_status", "managed"}}, {p4}},
    };
    for (const auto& c : cases) {
        // Goes through the command, where the test has no say in the plan; the loop below then
        // names each plan itself.
        EXPECT_EQ(list(c.request), c.expected) << c.request.dump();
        // Every way of finding the page answers the same rows in the same order: the walk and
        // each candidate set.
        const ProductListFilters filters = product_list_filters(
            c.request.is_null() ? std::nullopt
                                : std::optional(read_record<ProductListRequest>(c.request.dump())));
        // The plans share one set of filters, so a differing list can only come from how the page
        // was found.
        for (const ProductListPlan& plan : every_plan(filters)) {
            db::Connection connection = active_.acquire();
            std::vector<std::int64_t> found;
            for (const auto& row : query_product_list(connection, filters, plan)) found.push_back(row.id);
            EXPECT_EQ(found, c.expected) << c.request.dump() << " candidates " << plan.candidates;
        }
    }
}

// Rows come as p4, p3, p2, p1, and each covers another case: two marketplaces, no variants, no
// marketplace record, and a variant without a price.
TEST_F(ProductListTest, RowsCarryTheirSummaries) {
    const json rows = ok("list_products");
    ASSERT_EQ(rows.size(), 4u);
    const json& etek = rows[0];
    EXPECT_EQ(etek["supplier_name"], "Deniz Ltd");
    EXPECT_EQ(etek["xml_source_name"], "Kaynak B");
    EXPECT_EQ(etek["variant_count"], 2);
    EXPECT_EQ(etek["total_stock"], 4);
    EXPECT_EQ(etek["min_sale_price"], 80.0);
    EXPECT_EQ(etek["max_sale_price"], 90.0);
    EXPECT_EQ(etek["currency"], "TRY");
    EXPECT_EQ(etek["marketplace_sync_count"], 2);
    // One entry per marketplace record, joined by commas. The prices, quantities, currencies and
    // flags below line up with it, so the second entry of each belongs to Pazarama.
    EXPECT_EQ(etek["marketplace_codes"], "trendyol,pazarama");
    EXPECT_EQ(etek["marketplace_names"], "Trendyol,Pazarama");
    // One entry for two records: the first was seeded without a status and is left out, so this
    // list cannot be paired with the codes by position.
    EXPECT_EQ(etek["marketplace_last_statuses"], "failed");
    EXPECT_EQ(etek["marketplace_sale_prices"], "200.0,85.0");
    // A missing value becomes a dash, which keeps the 4 in second place.
    EXPECT_EQ(etek["marketplace_stock_quantities"], "-,4");
    EXPECT_EQ(etek["marketplace_currencies"], "-,-");
    EXPECT_EQ(etek["marketplace_managed_flags"], "0,1");
    const json& sort = rows[1];
    // Without variants the count and the sum fall back to 0, but there is no price or currency to
    // show, so those stay null.
    EXPECT_EQ(sort["variant_count"], 0);
    EXPECT_EQ(sort["total_stock"], 0);
    EXPECT_TRUE(sort["min_sale_price"].is_null());
    EXPECT_TRUE(sort["currency"].is_null());
    const json& gomlek = rows[2];
    EXPECT_EQ(gomlek["marketplace_sync_count"], 0);
    EXPECT_TRUE(gomlek["marketplace_codes"].is_null());
    // Pins the full set of fields: adding, dropping or renaming one fails here until the list is
    // updated.
    EXPECT_EQ(
        testing::key_names(gomlek),
        "brand cargo_company cargo_payment_type category_path currency description "
        "external_product_code group_code gtin id last_seen_at marketplace_codes marketplace_currencies "
        "marketplace_last_published_at marketplace_last_seen_at marketplace_last_statuses "
        "marketplace_listing_statuses marketplace_managed_flags marketplace_names "
        "marketplace_sale_prices marketplace_stock_quantities marketplace_sync_count "
        "matching_active_product_count matching_product_count matching_stock_total "
        "matching_unknown_stock_variants matching_variant_count max_sale_price min_sale_price name "
        "option_1_name option_2_name "
        "option_3_name origin_country product_condition shipping_time_days status supplier_name "
        "total_stock unknown_stock_variants updated_at variant_count warranty_period_months xml_source_id "
        "xml_source_name");
    const json& elbise = rows[3];
    // S2 has no price and is passed over, so the minimum is S1's 100; its stock does count, 5 +
    // (-1) = 4.
    EXPECT_EQ(elbise["min_sale_price"], 100.0);
    EXPECT_EQ(elbise["total_stock"], 4);
}

// Two databases are in play: active_ is the catalogue that SetUp filled, own is the database of
// the newly active profile. The seeds differ between them, so each answer shows which one was
// read.
TEST_F(ProductListTest, AMainCatalogProfileListsTheLinkedCatalogueWithItsOwnPublications) {
    ok("create_profile",
       {{"request", {{"name", "Bayi"}, {"catalog_scope", "main_catalog"}, {"main_catalog_profile_id", 1}}}});
    ok("activate_profile", {{"request", {{"profile_id", 2}}}});
    const db::Pool own = state_->active_pool();
    testing::ProductSeed own_seed{own};
    // The own database holds a product row of the same id with one sync record.
    const auto source = own_seed.source();
    // Four placeholders make the ids run up to p4's, so the sync record below has a product to
    // refer to.
    for (int i = 0; i < 4; ++i) own_seed.product(source, "yer tutucu");
    own_seed.sync(p4, 2, "success");

    json rows = ok("list_products");
    ASSERT_EQ(ids(rows), (std::vector<std::int64_t>{p4, p3, p2, p1}));
    EXPECT_EQ(rows[0]["name"], "Etek 100 cm");
    // The catalogue holds two records for p4; the single one counted here is the profile's own.
    EXPECT_EQ(rows[0]["marketplace_sync_count"], 1);
    EXPECT_EQ(rows[0]["marketplace_codes"], "pazarama");
    EXPECT_EQ(rows[0]["marketplace_last_statuses"], "success");
    EXPECT_EQ(rows[1]["marketplace_sync_count"], 0);  // published by the main catalogue's profile only
    EXPECT_TRUE(rows[1]["marketplace_codes"].is_null());
    // Filters still read the catalogue database's records.
    EXPECT_EQ(list({{"marketplace_status", "not_sent"}}), (std::vector<std::int64_t>{p2, p1}));
    EXPECT_EQ(list({{"marketplace_status", "price_stock_diff"}}), (std::vector<std::int64_t>{p3}));

    // The variants come from the catalogue, the primary image from the own database.
    EXPECT_EQ(ok("list_product_variants", {{"productId", p4}}).size(), 2u);
    // The catalogue holds an image for p2, so null means that it was not consulted.
    EXPECT_TRUE(ok("get_primary_product_image", {{"productId", p2}}).is_null());
}

// An uncut list carries the totals of everything it matched, which for an unfiltered request is
// the whole catalogue. That lets the two commands be checked against each other without fixed
// numbers.
TEST_F(ProductListTest, ThePoolTotalsAreTheWholeCatalogueWhateverAListShows) {
    const json whole = ok("list_products");
    const json totals = ok("count_product_pool");
    EXPECT_EQ(testing::key_names(totals),
              "active_product_count product_count stock_total unknown_stock_variant_count variant_count");
    EXPECT_EQ(totals["product_count"], whole[0]["matching_product_count"]);
    EXPECT_EQ(totals["variant_count"], whole[0]["matching_variant_count"]);
    EXPECT_EQ(totals["stock_total"], whole[0]["matching_stock_total"]);
    EXPECT_EQ(totals["active_product_count"], whole[0]["matching_active_product_count"]);
    // A variant whose stock the feed did not say is counted apart from the stock.
    EXPECT_EQ(totals["unknown_stock_variant_count"], 0);
    active_.execute(
        R"sql(UPDATE product_variants SET stock_unknown = 1 WHERE id = (SELECT MIN(id) FROM product_variants))sql");
    EXPECT_EQ(ok("count_product_pool")["unknown_stock_variant_count"], 1);
    EXPECT_EQ(
        ok("list_products", {{"request", {{"count_totals", true}}}})[0]["matching_unknown_stock_variants"],
        1);
    // Undone here because the comparisons below expect the totals taken at the start.
    active_.execute(R"sql(UPDATE product_variants SET stock_unknown = 0)sql");
    // The list is down to p4 alone, yet the pool count must not follow it.
    ASSERT_EQ(list({{"query", "Etek"}}).size(), 1u);
    EXPECT_EQ(ok("count_product_pool"), totals);

    // A profile that reads a main catalogue counts that catalogue.
    ok("create_profile",
       {{"request", {{"name", "Bayi"}, {"catalog_scope", "main_catalog"}, {"main_catalog_profile_id", 1}}}});
    ok("activate_profile", {{"request", {{"profile_id", 2}}}});
    // Nothing was seeded into the new profile's database, so equal totals must come from the
    // catalogue.
    EXPECT_EQ(ok("count_product_pool"), totals);
}

// A page holds 200 rows. SetUp's 4 products and the 205 added here make 209, so the list is cut.
TEST_F(ProductListTest, TheNewestTwoHundredComeFirst) {
    auto s = seed();
    const auto source = s.source();
    std::int64_t oldest = 0;
    for (int i = 0; i < 205; ++i) {
        // One shared date, later than the seeded ones, leaves the id to decide the order and
        // pushes p1 to p4 behind the whole batch.
        const auto id = s.product(source, "Toplu " + std::to_string(i), "2026-02-01T00:00:00+00:00");
        if (i == 0) oldest = id;
    }
    s.variant(oldest, "T0", 10.0, 7);  // beyond the cut
    json rows = ok("list_products");
    ASSERT_EQ(rows.size(), 200u);
    EXPECT_EQ(rows[0]["name"], "Toplu 204");  // equal stamps: the higher id first
    // Counting down from 204, the 200th name is 5; Toplu 4 to 0 and the January products fall off.
    EXPECT_EQ(rows[199]["name"], "Toplu 5");

    // Asked to, every row carries the totals of the whole selection, cut or not; unasked,
    // a cut list carries none (a whole one always does).
    const auto totals = [](const json& row) {
        // The expected groups below read in this order: products, variants, stock, active
        // products.
        return std::vector<std::int64_t>{row["matching_product_count"].get<std::int64_t>(),
                                         row["matching_variant_count"].get<std::int64_t>(),
                                         row["matching_stock_total"].get<std::int64_t>(),
                                         row["matching_active_product_count"].get<std::int64_t>()};
    };
    using V = std::vector<std::int64_t>;
    // These zeros mean that no totals were counted, not that nothing matched.
    EXPECT_EQ(totals(rows[0]), (V{0, 0, 0, 0}));
    rows = ok("list_products", {{"request", {{"count_totals", true}}}});
    EXPECT_EQ(rows[0]["name"], "Toplu 204");
    // Products 4 + 205 = 209; variants 5 + 1 = 6; stock 4 + 3 + 4 + 7 = 18; active 209 less the
    // passive p2 = 208. The 7 sits on a product beyond the page, so the totals cannot have been
    // added up from the rows shown.
    EXPECT_EQ(totals(rows[0]), (V{209, 6, 18, 208}));
    EXPECT_EQ(totals(rows[199]), (V{209, 6, 18, 208}));
    json toplu = ok("list_products", {{"request", {{"query", "Toplu"}, {"count_totals", true}}}});
    ASSERT_EQ(toplu.size(), 200u);
    // Only the batch matches, with T0 as its single variant and 7 in stock.
    EXPECT_EQ(totals(toplu[0]), (V{205, 1, 7, 205}));
    // A search beside a filter that both match more than a page: the newest 200 of the
    // products that pass both, whichever set the page is found from.
    {
        // The fields are positional: search text first, issue filter fifth. None of the batch has
        // an image, so the search matches 205 products and image_missing matches 207, p1 and p4
        // included.
        const ProductListFilters both =
            product_list_filters(ProductListRequest{"toplu", {}, {}, {}, "image_missing"});
        for (const ProductListPlan& plan : every_plan(both)) {
            db::Connection connection = active_.acquire();
            const auto page = query_product_list(connection, both, plan);
            // This assertion ends the test on failure, since front and back on an empty page would
            // be undefined.
            ASSERT_EQ(page.size(), 200u) << "candidates " << plan.candidates;
            EXPECT_EQ(page.front().name, "Toplu 204") << "candidates " << plan.candidates;
            EXPECT_EQ(page.back().name, "Toplu 5") << "candidates " << plan.candidates;
        }
    }
    json passive = ok("list_products", {{"request", {{"status", "passive"}}}});
    ASSERT_EQ(passive.size(), 1u);
    // p2 alone: one variant with stock 3 and no active product. The list is not cut, so the totals
    // come unasked.
    EXPECT_EQ(totals(passive[0]), (V{1, 1, 3, 0}));
    // A cut list of one status: everything but the passive product.
    json active = ok("list_products", {{"request", {{"status", "active"}, {"count_totals", true}}}});
    ASSERT_EQ(active.size(), 200u);
    // The whole selection less p2: 209 - 1 = 208 products, 6 - 1 = 5 variants, 18 - 3 = 15 in
    // stock.
    EXPECT_EQ(totals(active[0]), (V{208, 5, 15, 208}));
}

}  // namespace
}  // namespace velmora
