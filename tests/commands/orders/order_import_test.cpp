// The order import through the router on a real profile database: live accounts on
// loopback fakes, the progress events it sends, re-imports, skipped orders, failures,
// and the `import_orders` job.

#include "core/orders/order_import.hpp"

#include <gtest/gtest.h>

#include "core/event_sink.hpp"
#include "fakes/fake_marketplace.hpp"
#include "fakes/generic_fake.hpp"
#include "fakes/trendyol_fake.hpp"
#include "platform/clock.hpp"
#include "support/product_seed.hpp"
#include "support/recording_events.hpp"
#include "support/router_fixture.hpp"

namespace velmora {
namespace {

using nlohmann::json;
using testing::FakeAnswer;
using testing::FakeMarketplace;

// These are ids of rows that must already be in the marketplaces table: no test here inserts a
// marketplace. The names the tests expect back, such as "Opencart" and "WooCommerce", are found
// through these ids, so a different seed order breaks messages and counts alike.
constexpr std::int64_t kTrendyol = 1;
constexpr std::int64_t kOpencart = 3;
constexpr std::int64_t kWooCommerce = 4;

// The line total is derived from price and quantity, and the orders built here carry no total of
// their own. The gross totals expected below are therefore sums of these values: a line of 50 and
// a line of 25 times 2 make an order of 100.
json line(const std::string& name, double price, int quantity = 1) {
    return {{"productName", name}, {"quantity", quantity}, {"price", price}, {"lineTotal", price * quantity}};
}

// `lines` has to arrive as a JSON array. Two or more lines in braces become one, but a single line
// in braces may be taken as the object itself, which is why callers wrap it in json::array.
// Status, date and currency are left out on purpose for the import to fill; a test that needs one
// sets it on the returned object.
json generic_order(const std::string& id, json lines, const std::string& buyer = "Ayşe") {
    return {{"id", id}, {"buyerName", buyer}, {"shippingAddress", "Kadıköy"}, {"items", std::move(lines)}};
}

// Each test plays both sides: it scripts what a loopback marketplace answers, adds account rows
// straight into the profile database, runs the import as a router command, then checks the answer,
// the recorded events, the requests the fake received and the rows left behind. The helpers below
// keep those four views short enough to compare in one test.
class OrderImportTest : public testing::RouterFixture {
protected:
    void SetUp() override {
        RouterFixture::SetUp();
        // The router is built from the state the base SetUp prepares, so it can't be made in a
        // constructor or before that call; the optional holds its place until then. It reports
        // into `events_`, which is how the tests see progress.
        router_.emplace(CommandServices{*state_, events_, pool_, [] {}});
        active_ = state_->active_pool();
    }

    // A refused command fails the test without stopping it and yields a null JSON, so the checks
    // that follow fail by comparison as well. Arguments may be given flat or nested under
    // "request"; both shapes reach the command unchanged.
    json import(const json& args = json::object()) {
        CommandAnswer answer =
            call(*router_, "import_marketplace_orders", CommandPayload::json(args.dump())).answer;
        EXPECT_TRUE(answer.ok) << answer.text;
        return answer.ok ? json::parse(answer.text) : json();
    }
    // The mirror of `import`: here success is the failure. It returns the refusal text so a test
    // can check which argument was named.
    std::string import_error(const json& args = json::object()) {
        CommandAnswer answer =
            call(*router_, "import_marketplace_orders", CommandPayload::json(args.dump())).answer;
        EXPECT_FALSE(answer.ok) << answer.text;
        return answer.text;
    }

    // An account row whose credentials JSON is kept in the row (no credential store).
    std::int64_t account(std::int64_t marketplace_id, const std::string& name, const json& settings,
                         std::optional<std::string> credentials = R"({"api_key":"K","api_secret":"S"})",
                         int active = 1) {
        active_.execute(R"sql(
            INSERT INTO marketplace_accounts (marketplace_id, name, credentials_encrypted, settings, is_active,
                created_at, updated_at)
            VALUES (?, ?, ?, ?, ?, '2026-01-01T00:00:00+00:00', '2026-01-01T00:00:00+00:00')
        )sql",
                        marketplace_id, name, credentials, settings.dump(), active);
        // The highest id is the row just inserted, because the tests add accounts one at a time
        // and delete none.
        return active_.query_int64(R"sql(SELECT MAX(id) FROM marketplace_accounts)sql");
    }
    // The base address is read from the fake at this moment, so each test starts its fake before
    // it builds the settings.
    json live_generic(const FakeMarketplace& fake) const {
        return {{"order_mode", "live"}, {"base_url", fake.base()}, {"auth_type", "basic"}};
    }
    // The supplier id becomes part of the order path, so it must equal the "77" given to the
    // Trendyol scripts and to the hand-written route /integration/order/sellers/77/orders. With
    // another number the fake would have no scripted answer for the request.
    json live_trendyol(const FakeMarketplace& fake) const {
        return {
            {"order_mode", "live"}, {"base_url", fake.base()}, {"supplier_id", "77"}, {"auth_type", "basic"}};
    }

    // Runs any other command that has to succeed. The command name goes into the failure text
    // because one test may call several in a row.
    json ok(std::string_view command, const json& args) {
        CommandAnswer answer = call(*router_, command, CommandPayload::json(args.dump())).answer;
        EXPECT_TRUE(answer.ok) << command << ": " << answer.text;
        return answer.ok ? json::parse(answer.text) : json();
    }
    // Looks an order up by the marketplace's key alone, without the marketplace. The key must be
    // unique in the test that uses it: the same key on two marketplaces is two rows, as with
    // "1000" further down.
    std::int64_t order_id(const std::string& key) {
        return active_.query_int64("SELECT id FROM marketplace_orders WHERE marketplace_order_id = '" + key +
                                   "'");
    }

    // The default condition "1" is true for each row, so a call without one counts the whole
    // table.
    std::int64_t count(const std::string& table, const std::string& where = "1") {
        return active_.query_int64("SELECT COUNT(*) FROM " + table + " WHERE " + where);
    }
    // Gives the first column of the first row, or an empty string when there is no row. The
    // connection is declared before the statement so that the statement is destroyed first, while
    // its connection still exists.
    std::string text(const std::string& sql) {
        auto connection = active_.acquire();
        auto stmt = connection.prepare(sql);
        return stmt.step() ? stmt.column_text(0) : std::string();
    }
    // Folds each progress event into one short string, such as "process 1/3", so a whole run can
    // be compared as a list. Order and number of events are then checked together; message and
    // percent are left out and looked at separately.
    std::vector<std::string> phases() const {
        std::vector<std::string> out;
        for (const auto& p : events_.payloads(kMarketplaceOrdersImportProgress))
            out.push_back(p.at("phase").get<std::string>() + " " +
                          std::to_string(p.at("current").get<int>()) + "/" +
                          std::to_string(p.at("total").get<int>()));
        return out;
    }

    // Declared before the router, which sends into it: members are destroyed in reverse order, so
    // the sink outlives the router.
    testing::RecordingEventSink events_;
    std::optional<CommandRouter> router_;
    db::Pool active_;
};

TEST_F(OrderImportTest, NoActiveAccountSendsStartAndComplete) {
    FakeMarketplace fake;
    fake.start();
    // There are two separate ways for an account to be out of the import: its own flag is 0, as
    // here, or its flag is 1 but its marketplace is switched off, as in the next one. Both must be
    // passed over, and the fake's request count of 0 shows that neither was contacted.
    account(kOpencart, "Kapalı hesap", live_generic(fake), std::nullopt, 0);
    active_.execute(R"sql(UPDATE marketplaces SET is_active = 0 WHERE id = ?)sql", kWooCommerce);
    account(kWooCommerce, "Kapalı pazaryeri", live_generic(fake));

    json result = import();
    // The answer is compared whole, not field by field, so a field added, dropped or renamed shows
    // up here. The lists are present even when empty.
    EXPECT_EQ(
        result,
        json::parse(R"({"marketplace_count":0,"order_count":0,"item_count":0,"message":)"
                    R"("Sipariş importu için aktif pazaryeri hesabı yok.","skipped_order_count":0,)"
                    R"("skipped_orders":[],"failed_accounts":[],"demo_accounts":[],"unfinished_accounts":[],)"
                    R"("held_accounts":[]})"));
    EXPECT_EQ(fake.count(), 0u);
    // With no account to read, the total stays at 1 instead of 0. The start event can then say 0
    // percent and the complete event 1 of 1, 100 percent, and the progress still runs to its end.
    const auto sent = events_.payloads(kMarketplaceOrdersImportProgress);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0],
              json::parse(
                  R"({"phase":"start","message":"Aktif pazaryeri hesapları aranıyor. Hesap )"
                  R"(başına en fazla 500 sipariş kontrol edilecek.","current":0,"total":1,"percent":0.0})"));
    EXPECT_EQ(sent[1],
              json::parse(R"({"phase":"complete","message":"0 sipariş ve 0 kalem aktif )"
                          R"(pazaryerlerinden içeri alındı.","current":1,"total":1,"percent":100.0})"));
}

TEST_F(OrderImportTest, AnAccountTheMarketplaceHoldsWaitsWithItsEndAsAField) {
    FakeMarketplace fake;
    testing::script_generic_order_pages(fake, {.pages = 1, .per_page = 1, .prefix = "H"});
    fake.start();
    const std::int64_t held = account(kOpencart, "Site", live_generic(fake));
    account(kWooCommerce, "Mağaza", live_generic(fake));
    // No clock source is installed in this test, so the hold is set 20 minutes ahead of the
    // running time, which leaves it in force for both imports. The stamp is made with the same
    // formatter the expected JSON reuses, and must come back character for character.
    const std::string until = clock::format_rfc3339(clock::now() + std::chrono::minutes(20));
    active_.execute(R"sql(UPDATE marketplace_accounts SET requests_held_until = ? WHERE id = ?)sql", until,
                    held);

    json result = import();
    // A wait, not a failure: the other account is read, and the held one names when it may be.
    EXPECT_EQ(result["failed_accounts"], json::array());
    EXPECT_EQ(result["held_accounts"],
              json::parse(R"([{"marketplace_name":"Opencart","account_name":"Site","held_until":")" + until +
                          R"("}])"));
    const std::string message = result["message"];
    // Only the first ten characters, the date, are searched for below. That also catches a stamp
    // that was reformatted after the date part.
    EXPECT_TRUE(message.ends_with(" Pazaryerinin isteğiyle bekletilen 1 hesap: Opencart - Site.")) << message;
    // The time travels as the field; no text carries the raw stamp.
    EXPECT_EQ(message.find(until.substr(0, 10)), std::string::npos) << message;
    for (const auto& event : events_.payloads(kMarketplaceOrdersImportProgress))
        EXPECT_EQ(event.at("message").get<std::string>().find(until.substr(0, 10)), std::string::npos);

    // Every account held: the import waits, it does not fail.
    active_.execute(R"sql(UPDATE marketplace_accounts SET requests_held_until = ?)sql", until);
    // The second account's order was stored by the first import and is still in the database. The
    // count is 0 because it covers what this run took in, not what the table holds.
    result = import();
    EXPECT_EQ(result["held_accounts"].size(), 2u);
    EXPECT_EQ(result["order_count"], 0);
    EXPECT_EQ(result["failed_accounts"], json::array());
}

// 2026-03-10T12:00:00Z, and the same time a day later.
constexpr std::int64_t kNowMs = 1'773'144'000'000;
clock::TimePoint at_ms(std::int64_t ms) { return clock::TimePoint(std::chrono::milliseconds(ms)); }

TEST_F(OrderImportTest, TwoAccountsWithProgressASkippedOrderAndAReimportWithoutCopies) {
    // The clock source captures this variable by reference. Assigning to it later moves the time
    // for the second import without installing another source.
    clock::TimePoint now = at_ms(kNowMs);
    clock::ScopedSource fixed([&now] { return now; });
    FakeMarketplace shop;
    // Three cases in one listing: an order with two lines, an order with none, which has to be
    // skipped, and an order whose key "1000" is also one the Trendyol script hands out. The last
    // shows that keys are kept apart by marketplace.
    testing::script_generic_orders(
        shop, {generic_order("O-1", {line("Kupa", 50), line("Tabak", 25, 2)}),
               generic_order("O-2", json::array()), generic_order("1000", json::array({line("Çatal", 10)}))});
    shop.start();
    FakeMarketplace trendyol;
    testing::script_trendyol_orders(trendyol, "77", 3);
    trendyol.start();
    account(kTrendyol, "TY Mağaza", live_trendyol(trendyol));
    account(kOpencart, "Site", live_generic(shop));

    // The status has spaces around it on purpose. It must be trimmed and then read as "no filter",
    // which is why the Trendyol request is expected to carry an empty status below.
    json result = import({{"request", {{"limit", 20}, {"days_back", 3}, {"status", " all "}}}});
    EXPECT_EQ(result["marketplace_count"], 2);
    // Five orders are two from Opencart, as O-2 is skipped, and three from Trendyol. The six lines
    // are 2 for O-1, 1 for "1000" and 1 for each Trendyol order.
    EXPECT_EQ(result["order_count"], 5);
    EXPECT_EQ(result["item_count"], 6);
    EXPECT_EQ(
        result["message"],
        "2 aktif pazaryeri hesabından 5 sipariş ve 6 kalem içeri alındı. Okunamayan, kalemsiz veya id'siz 1 "
        "sipariş atlandı: Opencart O-2.");
    EXPECT_EQ(result["skipped_order_count"], 1);
    EXPECT_EQ(
        result["skipped_orders"],
        json::parse(R"([{"marketplace_name":"Opencart","account_name":"Site","marketplace_order_id":"O-2",)"
                    R"("reason":"Sipariş kalemsiz içeri alınamaz: O-2"}])"));

    // Opencart before Trendyol (by marketplace name); every account's process events end at
    // 100, and with the clock held only each account's first and last go out.
    EXPECT_EQ(phases(),
              (std::vector<std::string>{"start 0/1", "fetch 0/2", "process 1/3", "process 3/3", "fetch 1/2",
                                        "process 1/3", "process 3/3", "complete 5/5"}));
    const auto sent = events_.payloads(kMarketplaceOrdersImportProgress);
    EXPECT_EQ(sent[0]["message"],
              "Aktif pazaryeri hesapları aranıyor. Hesap başına en fazla 20 sipariş kontrol edilecek.");
    // A fetch event counts the accounts already finished, while its text names the one being
    // started. For the second of two accounts that gives current 1 of 2 and 50 percent next to the
    // words "2 / 2".
    EXPECT_EQ(sent[4]["message"], "2 / 2 hesap kontrol ediliyor: Trendyol - TY Mağaza.");
    EXPECT_EQ(sent[4]["percent"], 50.0);
    EXPECT_EQ(sent[3]["message"], "Opencart hesabı işleniyor. 3 / 3 sipariş kontrol edildi.");
    EXPECT_EQ(sent[7]["message"], "5 sipariş ve 6 kalem aktif pazaryerlerinden içeri alındı.");

    // The window reached the marketplace: the limit as page size, three days back to now.
    const auto asked = trendyol.last();
    EXPECT_EQ(asked.param("size"), "20");
    EXPECT_EQ(asked.param("endDate"), std::to_string(kNowMs));
    // Three days are 259,200,000 ms, so the window opens at 1,772,884,800,000. The exact
    // comparison is possible only because the clock is held still between the start of the import
    // and the request.
    EXPECT_EQ(asked.param("startDate"), std::to_string(kNowMs - 3 * 86'400'000LL));
    EXPECT_EQ(asked.param("status"), "");

    // Rows as received: the same key on two marketplaces is two orders, lines unlinked.
    EXPECT_EQ(count("marketplace_orders", "marketplace_order_id = '1000'"), 2);
    EXPECT_EQ(count("marketplace_orders", "invoice_status = 'pending' AND created_at = updated_at"), 5);
    // The total of 100 is 50 plus 25 times 2. The scripted order names neither currency nor
    // status, so 'TRY' and 'created' are the values the import fills in.
    EXPECT_EQ(count("marketplace_orders",
                    "marketplace_order_id = 'O-1' AND marketplace_code = 'opencart' AND buyer_name = 'Ayşe' "
                    "AND gross_total = 100 AND currency = 'TRY' AND status = 'created'"),
              1);
    EXPECT_EQ(count("marketplace_order_items", "product_id IS NOT NULL OR variant_id IS NOT NULL"), 0);
    EXPECT_EQ(count("marketplace_orders", "marketplace_order_id = 'O-2'"), 0);

    // Again a day later: O-1 now has one line and its invoice step has moved on.
    const std::int64_t o1 =
        active_.query_int64(R"sql(SELECT id FROM marketplace_orders WHERE marketplace_order_id = 'O-1')sql");
    const std::string created =
        text("SELECT created_at FROM marketplace_orders WHERE marketplace_order_id = 'O-1'");
    // The highest line id before the second import. A line with a greater id afterwards shows that
    // the order's lines were deleted and written anew, not edited in place.
    const std::int64_t last_line =
        active_.query_int64(R"sql(SELECT MAX(id) FROM marketplace_order_items)sql");
    // Moves the invoice step by hand, as if a draft had been made. The second import must take the
    // new buyer and total from the marketplace but leave this step alone, since the marketplace
    // knows nothing of it.
    active_.execute(R"sql(UPDATE marketplace_orders SET invoice_status = 'draft_created' WHERE id = ?)sql",
                    o1);
    // The new listing leaves out "1000" and O-2. An order the marketplace no longer lists is not
    // removed, so the table below still holds five orders although this import takes in only four.
    testing::script_generic_orders(
        shop, json::array({generic_order("O-1", json::array({line("Kupa XL", 70)}), "Ayşe Yılmaz")}));
    now = at_ms(kNowMs + 86'400'000);
    events_.clear();

    result = import();
    EXPECT_EQ(result["order_count"], 4);
    EXPECT_EQ(result["skipped_order_count"], 0);
    EXPECT_EQ(result["message"], "2 aktif pazaryeri hesabından 4 sipariş ve 4 kalem içeri alındı.");
    EXPECT_EQ(count("marketplace_orders"), 5);
    // Six lines before, minus the two old lines of O-1, plus its one new line, make five. A
    // reimport that added lines without clearing the old ones would give more.
    EXPECT_EQ(count("marketplace_order_items"), 5);
    EXPECT_EQ(count("marketplace_orders", "id = " + std::to_string(o1) +
                                              " AND invoice_status = 'draft_created' AND buyer_name = 'Ayşe "
                                              "Yılmaz' AND gross_total = 70 AND created_at = '" +
                                              created + "' AND updated_at = '2026-03-11T12:00:00+00:00'"),
              1);
    EXPECT_EQ(count("marketplace_order_items", "order_id = " + std::to_string(o1) +
                                                   " AND product_name = 'Kupa XL' AND id > " +
                                                   std::to_string(last_line)),
              1);
    EXPECT_EQ(count("marketplace_order_items", "order_id = " + std::to_string(o1)), 1);
}

TEST_F(OrderImportTest, ATrendyolAccountWithSettingsReadsItsOrdersLiveWhateverItsOrderMode) {
    FakeMarketplace trendyol;
    testing::script_trendyol_order_pages(trendyol, "77", {.total = 2});
    trendyol.start();
    // As the accounts view saves a verified Trendyol account: orders left at "stub".
    json settings = live_trendyol(trendyol);
    // The stub mode has to be overridden for a Trendyol account that has its settings. If it were
    // honoured, the import would produce demo orders, and the check on their key prefix and buyer
    // name below would find them.
    settings["order_mode"] = "stub";
    account(kTrendyol, "TY Mağaza", settings);

    json result = import();
    EXPECT_EQ(result["order_count"], 2);
    EXPECT_EQ(trendyol.count(), 1u);
    EXPECT_EQ(
        count("marketplace_orders", "marketplace_order_id LIKE 'TY-LOCAL%' OR buyer_name = 'Demo Alici'"), 0);
    // The marketplace's epoch milliseconds are stored in the schema's one time form.
    EXPECT_EQ(text("SELECT group_concat(ordered_at, ',') FROM (SELECT ordered_at FROM marketplace_orders "
                   "ORDER BY id)"),
              "2026-12-16T05:24:16.766+00:00,2026-12-16T05:23:16.766+00:00");
}

TEST_F(OrderImportTest, AnOrderListedOnTwoPagesIsStoredAndCountedOnceWithFewEvents) {
    clock::ScopedSource fixed([] { return at_ms(kNowMs); });
    FakeMarketplace trendyol;
    // Pages of 200: the second starts with the last package of the first.
    testing::script_trendyol_order_pages(trendyol, "77", {.total = 250, .repeat_across_pages = true});
    trendyol.start();
    account(kTrendyol, "TY", live_trendyol(trendyol));

    // The limit of 400 lies above the 251 orders that are listed, so the read ends at the last
    // page and not at the limit. It also needs two pages of 200: the first full, the second with
    // the repeated package and 50 new ones.
    json result = import({{"limit", 400}});
    EXPECT_EQ(trendyol.count(), 2u);
    EXPECT_EQ(result["order_count"], 250);
    EXPECT_EQ(result["item_count"], 250);
    EXPECT_EQ(count("marketplace_orders"), 250);
    EXPECT_EQ(result["message"],
              "1 aktif pazaryeri hesabından 250 sipariş ve 250 kalem içeri alındı. Sayfalarda tekrar gelen 1 "
              "sipariş bir kez kaydedildi.");
    // 251 orders read, one event for each only when the clock moves: here the first and the last.
    EXPECT_EQ(phases(), (std::vector<std::string>{"start 0/1", "fetch 0/1", "process 1/251",
                                                  "process 251/251", "complete 250/250"}));
}

TEST_F(OrderImportTest, EveryPageIsReadToTheLastOneAndALimitThatStopsTheReadIsNamed) {
    FakeMarketplace numbered;
    // Sixty pages of two orders hold 120 per account. A limit of 100 is then reached exactly at
    // the end of page 50, with orders still waiting, so the read must be reported as unfinished
    // although no page was cut short.
    testing::script_generic_order_pages(numbered, {.pages = 60, .per_page = 2, .prefix = "N"});
    numbered.start();
    FakeMarketplace linked;
    testing::script_generic_order_pages(linked,
                                        {.pages = 60, .per_page = 2, .next_link = true, .prefix = "L"});
    linked.start();
    account(kOpencart, "Site", live_generic(numbered));
    account(kWooCommerce, "Mağaza", live_generic(linked));

    // A limit of 100 per account stops both reads at their 50th page, and says so.
    json result = import({{"limit", 100}});
    EXPECT_EQ(result["order_count"], 200);
    EXPECT_EQ(numbered.count(), 50u);
    EXPECT_EQ(linked.count(), 50u);
    const std::string limited =
        "hesap başına 100 sipariş sınırına ulaşıldı; 100 sipariş okundu, pazaryerinde okunmayı bekleyen "
        "siparişler var (sınırı artırıp yeniden içe aktarın)";
    EXPECT_EQ(result["unfinished_accounts"],
              json::parse(R"([{"marketplace_name":"Opencart","account_name":"Site","reason":")" + limited +
                          R"("},{"marketplace_name":"WooCommerce","account_name":"Mağaza","reason":")" +
                          limited + R"("}])"));
    EXPECT_EQ(result["message"],
              "2 aktif pazaryeri hesabından 200 sipariş ve 200 kalem içeri alındı. Okuması "
              "yarıda kalan 2 hesap: Opencart - Site: " +
                  limited + "; WooCommerce - Mağaza: " + limited + ".");
    // Collects each progress message that speaks of the limit. The exact list proves that an
    // account's stop is announced once, under its own name, and in the order the accounts are
    // read.
    std::vector<std::string> said;
    for (const json& event : events_.payloads(kMarketplaceOrdersImportProgress))
        if (event["message"].get<std::string>().find("sınırına ulaşıldı") != std::string::npos)
            said.push_back(event["message"]);
    EXPECT_EQ(said, (std::vector<std::string>{"Opencart - Site: " + limited + ".",
                                              "WooCommerce - Mağaza: " + limited + "."}));

    // The import's own limit: every one of the 60 pages, to the marketplace's last.
    result = import();
    EXPECT_EQ(result["order_count"], 240);
    EXPECT_EQ(result["unfinished_accounts"], json::array());
    EXPECT_EQ(result["message"], "2 aktif pazaryeri hesabından 240 sipariş ve 240 kalem içeri alındı.");
    // The fake counts requests over its whole life: 50 from the limited import and 60 from this
    // one.
    EXPECT_EQ(numbered.count(), 110u);
    EXPECT_EQ(linked.count(), 110u);
    // The 200 orders of the first import are met again here and updated, so the table holds 240
    // rows and not 440.
    EXPECT_EQ(count("marketplace_orders"), 240);
    EXPECT_EQ(count("marketplace_orders", "marketplace_order_id IN ('N-60-2', 'L-60-2')"), 2);
}

TEST_F(OrderImportTest, OrdersPagedByCursorOrOffsetAreReadToTheEndAndAStopIsNamed) {
    FakeMarketplace cursor;
    testing::script_generic_order_pages(cursor,
                                        {.pages = 8, .per_page = 10, .opaque_cursor = true, .prefix = "C"});
    cursor.start();
    FakeMarketplace offset;
    testing::script_generic_order_pages(offset, {.pages = 8, .per_page = 10, .offsets = true, .prefix = "O"});
    offset.start();
    account(kOpencart, "Site", live_generic(cursor));
    account(kWooCommerce, "Mağaza", live_generic(offset));
    json result = import();
    // Two accounts with eight pages of ten orders each make 160. Eight requests per fake show that
    // the end was recognised without asking for a ninth page.
    EXPECT_EQ(result["order_count"], 160);
    EXPECT_EQ(result["unfinished_accounts"], json::array());
    EXPECT_EQ(cursor.count(), 8u);
    EXPECT_EQ(offset.count(), 8u);
    EXPECT_EQ(count("marketplace_orders", "marketplace_order_id IN ('C-8-10', 'O-8-10')"), 2);

    // A cursor given again, and a total that grows while the read goes, stop the read and say so.
    FakeMarketplace repeating;
    testing::script_generic_order_pages(
        repeating, {.pages = 8, .per_page = 10, .opaque_cursor = true, .repeat_cursor = true, .prefix = "R"});
    repeating.start();
    FakeMarketplace growing;
    testing::script_generic_order_pages(
        growing, {.pages = 8, .per_page = 10, .offsets = true, .growing_total = true, .prefix = "G"});
    growing.start();
    // Switches off the two accounts read above, so that only the pair added next takes part. Their
    // marketplaces sort as Opencart, then WooCommerce, which fixes the positions 0 and 1 used
    // below.
    active_.execute("UPDATE marketplace_accounts SET is_active = 0");
    account(kOpencart, "Tekrar", live_generic(repeating));
    account(kWooCommerce, "Büyüyen", live_generic(growing));
    result = import();
    // This check stops the test, because the lines after it read both entries by position.
    ASSERT_EQ(result["unfinished_accounts"].size(), 2u) << result.dump();
    // Both reads stop after the second page, with twenty orders in hand. The reason names what was
    // seen: the cursor that came back again, or the total that went from 80 to 81. Going on could
    // loop for ever in the first case and miss or repeat orders in the second.
    EXPECT_EQ(result["unfinished_accounts"][0]["reason"],
              "okuma durduruldu: pazaryeri aynı sayfa imlecini yeniden verdi (c0ffee-2); 20 sipariş okundu, "
              "kalanlar bir sonraki içe aktarmada okunacak");
    EXPECT_EQ(
        result["unfinished_accounts"][1]["reason"],
        "okuma durduruldu: sipariş toplamı okuma sırasında arttı (80 → 81); 20 sipariş okundu, kalanlar "
        "bir sonraki içe aktarmada okunacak");
}

TEST_F(OrderImportTest, APageThatFailsKeepsThePagesBeforeItAndTheNextImportReadsTheRest) {
    // The clock moves a second per reading: a Retry-After wait passes without sleeping.
    std::int64_t ms = kNowMs;
    // Each reading moves the clock first and then returns it, so code that waits by looking at the
    // clock gets through a two-second wait in a few readings. The variable is captured by
    // reference because the test also jumps it forward by an hour later on.
    clock::ScopedSource moving([&ms] { return at_ms(ms += 1000); });
    FakeMarketplace healthy;
    testing::script_generic_order_pages(healthy, {.pages = 5, .prefix = "H"});
    healthy.start();
    FakeMarketplace failing;
    testing::script_generic_order_pages(
        failing, {.pages = 5, .prefix = "F", .failing_page = 3, .retry_after = std::string("2")});
    failing.start();
    account(kOpencart, "Site", live_generic(healthy));
    account(kWooCommerce, "Mağaza", live_generic(failing));

    json result = import();
    EXPECT_EQ(result["order_count"], 14);
    // An account that gave some of its pages is unfinished, not failed. Its four orders count with
    // the ten of the healthy account, which makes 14.
    EXPECT_EQ(result["failed_accounts"], json::array());
    EXPECT_EQ(count("marketplace_orders", "marketplace_order_id LIKE 'H-%'"), 10);
    EXPECT_EQ(count("marketplace_orders", "marketplace_order_id LIKE 'F-%'"), 4);
    // Page 3 asked again once, after the wait its Retry-After asked for.
    std::vector<std::string> pages;
    // The first request carries no page number, hence the empty string. Page 3 appears twice, and
    // after its second failure no later page is asked for.
    for (const auto& request : failing.requests()) pages.push_back(request.param("page"));
    EXPECT_EQ(pages, (std::vector<std::string>{"", "2", "3", "3"}));
    const std::string reason =
        "3. sayfa okunamadı (Pazaryeri isteği karşılanmadı: pazaryeri şu an cevap veremiyor (HTTP 503). "
        "Birkaç dakika sonra yeniden deneyin.); önceki sayfalardan 4 sipariş okundu, kalanlar bir "
        "sonraki içe aktarmada okunacak";
    ASSERT_EQ(result["unfinished_accounts"].size(), 1u);
    EXPECT_EQ(result["unfinished_accounts"][0]["marketplace_name"], "WooCommerce");
    EXPECT_EQ(result["unfinished_accounts"][0]["account_name"], "Mağaza");
    EXPECT_EQ(result["unfinished_accounts"][0]["reason"], reason);
    EXPECT_EQ(result["message"],
              "2 aktif pazaryeri hesabından 14 sipariş ve 14 kalem içeri alındı. Okuması "
              "yarıda kalan 1 hesap: WooCommerce - Mağaza: " +
                  reason + ".");

    // A wait longer than the read takes is not waited: the page is asked once.
    testing::script_generic_order_pages(
        failing, {.pages = 5, .prefix = "F", .failing_page = 3, .retry_after = std::string("3600")});
    // Scripting the fake again does not reset its request count, so the number so far is taken
    // off. The three requests that remain are pages 1, 2 and 3.
    const std::size_t asked = failing.count();
    import();
    EXPECT_EQ(failing.count() - asked, 3u);

    // Once the marketplace answers again and the wait it asked for has passed, the next
    // import reads the rest.
    testing::script_generic_order_pages(failing, {.pages = 5, .prefix = "F"});
    ms += 3'600'000;
    // Twenty orders are counted because the import reads from the first page again, not from where
    // it stopped. The row count of 20 below shows that the orders read earlier were updated, not
    // copied.
    result = import();
    EXPECT_EQ(result["order_count"], 20);
    EXPECT_EQ(result["unfinished_accounts"], json::array());
    EXPECT_EQ(count("marketplace_orders"), 20);
}

TEST_F(OrderImportTest, TheLastProcessEventOfEveryAccountGoesOutWhileTheOthersAreThrottled) {
    // The clock moves 10 ms per reading (an order reads it at least twice): some events in
    // between go out, never one per order.
    std::int64_t ms = kNowMs;
    clock::ScopedSource moving([&ms] { return at_ms(ms += 10); });
    FakeMarketplace trendyol;
    testing::script_trendyol_order_pages(trendyol, "77", {.total = 120});
    trendyol.start();
    account(kTrendyol, "TY", live_trendyol(trendyol));
    import({{ "limit", 120 }});
    const std::vector<std::string> sent = phases();
    // Stops the test when too few events were sent, since the checks below index into the list.
    // Five is also more than the bare minimum of start, fetch, first and last process, and
    // complete, so at least one event in between went out.
    ASSERT_GT(sent.size(), 5u);
    // Without throttling there would be 123 events: start, fetch, one for each of the 120 orders,
    // and complete. The upper bound is loose, because the number of clock readings per order is
    // not fixed.
    EXPECT_LT(sent.size(), 40u);
    EXPECT_EQ(sent[2], "process 1/120");
    EXPECT_EQ(sent[sent.size() - 2], "process 120/120");
    EXPECT_EQ(sent.back(), "complete 120/120");
}

TEST_F(OrderImportTest, AReimportKeepsTheFiguresAnIssuedInvoiceWasMadeFromAndNamesTheChange) {
    FakeMarketplace shop;
    testing::script_generic_orders(shop,
                                   json::array({generic_order("O-1", json::array({line("Kupa", 100)}))}));
    shop.start();
    account(kOpencart, "Site", live_generic(shop));
    import();
    const std::int64_t order = order_id("O-1");
    // The invoice is drafted and issued through the real commands, so the order gets its 'issued'
    // step the same way it does in use. From that point its figures have to stay as they were
    // invoiced.
    const std::int64_t invoice = ok("create_invoice_draft_for_order", {{"orderId", order}})["invoice_id"];
    ok("issue_invoice", {{"invoiceId", invoice}});
    const std::int64_t line_id = active_.query_int64(
        "SELECT id FROM marketplace_order_items WHERE order_id = " + std::to_string(order));

    // The marketplace now reports another buyer, total and lines.
    json changed = generic_order("O-1", json::array({line("Kupa", 999, 7), line("Tabak", 0.01)}), "Mehmet");
    changed["status"] = "Delivered";
    testing::script_generic_orders(shop, json::array({changed}));
    json result = import();
    // An order that is held at its invoiced figures is not counted as taken in; the message
    // mentions it in a sentence of its own.
    EXPECT_EQ(result["order_count"], 0);
    EXPECT_EQ(
        result["message"],
        "1 aktif pazaryeri hesabından 0 sipariş ve 0 kalem içeri alındı. Fatura kesildikten sonra değişen 1 "
        "sipariş fatura kesildiği haliyle korundu: Opencart O-1.");
    // The delivery status is the one thing that still follows the marketplace. Buyer, total and
    // invoice step stay as invoiced.
    EXPECT_EQ(text("SELECT buyer_name || ' ' || gross_total || ' ' || status || ' ' || invoice_status FROM "
                   "marketplace_orders WHERE id = " +
                   std::to_string(order)),
              "Ayşe 100.0 Delivered issued");
    // An unchanged highest id means that no line was written, not even a fresh copy of the old
    // one.
    EXPECT_EQ(active_.query_int64("SELECT MAX(id) FROM marketplace_order_items"), line_id);
    const json detail = ok("marketplace_order_detail", {{"orderId", order}});
    EXPECT_EQ(detail["gross_total"], 100.0);
    EXPECT_EQ(detail["items"].size(), 1u);
    EXPECT_EQ(detail["invoice_change_message"],
              "Fatura kesildikten sonra sipariş değişti: tutar 100.00 → 6993.01, alıcı adı, kalemler (1 → 2 "
              "kalem). Sipariş fatura kesildiği haliyle korundu; değişiklik uygulanmadı.");

    // Once the marketplace agrees with the invoice again, nothing is reported.
    testing::script_generic_orders(shop,
                                   json::array({generic_order("O-1", json::array({line("Kupa", 100)}))}));
    // The order counts as taken in again, and the stored change message goes back to null. The
    // message describes the present difference and is not a lasting record.
    EXPECT_EQ(import()["order_count"], 1);
    EXPECT_EQ(ok("marketplace_order_detail", {{"orderId", order}})["invoice_change_message"], nullptr);
}

TEST_F(OrderImportTest, LinesAreLinkedToThePoolVariantTheirBarcodeOrSkuNames) {
    const testing::ProductSeed seed{active_};
    const std::int64_t product = seed.product(seed.source(), "Kupa");
    // Adds a variant under the one product and returns its id. The two times are filler, as
    // nothing in this test reads them.
    const auto variant = [&](const std::string& sku, const std::string& barcode) {
        return active_.query_int64(R"sql(
            INSERT INTO product_variants (product_id, sku, barcode, created_at, updated_at)
            VALUES (?, ?, ?, 't', 't') RETURNING id
        )sql",
                                   product, sku, barcode);
    };
    const std::int64_t by_barcode = variant("KUPA-1", "8690001");
    const std::int64_t by_sku = variant("KUPA-2", "8690002");
    // Two variants with the same SKU but different barcodes. The SKU alone can't tell which one
    // was sold, so a line naming it must stay without a link instead of taking the first match.
    variant("TWIN", "8690003");
    variant("TWIN", "8690004");
    FakeMarketplace shop;
    // Takes the line by value, so it returns a changed copy and leaves its argument alone.
    const auto coded = [](json l, const char* key, const char* value) {
        l[key] = value;
        return l;
    };
    // One line for each outcome: a barcode with spaces around it, which is trimmed for the match
    // only; a SKU that one variant has; a SKU that two share; and a barcode that no variant has.
    // The first two are linked, which gives the matched count of 2 at the end.
    testing::script_generic_orders(
        shop, json::array({generic_order("O-1", json::array({coded(line("A", 10), "barcode", " 8690001 "),
                                                             coded(line("B", 10), "sku", "KUPA-2"),
                                                             coded(line("C", 10), "sku", "TWIN"),
                                                             coded(line("D", 10), "barcode", "yok")}))}));
    shop.start();
    account(kOpencart, "Site", live_generic(shop));
    import();

    const json detail = ok("marketplace_order_detail", {{"orderId", order_id("O-1")}});
    const json& items = detail["items"];
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0]["variant_id"], by_barcode);
    EXPECT_EQ(items[0]["product_id"], product);
    EXPECT_EQ(items[0]["matched_product_name"], "Kupa");
    EXPECT_EQ(items[0]["matched_variant_sku"], "KUPA-1");
    EXPECT_EQ(items[0]["barcode"], " 8690001 ");  // stored as received
    EXPECT_EQ(items[1]["variant_id"], by_sku);
    EXPECT_EQ(items[2]["variant_id"], nullptr);  // two variants share the SKU
    EXPECT_EQ(items[3]["variant_id"], nullptr);
    EXPECT_EQ(ok("orders_invoices_overview", json::object())["recent_orders"][0]["matched_item_count"], 2);
}

TEST_F(OrderImportTest, AFailingAccountIsNamedAndTheOthersAreStillStored) {
    FakeMarketplace shop;
    testing::script_generic_orders(shop,
                                   json::array({generic_order("O-1", json::array({line("Kupa", 50)}))}));
    shop.start();
    FakeMarketplace trendyol;
    // The very first page fails, so nothing was read from this account. That makes it a failed
    // account, unlike one that breaks off after some pages.
    trendyol.on("GET", "/integration/order/sellers/77/orders", FakeAnswer(R"({"message":"down"})", 503));
    trendyol.start();
    account(kOpencart, "Site", live_generic(shop));
    const std::int64_t failing = account(kTrendyol, "TY", live_trendyol(trendyol));

    json result = import();
    ASSERT_EQ(result["failed_accounts"].size(), 1u);
    EXPECT_EQ(result["failed_accounts"][0]["account_name"], "TY");
    EXPECT_NE(result["failed_accounts"][0]["reason"].get<std::string>().find("503"), std::string::npos);
    EXPECT_EQ(result["order_count"], 1);
    EXPECT_EQ(count("marketplace_orders", "marketplace_order_id = 'O-1'"), 1);
    // The failing account sends no process event. A further fetch event, 2 of 2, moves the
    // progress past it, so the bar does not stop at the account that could not be read.
    EXPECT_EQ(phases(), (std::vector<std::string>{"start 0/1", "fetch 0/2", "process 1/1", "fetch 1/2",
                                                  "fetch 2/2", "complete 1/1"}));

    // Credentials kept under another profile's entry: the resolver's text, nothing sent.
    active_.execute(R"sql(UPDATE marketplace_accounts SET credentials_encrypted = ? WHERE id = ?)sql",
                    "keyring:v1:marketplace-account:baska:9", failing);
    // Taken after the first import, so a single request in the second one would change it. The
    // credentials must be refused before the marketplace is contacted.
    const std::size_t asked = trendyol.count();
    result = import();
    EXPECT_EQ(
        result["failed_accounts"][0]["reason"],
        "API bilgileri eski Keychain kaydiyla saklanmis. Local veritabanina kaydetmek icin API bilgilerini "
        "tekrar girip dogrulayin.");
    EXPECT_EQ(trendyol.count(), asked);
    EXPECT_EQ(count("marketplace_orders"), 1);
}

TEST_F(OrderImportTest, ArgumentsShapeTheWindow) {
    FakeMarketplace trendyol;
    testing::script_trendyol_orders(trendyol, "77", 1);
    trendyol.start();
    account(kTrendyol, "TY", live_trendyol(trendyol));

    struct Case {
        json args;
        std::string size;
    };
    // The page size shows which limit won. A limit inside "request" goes before the flat one, so
    // 100 beats 20; a request without a limit falls back to the flat 20; null counts as not given;
    // and 0 is raised to 1. Above 200 the size stays at 200 and more pages are read instead.
    for (const Case& c :
         {Case{json::object(), "200"},  // 500 asked in pages of 200
          Case{{{"request", nullptr}, {"limit", nullptr}}, "200"}, Case{{{"limit", 20}}, "20"},
          Case{{{"request", {{"days_back", 2}}}, {"limit", 20}}, "20"},
          Case{{{"request", {{"limit", 100}}}, {"limit", 20}}, "100"},
          Case{{{"request", {{"limit", 0}}}}, "1"}}) {
        import(c.args);
        EXPECT_EQ(trendyol.last().param("size"), c.size) << c.args.dump();
    }
    const std::size_t asked = trendyol.count();
    // A result of 0 from rfind with start 0 means that the text begins with the prefix. The prefix
    // ends in the name of the argument: a flat value of the wrong type is named itself, while one
    // nested in "request" is reported under `request`.
    EXPECT_EQ(import_error({{"limit", "20"}})
                  .rfind("`import_marketplace_orders` komutunun bilgileri geçersiz: `limit", 0),
              0u);
    EXPECT_EQ(import_error({{"request", {{"status", 3}}}})
                  .rfind("`import_marketplace_orders` komutunun bilgileri geçersiz: `request", 0),
              0u);
    EXPECT_EQ(trendyol.count(), asked);
}

TEST_F(OrderImportTest, TheImportOrdersJobImportsTheLastWeekWithoutEvents) {
    clock::ScopedSource fixed([] { return at_ms(kNowMs); });
    FakeMarketplace trendyol;
    testing::script_trendyol_orders(trendyol, "77", 5);
    trendyol.start();
    account(kTrendyol, "TY", live_trendyol(trendyol));
    // The run time lies nine days before the fixed clock, so each job is due at once. A job with
    // no payload is made by passing nullopt.
    const auto job = [&](std::optional<std::string> payload) {
        active_.execute(R"sql(
            INSERT INTO jobs (job_type, status, priority, payload, created_at, updated_at, next_run_at)
            VALUES ('import_orders', 'pending', 80, ?, '2026-03-01T00:00:00+00:00', '2026-03-01T00:00:00+00:00',
                    '2026-03-01T00:00:00+00:00')
        )sql",
                        payload);
        return active_.query_int64(R"sql(SELECT MAX(id) FROM jobs)sql");
    };
    const std::int64_t good = job(R"({"limit":2})");
    // This job must fail by itself: the run still answers ok, the other job succeeds, and the
    // error is kept in this job's own row.
    const std::int64_t bare = job(std::nullopt);

    CommandAnswer answer = call(*router_, "run_due_jobs", CommandPayload::json(R"({"limit":5})")).answer;
    ASSERT_TRUE(answer.ok) << answer.text;
    EXPECT_EQ(text("SELECT status FROM jobs WHERE id = " + std::to_string(good)), "success");
    // Five orders are scripted and the payload allows two, so the counts show that the limit came
    // from the job and not from a default.
    EXPECT_NE(answer.text.find("Sipariş import tamamlandı: limit=2, 1 pazaryeri, 2 sipariş, 2 kalem. 1 aktif "
                               "pazaryeri hesabından 2 sipariş ve 2 kalem içeri alındı."),
              std::string::npos)
        << answer.text;
    EXPECT_EQ(text("SELECT error_message FROM jobs WHERE id = " + std::to_string(bare)),
              "Sipariş import job payload bulunamadi.");
    EXPECT_EQ(count("marketplace_orders"), 2);
    // Seven days are 604,800,000 ms, the window used when the payload gives no number of days.
    EXPECT_EQ(trendyol.last().param("startDate"), std::to_string(kNowMs - 7 * 86'400'000LL));
    EXPECT_TRUE(events_.payloads(kMarketplaceOrdersImportProgress).empty());
}

TEST_F(OrderImportTest, TrendyolAndGenericOrderTimesAreStoredInOneFormAndSortedAsTimes) {
    FakeMarketplace trendyol;
    // Epoch milliseconds: 2026-12-16T05:24:16.766Z and a minute earlier.
    testing::script_trendyol_order_pages(trendyol, "77", {.total = 2});
    trendyol.start();
    account(kTrendyol, "TY", live_trendyol(trendyol));
    FakeMarketplace shop;
    json late = generic_order("G-LATE", json::array({line("Kupa", 10)}));
    late["orderDate"] = "2026-12-16T09:00:00+03:00";  // 06:00 UTC, the newest
    json early = generic_order("G-EARLY", json::array({line("Tabak", 10)}));
    early["orderDate"] = "2026-12-16 08:00:00";  // no offset: Türkiye's time, 05:00 UTC, the oldest
    testing::script_generic_orders(shop, json::array({late, early}));
    shop.start();
    account(kOpencart, "Site", live_generic(shop));
    import();

    // The Opencart orders have the lower ids because that account is read first. The expected
    // times are all in UTC, with a fraction only where the source had one.
    EXPECT_EQ(text("SELECT group_concat(marketplace_order_id || '=' || ordered_at, ' ') FROM (SELECT * FROM "
                   "marketplace_orders ORDER BY id)"),
              "G-LATE=2026-12-16T06:00:00+00:00 G-EARLY=2026-12-16T05:00:00+00:00 "
              "1000=2026-12-16T05:24:16.766+00:00 1001=2026-12-16T05:23:16.766+00:00");
    std::vector<std::string> newest_first;
    const json overview = ok("orders_invoices_overview", json::object());
    for (const json& order : overview["recent_orders"]) newest_first.push_back(order["marketplace_order_id"]);
    // Sorted by the hours as they were sent, G-EARLY at 08:00 would come after the Trendyol orders
    // at 05:24 and 05:23. In UTC it is 05:00 and the oldest, so the order is right only if the
    // times are converted before they are stored.
    EXPECT_EQ(newest_first, (std::vector<std::string>{"G-LATE", "1000", "1001", "G-EARLY"}));
    // Drafting takes the oldest first.
    EXPECT_EQ(ok("create_invoice_drafts_for_pending_orders", {{"limit", 1}})["drafts"][0]["order_id"],
              order_id("G-EARLY"));
}

TEST_F(OrderImportTest, AnOrderListedTwiceKeepsItsNewerCopy) {
    FakeMarketplace shop;
    // The first copy says it changed last; of two copies that do not say, the later one.
    json newer = generic_order("O-1", json::array({line("Kupa", 10)}), "Yeni Alıcı");
    // The two stamps are 100 seconds apart, and the newer copy is listed first. A rule that took
    // the last copy in the list would keep the wrong buyer here, while for O-2, which has no
    // stamps, that rule is the right one.
    newer["lastModifiedDate"] = 1'797'398'700'000;
    json older = generic_order("O-1", json::array({line("Kupa", 10)}), "Eski Alıcı");
    older["lastModifiedDate"] = 1'797'398'600'000;
    json first = generic_order("O-2", json::array({line("Tabak", 5)}), "İlk Kopya");
    json later = generic_order("O-2", json::array({line("Tabak", 5)}), "Son Kopya");
    // The copies are interleaved so that no order stands next to its duplicate; comparing only
    // neighbours would not find them.
    testing::script_generic_orders(shop, json::array({newer, first, older, later}));
    shop.start();
    account(kOpencart, "Site", live_generic(shop));

    const json result = import();
    EXPECT_EQ(result["order_count"], 2);
    EXPECT_EQ(text("SELECT group_concat(buyer_name, ', ') FROM (SELECT buyer_name FROM marketplace_orders "
                   "ORDER BY marketplace_order_id)"),
              "Yeni Alıcı, Son Kopya");
}

TEST_F(OrderImportTest, AProfileOnAMainCatalogueLinksLinesToTheCatalogueItReads) {
    const testing::ProductSeed main_seed{active_};
    const std::int64_t product = main_seed.product(main_seed.source(), "Kupa");
    const std::int64_t variant = active_.query_int64(R"sql(
        INSERT INTO product_variants (product_id, sku, barcode, created_at, updated_at)
        VALUES (?, 'KUPA-1', '8690001', 't', 't') RETURNING id
    )sql",
                                                     product);
    // The ids 1 and 2 rest on a fresh database: the profile that is active at the start is 1, and
    // the one created here becomes 2.
    ok("create_profile",
       {{"request", {{"name", "Bayi"}, {"catalog_scope", "main_catalog"}, {"main_catalog_profile_id", 1}}}});
    ok("activate_profile", {{"request", {{"profile_id", 2}}}});
    // The pool held so far belongs to the first profile. Without taking it again, the account and
    // the lookups below would go to the main catalogue's file instead of the new profile's.
    active_ = state_->active_pool();
    // The profile's own file holds a product of the same id, which is not the catalogue's.
    const testing::ProductSeed own_seed{active_};
    // The local product has another name, so a link looked up in the wrong file would show "Yer
    // tutucu" instead of "Kupa". An id alone could not tell the two apart.
    own_seed.product(own_seed.source(), "Yer tutucu");

    FakeMarketplace shop;
    json sold = line("Kupa", 10);
    sold["barcode"] = "8690001";
    testing::script_generic_orders(shop, json::array({generic_order("O-1", json::array({sold}))}));
    shop.start();
    account(kOpencart, "Site", live_generic(shop));
    import();

    const json detail = ok("marketplace_order_detail", {{"orderId", order_id("O-1")}});
    const json& item = detail["items"][0];
    EXPECT_EQ(item["product_id"], product);
    EXPECT_EQ(item["variant_id"], variant);
    EXPECT_EQ(item["matched_product_name"], "Kupa");
    EXPECT_EQ(item["matched_variant_sku"], "KUPA-1");
    // The overview has to count the match across the two files as well: the order is in the
    // profile's own, the variant in the main catalogue.
    EXPECT_EQ(ok("orders_invoices_overview", json::object())["recent_orders"][0]["matched_item_count"], 1);
}

}  // namespace
}  // namespace velmora
