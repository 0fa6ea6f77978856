// Live marketplace calls over real HTTP to loopback fakes: URLs, headers, auth forms,
// paging, error texts, time-outs, charsets and the safety rules of the requests.

#include <gtest/gtest.h>

#include "core/marketplaces/live_operations.hpp"
#include "core/marketplaces/marketplace_adapter.hpp"
#include "core/marketplaces/marketplace_http_client.hpp"
#include "fakes/dropping_server.hpp"
#include "fakes/generic_fake.hpp"
#include "fakes/pazarama_fake.hpp"
#include "fakes/trendyol_categories.hpp"
#include "fakes/trendyol_fake.hpp"
#include "platform/error.hpp"
#include "records/json_writer.hpp"
#include "support/error_of.hpp"

namespace velmora::marketplace {
namespace {

using velmora::testing::error_of;

using namespace std::chrono_literals;
using testing::FakeAnswer;
using testing::FakeMarketplace;
using testing::RecordedRequest;

// Each test gets its own fixture object and so its own FakeMarketplace, with no requests left over
// from another test. The tests script answers with on(), call start(), and only then build an
// account, because account() reads fake.base(). What the adapters sent is read back afterwards
// through last(), requests() and count(), so the number of calls can be checked as well as their
// content.
class LiveHttpTest : public ::testing::Test {
protected:
    FakeMarketplace fake;

    // Builds an account whose settings are dumped to JSON text. The settings come in by value, so
    // the default base_url added here does not reach the caller's Json. The tests pass the
    // credentials as plain JSON text, and without them the account carries none.
    Account account(const std::string& code, Json settings,
                    std::optional<std::string> credentials = std::nullopt) {
        // The padding is deliberate: a blank in front and "/// " behind make each call through
        // this default also prove that the base is trimmed before the path is joined. A test that
        // gives its own base_url, even a blank one, keeps it.
        if (!settings.contains("base_url")) settings["base_url"] = " " + fake.base() + "/// ";
        return {.account_id = 1,
                .code = code,
                .credentials_encrypted = std::move(credentials),
                .settings = settings.dump(),
                .marketplace_id = 2};
    }
};

TEST_F(LiveHttpTest, AuthFormsAndUserAgents) {
    fake.on("GET", "/orders", FakeAnswer(R"({"orders":[]})"));
    fake.start();
    const MarketplaceAdapter& generic = adapter_for_code("opencart");
    struct Case {
        Json settings;
        std::string credentials;
        std::string header;
        std::string value;
        std::string agent;
    };
    // In the basic case both inputs carry blanks: " user " and "pass" must become the Base64 of
    // "user:pass", and supplier_id " 77 " must become "77" in the User-Agent. The cases without a
    // supplier_id expect the application's own agent, so that header depends on the supplier
    // setting and not on the auth form.
    const std::vector<Case> cases = {
        {{{"order_mode", "live"}}, "", "Authorization", "", "VelmoraDesktop/0.1"},
        {{{"order_mode", "live"}, {"auth_type", "basic"}, {"supplier_id", " 77 "}},
         R"({"api_key":" user ","api_secret":"pass"})",
         "Authorization",
         "Basic dXNlcjpwYXNz",
         "77 - SelfIntegration"},
        {{{"order_mode", "live"}, {"auth_type", "bearer"}},
         R"({"token":"tok"})",
         "Authorization",
         "Bearer tok",
         "VelmoraDesktop/0.1"},
        {{{"order_mode", "live"}, {"auth_type", "api-key-header"}},
         R"({"api_key":"k1"})",
         "x-api-key",
         "k1",
         "VelmoraDesktop/0.1"},
    };
    for (const Case& c : cases) {
        generic.fetch_orders(account("opencart", c.settings, c.credentials), 5);
        const RecordedRequest request = fake.last();
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.target, "/orders");
        EXPECT_EQ(request.header(c.header), c.value);
        EXPECT_EQ(request.header("User-Agent"), c.agent);
        EXPECT_EQ(request.header("Accept"), "application/json");
    }
    // The auth_type is matched by exact case: "basic" works in the table above, "Basic" is refused
    // by name. It does not fall back to a request without credentials.
    EXPECT_EQ(
        error_of([&] {
            generic.fetch_orders(account("opencart", {{"order_mode", "live"}, {"auth_type", "Basic"}}), 1);
        }),
        "Desteklenmeyen auth_type: Basic");
    // Basic needs both halves. With only api_key stored, the missing field is named in the error
    // and no header is built from half a pair.
    EXPECT_EQ(error_of([&] {
                  generic.fetch_orders(account("opencart", {{"order_mode", "live"}, {"auth_type", "basic"}},
                                               R"({"api_key":"u"})"),
                                       1);
              }),
              "api_secret bos olamaz.");
    // account() leaves this base_url alone because the key is present, so the adapter sees two
    // blanks, trims them and reports the setting as empty.
    EXPECT_EQ(error_of([&] {
                  generic.fetch_orders(account("opencart", {{"order_mode", "live"}, {"base_url", "  "}}), 1);
              }),
              "base_url bos olamaz.");
    // The default "/orders" stands in only when order_path is absent, as in the first cases. A
    // path that is present but empty is an error.
    EXPECT_EQ(error_of([&] {
                  generic.fetch_orders(account("opencart", {{"order_mode", "live"}, {"order_path", ""}}), 1);
              }),
              "path bos olamaz.");
}

TEST_F(LiveHttpTest, TrendyolBrandsArePagedUntilAShortPage) {
    testing::script_trendyol_brands(fake, 2500);
    fake.on(
        "GET", "/integration/product/product-categories",
        FakeAnswer(R"({"categories":[{"id":1,"name":"Giyim","subCategories":[{"id":2,"name":"Elbise"}]}]})"));
    fake.start();
    const MarketplaceCatalog catalog =
        adapter_for_code("trendyol").fetch_catalog(account("trendyol", {{"catalog_mode", "live"}}));
    EXPECT_EQ(catalog.brands.size(), 2500u);
    EXPECT_EQ(catalog.brands.back().name, "Marka 2500");
    // The category tree is flattened: the parent "Giyim" and its child "Elbise" each become an
    // entry, the parent first, and full_path joins the names from the root down with " > ".
    ASSERT_EQ(catalog.categories.size(), 2u);
    EXPECT_EQ(catalog.categories[1].full_path, "Giyim > Elbise");
    const auto requests = fake.requests();
    // One category request comes first, then the brand pages. At 1000 a page, 2500 brands arrive
    // as 1000, 1000 and 500; the third page is short and ends the loop, so 1 + 3 = 4 requests.
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].target, "/integration/product/product-categories");
    EXPECT_EQ(requests[1].target, "/integration/product/brands?page=0&size=1000");
    EXPECT_EQ(requests[3].target, "/integration/product/brands?page=2&size=1000");

    // A brand path with a query of its own continues it with "&".
    const std::size_t before = fake.count();
    adapter_for_code("trendyol")
        .fetch_catalog(account(
            "trendyol", {{"catalog_mode", "live"}, {"brand_path", "/integration/product/brands?name=x"}}));
    EXPECT_EQ(fake.requests()[before + 1].target, "/integration/product/brands?name=x&page=0&size=1000");
}

// With exactly 1000 brands, page 0 is full and cannot be told from a page with more behind it. A
// second brand request, which brings nothing, is needed to end the loop; with the category request
// that makes three.
TEST_F(LiveHttpTest, ExactlyOneThousandBrandsTakeTwoRequests) {
    testing::script_trendyol_brands(fake, 1000);
    fake.on("GET", "/integration/product/product-categories", FakeAnswer(R"({"categories":[]})"));
    fake.start();
    adapter_for_code("trendyol").fetch_catalog(account("trendyol", {{"catalog_mode", "live"}}));
    EXPECT_EQ(fake.count(), 3u);
}

TEST_F(LiveHttpTest, PazaramaCatalogueTakesOneBrandRequestAndItsPathSettings) {
    testing::script_pazarama_catalog(fake, "/custom/tree");
    fake.on("GET", "/integration/product/brands", FakeAnswer(R"({"brands":[{"id":1,"name":"A"}]})"));
    fake.start();
    const MarketplaceAdapter& pazarama = adapter_for_code("pazarama");
    // Only the category path is changed here, so the brands still come from the adapter's own
    // path, "/brand/getBrands". Both array paths name "data" as the place of the list in the
    // answers.
    const MarketplaceCatalog catalog =
        pazarama.fetch_catalog(account("pazarama", {{"catalog_mode", "live"},
                                                    {"category_path", "/custom/tree"},
                                                    {"category_array_path", "data"},
                                                    {"brand_array_path", "data"}}));
    EXPECT_EQ(catalog.categories.size(), 2u);
    EXPECT_EQ(catalog.brands.at(0).name, "Apple");
    EXPECT_EQ(fake.last().target, "/brand/getBrands");
    // Now brand_path is given and brand_array_path is left out, while the scripted answer keeps
    // its list under "brands".
    pazarama.fetch_catalog(account("pazarama", {{"catalog_mode", "live"},
                                                {"category_path", "/custom/tree"},
                                                {"category_array_path", "data"},
                                                {"brand_path", "/integration/product/brands"}}));
    EXPECT_EQ(fake.last().target, "/integration/product/brands");
    // Two catalogue reads make four requests, one for categories and one for brands each time. The
    // brand target carries no page or size either, unlike Trendyol's.
    EXPECT_EQ(fake.count(), 4u);
    // Orders stay local while only the catalogue is live.
    EXPECT_EQ(
        pazarama.fetch_orders(account("pazarama", {{"catalog_mode", "live"}}), 1).at(0).marketplace_order_id,
        "PZ-LOCAL-1001");
}

TEST_F(LiveHttpTest, TrendyolOrderPagesRespectLimitsAndStopFlags) {
    testing::script_trendyol_orders(fake, "5", 450);
    fake.start();
    const MarketplaceAdapter& trendyol = adapter_for_code("trendyol");
    // This order_path has no seller in it. The adapter puts the supplier id in before the last
    // segment, so "/sellers/orders" is requested as "/sellers/5/orders".
    const Json settings = {
        {"order_mode", "live"}, {"supplier_id", "5"}, {"order_path", "/integration/order/sellers/orders"}};
    // The fields are start, end, status and limit. " ALL " is trimmed and means no filter, which
    // is why the expected target below has no status parameter.
    MarketplaceOrderPageRequest window{1000, 2000, " ALL ", 250};
    OrderList orders = trendyol.fetch_order_pages(account("trendyol", settings), window);
    EXPECT_EQ(orders.size(), 250u);
    auto requests = fake.requests();
    // A limit of 250 is above the page size of 200, so two full pages are read, 400 orders in all,
    // and the surplus is cut off to leave 250.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target,
              "/integration/order/sellers/5/orders?page=0&size=200&orderByField=PackageLastModifiedDate&"
              "orderByDirection=DESC&startDate=1000&endDate=2000");
    EXPECT_EQ(requests[0].header("User-Agent"), "5 - SelfIntegration");
    EXPECT_EQ(orders[0].marketplace_order_id, "1000");
    EXPECT_EQ(orders[0].lines.at(0).product_name, "Ürün");
    // Dates in epoch milliseconds come in the one form the schema stores.
    EXPECT_EQ(orders[1].ordered_at, "2026-12-16T05:23:16.766+00:00");

    // 10,000 asks for at most 5,000 in pages of 200; a short page ends the read.
    window.limit = 10000;
    // Unlike " ALL ", a real status is sent on, without its blanks.
    window.status = " Created ";
    orders = trendyol.fetch_order_pages(account("trendyol", settings), window);
    EXPECT_EQ(orders.size(), 450u);
    requests = fake.requests();
    // The two requests of the first read are still recorded. The 450 orders then take pages of
    // 200, 200 and 50, so the total is 2 + 3 = 5 and index 4 is page 2, the short one.
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[4].param("page"), "2");
    EXPECT_EQ(requests[4].param("status"), "Created");

    // A limit below 2 asks pages of one.
    window.limit = -4;
    EXPECT_EQ(trendyol.fetch_order_pages(account("trendyol", settings), window).size(), 1u);
    EXPECT_EQ(fake.last().param("size"), "1");
}

TEST_F(LiveHttpTest, TrendyolOrderPagesStopOnTotalPagesAndLastFlags) {
    int served = 0;
    // The handler fills every page to the size asked for, so the short-page rule can never end
    // these reads. What stops them must be totalPages, isLastPage or the limit. The ids start at
    // served * 1000, so page 0 holds 1000 to 1199 and page 1 starts at 2000, with no duplicates
    // between pages.
    fake.on("GET", "/integration/order/sellers/5/orders", [&served](const RecordedRequest& request) {
        ++served;
        Json content = Json::array();
        const int size = std::stoi(request.param("size"));
        for (int i = 0; i < size; ++i)
            content.push_back({{"id", served * 1000 + i}, {"lines", Json::array()}});
        // The keys "tp" and "last" come from the query inside order_path, which the adapter keeps
        // and extends with its own parameters. That lets each read choose its stop flag without
        // scripting a new answer.
        Json answer = {{"content", content}, {"totalPages", request.param("tp").empty() ? -1 : 1}};
        if (!request.param("last").empty()) answer["isLastPage"] = true;
        return FakeAnswer(answer.dump());
    });
    fake.start();
    const MarketplaceAdapter& trendyol = adapter_for_code("trendyol");
    // Returns how many requests one read took. The counter is reset first because the handler
    // shares it across the reads. The limit of 400 is exactly two pages of 200, so a result of 1
    // shows that a flag ended the read early. The path already names seller 5, so it is used as it
    // stands.
    const auto read = [&](const std::string& query) {
        served = 0;
        trendyol.fetch_order_pages(
            account("trendyol", {{"order_mode", "live"},
                                 {"supplier_id", "5"},
                                 {"order_path", "/integration/order/sellers/5/orders?" + query}}),
            MarketplaceOrderPageRequest{std::nullopt, std::nullopt, std::nullopt, 400});
        return served;
    };
    EXPECT_EQ(read("tp=1"), 1);    // totalPages 1 ends after page 0 although it was full
    EXPECT_EQ(read("last=1"), 1);  // isLastPage
    EXPECT_EQ(read("x=1"), 2);     // totalPages -1 is ignored; the limit of orders ends it
}

TEST_F(LiveHttpTest, TrendyolOrderPagesGoLiveWithAnySettingsWhateverTheMode) {
    testing::script_trendyol_orders(fake, "5", 2);
    fake.start();
    const MarketplaceAdapter& trendyol = adapter_for_code("trendyol");
    // No order_mode is set, and still the blank supplier_id is refused as it would be for a live
    // call. Having settings is enough for the paged read to go live.
    EXPECT_EQ(
        error_of([&] {
            trendyol.fetch_order_pages(account("trendyol", {{"supplier_id", " "}, {"order_path", "/x"}}), {});
        }),
        "supplier_id bos olamaz.");
    // account() adds a base_url whenever none is given, so the settings text is replaced by hand
    // to get an account without one.
    Account no_base = account("trendyol", {{"order_mode", "stub"}, {"supplier_id", "5"}});
    no_base.settings = R"({"order_mode":"stub","supplier_id":"5"})";
    EXPECT_EQ(error_of([&] { trendyol.fetch_order_pages(no_base, {}); }), "base_url bos olamaz.");
    // Both refusals come while the request is still being put together, before anything reaches
    // the network.
    EXPECT_EQ(fake.count(), 0u);

    // Without settings the demo orders, and nothing is asked of the marketplace.
    Account bare;
    bare.code = "trendyol";
    EXPECT_EQ(trendyol.fetch_order_pages(bare, {}).at(0).marketplace_order_id, "TY-LOCAL-1001");
    EXPECT_EQ(fake.count(), 0u);

    // With settings, "stub", "Live" or no mode at all read the seller's packages: never a demo order.
    for (const Json& mode : {Json("stub"), Json("Live"), Json()}) {
        Json settings = {{"supplier_id", "5"}};
        if (!mode.is_null()) settings["order_mode"] = mode;
        const OrderList orders = trendyol.fetch_order_pages(account("trendyol", settings), {.limit = 10});
        ASSERT_EQ(orders.size(), 2u) << settings.dump();
        EXPECT_EQ(orders[0].marketplace_order_id, "1000");
        EXPECT_EQ(orders[1].marketplace_order_id, "1001");
    }
    // One request for each of the three modes: two orders do not fill a page, so no second page is
    // asked for.
    EXPECT_EQ(fake.count(), 3u);
    // The plain order read still follows its mode.
    EXPECT_EQ(
        trendyol.fetch_orders(account("trendyol", {{"order_mode", "stub"}}), 1).at(0).marketplace_order_id,
        "TY-LOCAL-1001");
}

// Checks how an HTTP status becomes a message for the user. Each operation opens with its own
// wording, such as "ürün gönderim isteği" or "fiyat/stok isteği", and the status chooses the
// explanation that follows.
TEST_F(LiveHttpTest, ReadAndSendErrorTexts) {
    fake.on("GET", "/orders", FakeAnswer(R"({"error":"x"})", 500));
    fake.on("POST", "/products", FakeAnswer(R"({"errors":["Çok fazla istek"]})", 429));
    fake.on("POST", "/products/price-stock", FakeAnswer(std::string(800, 'e'), 400, "text/plain"));
    fake.on("POST", "/orders/invoice-link", FakeAnswer("not json", 200));
    fake.start();
    const MarketplaceAdapter& generic = adapter_for_code("opencart");
    // Each operation has a mode setting of its own. All four are switched on here so that every
    // call below reaches the fake and does not answer locally.
    const Json live = {{"order_mode", "live"},
                       {"submit_mode", "live"},
                       {"price_stock_mode", "live"},
                       {"invoice_submission_mode", "live"}};
    EXPECT_EQ(
        error_of([&] { generic.fetch_orders(account("opencart", live), 1); }),
        "Pazaryeri isteği karşılanmadı: pazaryeri şu an cevap veremiyor (HTTP 500). Birkaç dakika sonra "
        "yeniden deneyin.");
    // For a 429 the advice is to wait, and the marketplace's own text from the "errors" list is
    // not quoted. The 500 above leaves out its body too, while the 400 below does quote it.
    EXPECT_EQ(error_of([&] { generic.publish_products(account("opencart", live), {}); }),
              "Pazaryeri ürün gönderim isteği karşılanmadı: pazaryeri kısa sürede çok fazla istek aldığını "
              "bildirdi (HTTP 429). Birkaç dakika bekleyip yeniden deneyin.");
    // The body is 800 characters long and the detail keeps the first 500, so a long error page
    // cannot flood the message.
    EXPECT_EQ(error_of([&] { generic.update_price_stock(account("opencart", live), {}); }),
              "Pazaryeri fiyat/stok isteği reddedildi: pazaryeri isteği kabul etmedi (HTTP 400). Ayrıntı: " +
                  std::string(500, 'e') + ".");
    // A 2xx whose body says neither yes nor no sends no link as far as anyone knows.
    EXPECT_THROW(generic.send_invoice_link(account("opencart", live), {}), SendOutcomeUnknown);
}

TEST_F(LiveHttpTest, SendsWithUnreadableAnswersOrUnknownOutcomes) {
    const std::string html = "<html><body>Gateway OK</body></html>";
    fake.on("POST", "/products", FakeAnswer(html, 200, "text/html"));
    fake.on("POST", "/products/price-stock", FakeAnswer(html, 202, "text/html"));
    fake.on("POST", "/integration/product/sellers/5/v2/products", FakeAnswer(html, 200, "text/html"));
    // This body is 4002 bytes, above the 1000-byte cap of the client used further down, so reading
    // breaks off after a 200 has already arrived.
    fake.on("POST", "/big", FakeAnswer("{" + std::string(4000, ' ') + "}"));
    FakeAnswer slow(R"({"batchRequestId":"late"})");
    // The delay of 1500 ms is well over the client's time-out of 400 ms, so the client gives up
    // before it has seen any status.
    slow.delay_before_head = 1500ms;
    fake.on("POST", "/slow", slow);
    FakeAnswer refused_slowly(std::string(64, ' ') + "{}", 400);
    // Here the head with status 400 arrives at once and only the body stalls. The body is 66
    // bytes, below the cap, so the failure comes from the time-out and not from the size.
    refused_slowly.pause_in_body = 1500ms;
    fake.on("POST", "/refused-slowly", refused_slowly);
    fake.start();
    const Json live = {{"submit_mode", "live"}, {"price_stock_mode", "live"}, {"supplier_id", "5"}};

    // A 2xx HTML page from a gateway: unconfirmed, with no ids, and the message quotes the page.
    const MarketplaceSubmitResult product =
        adapter_for_code("opencart").publish_products(account("opencart", live), {});
    EXPECT_TRUE(product.unconfirmed);
    // No verdict means the send counts neither as accepted nor as refused. A caller has to look at
    // unconfirmed before it treats a returned result as success.
    EXPECT_FALSE(product.verdict);
    EXPECT_TRUE(product.message.starts_with("Pazaryeri cevabı okunamadı: ")) << product.message;
    EXPECT_NE(product.message.find("Cevabın başı: “"), std::string::npos) << product.message;
    EXPECT_FALSE(product.batch_request_id || product.external_product_id);
    const MarketplacePriceStockResult price =
        adapter_for_code("opencart").update_price_stock(account("opencart", live), {});
    EXPECT_TRUE(price.unconfirmed);
    EXPECT_TRUE(price.message.starts_with("Pazaryeri cevabı okunamadı: ")) << price.message;
    EXPECT_FALSE(
        adapter_for_code("trendyol").publish_products(account("trendyol", live), {}).batch_request_id);

    // Each row pairs a way of breaking the exchange with its expected outcome. The dividing line
    // is what the marketplace may have done: a 2xx head means it took the request, silence after
    // sending means nobody knows, and a refusal or a failed connection means it did not. Only the
    // start of the text is compared.
    struct Case {
        std::string path;
        std::string base;
        std::string outcome;  // "accepted", "unknown" or "failed"
        std::string text_start;
    };
    testing::DroppingServer dropping;
    const std::vector<Case> cases = {
        // A 2xx head whose body then breaks off: taken, held unconfirmed.
        {"/big", fake.base(), "accepted",
         "Pazaryeri ürün gönderim isteğini aldı (HTTP 200) ancak cevabı yarıda kesildi (Yanıt gövdesi 1000 "
         "bayt"},
        // No answer within the time-out: the request may have been acted on.
        {"/slow", fake.base(), "unknown", "Pazaryeri ürün gönderim isteğinin sonucu bilinmiyor: "},
        // The request was read and the connection closed without an answer.
        {"/products", dropping.base(), "unknown", "Pazaryeri ürün gönderim isteğinin sonucu bilinmiyor: "},
        // A refusal whose body breaks off stays a failure.
        {"/refused-slowly", fake.base(), "failed",
         "Pazaryeri ürün gönderim isteği: pazaryerinin cevabı okunamadı. "},
        // Nothing listens: nothing went out, a plain failure.
        {"/products", "http://127.0.0.1:9", "failed",
         "Pazaryeri ürün gönderim isteği gönderilemedi: pazaryeri sunucusuna bağlanılamadı. "},
    };
    // The time-out decides the two slow rows and the body cap decides "/big". Both are set small
    // here so that the rows fail quickly and for the intended reason.
    const MarketplaceHttpClient client{.timeout = 400ms, .max_body_bytes = 1000};
    for (const Case& c : cases) {
        Json settings = {{"submit_mode", "live"}, {"base_url", c.base}};
        // The outcome stays "accepted" unless something is thrown, so the row with the broken 2xx
        // body passes only if the call returns normally.
        std::string outcome = "accepted";
        std::string text;
        try {
            // C++ tries handlers in order, so this one stands before Error. If SendOutcomeUnknown
            // derives from Error, the reverse order would report every unknown outcome as
            // "failed".
            text = submit_product_live(client, account("opencart", settings), "{}", c.path)->message;
        } catch (const SendOutcomeUnknown& e) {
            outcome = "unknown";
            text = e.what();
        } catch (const Error& e) {
            outcome = "failed";
            text = e.what();
        }
        EXPECT_EQ(outcome, c.outcome) << c.path << ": " << text;
        EXPECT_TRUE(text.starts_with(c.text_start)) << c.path << ": " << text;
    }
    // The dropped product send reached the server once. It must not be repeated automatically,
    // because the first one may already have created the product.
    EXPECT_EQ(dropping.count(), 1u);
}

TEST_F(LiveHttpTest, GenericSendsBodiesMethodsAndAnswers) {
    testing::script_generic_sends(fake, "PUT");
    fake.on("PATCH", "/products", FakeAnswer("  "));
    fake.start();
    const MarketplaceAdapter& generic = adapter_for_code("woocommerce");
    MarketplaceProductPayload product;
    product.product_id = 9;
    product.name = "Ürün";
    // The id path picks "ext-9" as the external product id, while the batch id is found without
    // any setting. The message path points to "missing", and the result still carries an API
    // message with the batch id and "accepted".
    Json settings = {{"submit_mode", "live"},
                     {"submit_method", "put"},
                     {"submit_response_id_path", "id"},
                     {"submit_response_message_path", "missing"}};
    const MarketplaceSubmitResult sent = generic.publish_products(account("woocommerce", settings), product);
    EXPECT_EQ(fake.last().method, "PUT");
    EXPECT_EQ(fake.last().body, write_json(product));
    EXPECT_EQ(fake.last().header("Content-Type"), "application/json");
    EXPECT_EQ(sent.marketplace_code, "woocommerce");
    EXPECT_EQ(sent.external_product_id, "ext-9");
    EXPECT_EQ(sent.batch_request_id, "123");
    EXPECT_EQ(sent.message,
              "Canlı ürün gönderim HTTP isteği başarılı. API mesajı: batchRequestId=123; accepted");

    // The method is matched without regard to case: "put" went out as PUT and "Patch" goes out as
    // PATCH. The scripted answer is two blanks, which count as an empty body.
    settings["submit_method"] = "Patch";
    const MarketplaceSubmitResult empty = generic.publish_products(account("woocommerce", settings), product);
    // An empty 2xx has nothing to say against the status: the send is taken.
    EXPECT_EQ(empty.message, "Canlı ürün gönderim HTTP isteği başarılı.");
    EXPECT_FALSE(empty.unconfirmed);
    ASSERT_TRUE(empty.verdict);
    EXPECT_TRUE(empty.verdict->is_completed && empty.verdict->is_success);
    EXPECT_FALSE(empty.batch_request_id || empty.external_product_id);

    // The name is upper-cased before it is checked, so the error shows "DELETE" although the
    // setting says "delete".
    settings["submit_method"] = "delete";
    EXPECT_EQ(error_of([&] { generic.publish_products(account("woocommerce", settings), product); }),
              "Desteklenmeyen submit_method: DELETE");
    // An empty method is refused as unsupported. The default, POST, applies only when the setting
    // is absent, as in the earlier send tests.
    settings["submit_method"] = "";
    EXPECT_EQ(error_of([&] { generic.publish_products(account("woocommerce", settings), product); }),
              "Desteklenmeyen submit_method: ");
    // Price/stock stays local while only the product send is live.
    EXPECT_TRUE(generic.update_price_stock(account("woocommerce", settings), {})
                    .message.starts_with("Generic fiyat"));

    // The invoice send reads invoice_submission_method and not submit_method. The five values fill
    // the payload by position: invoice id, order id, marketplace order id, invoice number and
    // document URL.
    const MarketplaceInvoiceLinkResult invoice = generic.send_invoice_link(
        account("woocommerce", {{"invoice_submission_mode", "live"}, {"invoice_submission_method", "PUT"}}),
        {7, 3, "M-1", "INV-1", "https://d"});
    EXPECT_EQ(invoice.message, "Canlı fatura link gönderim HTTP isteği başarılı.");
    // The body is compared as text, so the order of the keys and the compact form without blanks
    // are part of what is fixed here.
    EXPECT_EQ(
        fake.last().body,
        R"({"invoice_id":7,"order_id":3,"marketplace_order_id":"M-1","invoice_number":"INV-1","document_url":"https://d"})");
}

// The V2 create of the fake takes only attribute and value ids its category list gave.
TEST_F(LiveHttpTest, TrendyolCreatesThroughTheV2ServiceWithTheCategorysOwnIds) {
    // The test and the fake's script share this object. The categories are put in before the fake
    // starts, so that the send below is judged against them.
    auto batches = std::make_shared<testing::TrendyolBatches>();
    batches->categories = testing::trendyol_dress_and_shirt();
    testing::script_trendyol_batches(fake, "5", batches);
    fake.start();
    const MarketplaceAdapter& trendyol = adapter_for_code("trendyol");
    // An attribute carries either free text or the id of a listed value. "47" is built with no
    // value id and the text "Lacivert", and "346" with the value id "4293" and no text.
    const auto attribute = [](std::string id, std::optional<std::string> value_id, std::string text = "") {
        return MarketplaceAttributePayload{std::move(id),       "n",          text,
                                           std::move(value_id), std::nullopt, false};
    };
    MarketplaceProductPayload product;
    product.product_id = 42;
    product.name = "Elbise";
    product.marketplace_brand_id = "9001";
    product.marketplace_category_id = "9101";
    product.attributes = {attribute("47", std::nullopt, "Lacivert"), attribute("346", "4293")};
    MarketplaceVariantPayload variant{
        .variant_id = 1, .sku = "S-1", .barcode = "869-1", .sale_price = 10, .currency = "TRY"};
    variant.attributes = {attribute("338", "6981")};
    product.variants = {variant};
    // The first variant was copied into product.variants, so the same object can be changed for
    // the second one. Both keep the sku "S-1" and differ in barcode, which is what the batch
    // result uses to name the failing item.
    variant.barcode = "869-2";
    variant.attributes = {attribute("338", "color-siyah")};  // an id of the built-in set
    product.variants.push_back(variant);

    // A stored setting that still names the retired V1 path sends to today's path.
    const Json settings = {{"submit_mode", "live"},
                           {"supplier_id", "5"},
                           {"submit_path", "/integration/product/sellers/{supplierId}/products"}};
    const auto sent = trendyol.publish_products(account("trendyol", settings), product);
    EXPECT_EQ(fake.last().path, "/integration/product/sellers/5/v2/products");
    ASSERT_TRUE(sent.batch_request_id);
    const auto batch = trendyol.check_batch_result(account("trendyol", settings), *sent.batch_request_id);
    // Completed and successful are separate answers: the batch has been processed to its end, yet
    // one item was refused. Polling can stop, but the send did not succeed.
    EXPECT_TRUE(batch.is_completed);
    EXPECT_FALSE(batch.is_success);
    EXPECT_NE(batch.message.find("Özellik Beden için geçersiz değer: \"color-siyah\""), std::string::npos)
        << batch.message;
    // The count is 1 and only "869-2" is named, so "869-1" with its listed value id went through
    // although it was sent in the same batch.
    EXPECT_TRUE(batch.message.starts_with("Hatalı kalemler (1): 869-2; ")) << batch.message;
}

TEST_F(LiveHttpTest, TrendyolSendsItsItemsAndChecksBatches) {
    fake.on("POST", "/integration/product/sellers/5/v2/products", FakeAnswer(R"({"batchRequestId":"b-1"})"));
    // The fake is scripted with the decoded path, while last().target keeps the form that was
    // sent. The id "a/b c" therefore matches here and is still seen below as "a%2Fb%20c".
    fake.on("GET", "/integration/product/sellers/5/products/batch-requests/a/b c",
            FakeAnswer(R"({"status":"COMPLETED","items":[{"status":"SUCCESS","barcode":"869"}]})"));
    fake.start();
    const MarketplaceAdapter& trendyol = adapter_for_code("trendyol");
    MarketplaceProductPayload product;
    product.product_id = 42;
    product.name = "Elbise";
    product.marketplace_brand_id = "7";
    product.marketplace_category_id = "8";
    MarketplaceVariantPayload variant;
    variant.variant_id = 1;
    variant.sku = "S";
    variant.barcode = "869";
    variant.sale_price = 10;
    variant.currency = "TRY";
    product.variants.push_back(variant);
    const Json settings = {{"submit_mode", "live"}, {"supplier_id", "5"}, {"auth_type", "bearer"}};
    const auto sent = trendyol.publish_products(account("trendyol", settings, R"({"token":"t"})"), product);
    EXPECT_EQ(sent.batch_request_id, "b-1");
    // The payload holds the brand id as the text "7", but the request must carry it as the JSON
    // number 7.
    EXPECT_EQ(Json::parse(fake.last().body)["items"][0]["brandId"], 7);

    // The batch check is live because product sends are; the id is one encoded segment.
    const auto batch =
        trendyol.check_batch_result(account("trendyol", settings, R"({"token":"t"})"), "a/b c");
    EXPECT_EQ(fake.last().target, "/integration/product/sellers/5/products/batch-requests/a%2Fb%20c");
    EXPECT_EQ(batch.marketplace_code, "trendyol");
    EXPECT_EQ(batch.batch_request_id, "a/b c");
    EXPECT_EQ(batch.status, "COMPLETED");
    EXPECT_TRUE(batch.is_success);
}

TEST_F(LiveHttpTest, TimeOutsBeforeTheHeadAndDuringTheBody) {
    FakeAnswer slow_head("{}");
    slow_head.delay_before_head = 1500ms;
    fake.on("GET", "/slow-head", slow_head);
    // The blanks in front of "{}" make a valid JSON body of 66 bytes that is long enough to pause
    // in after the head has gone out.
    FakeAnswer slow_body(std::string(64, ' ') + "{}");
    slow_body.pause_in_body = 1500ms;
    fake.on("GET", "/slow-body", slow_body);
    fake.start();
    const MarketplaceHttpClient client{.timeout = 400ms};
    const auto get = [&](const char* path) {
        marketplace_request_json(client, std::nullopt, std::nullopt, fake.base(), path, {});
    };
    // For a read, a time-out before the head is an ordinary failure with advice to try again,
    // since repeating a GET changes nothing. The same silence after a product send becomes
    // SendOutcomeUnknown.
    EXPECT_EQ(error_of([&] { get("/slow-head"); }),
              "Pazaryeri isteği karşılanmadı: pazaryeri zamanında cevap vermedi. İnternet bağlantınızı "
              "kontrol edip biraz sonra yeniden deneyin.");
    EXPECT_TRUE(
        error_of([&] {
            get("/slow-body");
        }).starts_with("Pazaryeri isteği: pazaryerinin cevabı okunamadı. Biraz sonra yeniden deneyin."));
}

TEST_F(LiveHttpTest, CharsetsBodyCapAndEmptyAnswers) {
    // The byte FE is "ş" in windows-1254 and cannot occur in UTF-8. The name comes out as
    // "Başkent" only if the charset in the Content-Type is used to convert the body before it is
    // parsed.
    fake.on("GET", "/cp1254",
            FakeAnswer("{\"name\":\"Ba\xFE"
                       "kent\"}",
                       200, "application/json; charset=windows-1254"));
    fake.on("GET", "/big", FakeAnswer("[" + std::string(4000, ' ') + "]"));
    fake.on("GET", "/empty", FakeAnswer(""));
    fake.start();
    const MarketplaceHttpClient client{.max_body_bytes = 1000};
    const auto get = [&](const char* path) {
        return marketplace_request_json(client, std::nullopt, std::nullopt, fake.base(), path, {});
    };
    EXPECT_EQ(get("/cp1254")["name"], "Başkent");
    // The answer is 4002 bytes of valid JSON, so only the cap of 1000 can refuse it. The detail
    // names the limit that was passed.
    EXPECT_EQ(error_of([&] { get("/big"); }),
              "Pazaryeri isteği: pazaryerinin cevabı okunamadı. Biraz sonra yeniden deneyin. Ayrıntı: Yanıt "
              "gövdesi 1000 bayt sınırını aşıyor.");
    // A read needs data, so an empty 200 is an error here. For a product send an empty 2xx counts
    // as accepted.
    EXPECT_TRUE(error_of([&] {
                    get("/empty");
                }).starts_with("Pazaryeri cevabı okunamadı: beklenen JSON biçiminde değil. "));
}

TEST_F(LiveHttpTest, CredentialsTravelSafely) {
    FakeAnswer moved("", 302);
    moved.headers = {{"Location", "/orders"}};
    fake.on("GET", "/moved", moved);
    fake.on("GET", "/orders", FakeAnswer(R"({"orders":[]})"));
    fake.start();
    const MarketplaceAdapter& generic = adapter_for_code("opencart");
    const Json bearer = {{"order_mode", "live"}, {"auth_type", "bearer"}, {"order_path", "/moved"}};
    // No redirect is followed while the request carries credentials.
    EXPECT_EQ(error_of([&] { generic.fetch_orders(account("opencart", bearer, R"({"token":"t"})"), 1); }),
              "Pazaryeri isteği karşılanmadı: pazaryeri isteği başka bir adrese yönlendirdi (HTTP 302); bu "
              "çoğunlukla oturumun ya da bağlantı adresinin geçersiz olduğunu gösterir. Hesap ayarlarındaki "
              "bağlantı adresini ve API bilgilerini kontrol edin.");
    // Only "/moved" was asked. A second request to "/orders" would have shown that the redirect
    // was followed.
    EXPECT_EQ(fake.count(), 1u);
    EXPECT_TRUE(
        generic.fetch_orders(account("opencart", {{"order_mode", "live"}, {"order_path", "/moved"}}), 1)
            .empty());
    // Without credentials the redirect is followed, so this read adds two requests, "/moved" and
    // "/orders", to the one before.
    EXPECT_EQ(fake.count(), 3u);

    // Credentials never go over plain http to another host; nothing is sent.
    const Json remote = {
        {"order_mode", "live"}, {"auth_type", "bearer"}, {"base_url", "http://marketplace.invalid"}};
    EXPECT_TRUE(error_of([&] {
                    generic.fetch_orders(account("opencart", remote, R"({"token":"t"})"), 1);
                }).starts_with("Pazaryeri isteği gönderilemedi: Kimlik bilgileri şifresiz http"));

    // Header values with control characters are refused before anything is sent.
    const Json injected = {{"order_mode", "live"}, {"supplier_id", "5\r\nX-Evil: 1"}};
    EXPECT_TRUE(
        error_of([&] {
            generic.fetch_orders(account("opencart", injected), 1);
        }).starts_with("Pazaryeri isteği gönderilemedi: HTTP başlığı 'User-Agent' denetim karakteri"));
    // The count has not moved since the redirect test, so neither refused request reached the
    // fake.
    EXPECT_EQ(fake.count(), 3u);
}

TEST_F(LiveHttpTest, PathValuesAreOneEncodedSegment) {
    fake.on("GET", "/integration/order/sellers/1/../x/orders", FakeAnswer(R"({"orders":[]})"));
    fake.start();
    // The result of error_of is dropped on purpose: whether the answer can be read does not matter
    // here, only the target that was sent.
    error_of([&] {
        adapter_for_code("trendyol")
            .fetch_orders(account("trendyol", {{"order_mode", "live"}, {"supplier_id", "1/../x"}}), 1);
    });
    // Each slash in the id becomes %2F. Left as it is, "1/../x" would add segments, and the ".."
    // could lead to another seller's path.
    EXPECT_EQ(fake.last().target, "/integration/order/sellers/1%2F..%2Fx/orders");
}

TEST_F(LiveHttpTest, ApprovedProductCounts) {
    // The count is read from totalElements alone: the text "12" gives 12, the negative -3 gives 0,
    // and an answer without the field also gives 0.
    fake.on("GET", "/integration/product/sellers/5/products/approved", [](const RecordedRequest& request) {
        if (request.param("status") == "onSale") return FakeAnswer(R"({"totalElements":"12"})");
        if (request.param("status") == "locked") return FakeAnswer(R"({"totalElements":-3})");
        return FakeAnswer(R"({"content":[]})");
    });
    fake.start();
    const MarketplaceHttpClient client;
    EXPECT_EQ(count_approved_products(client, fake.base(), "5", {}, std::nullopt, std::string("onSale")),
              12u);
    // Only the total is wanted, so the request asks for a single page of one product.
    EXPECT_EQ(fake.last().target,
              "/integration/product/sellers/5/products/approved?page=0&size=1&status=onSale");
    EXPECT_EQ(fake.last().header("User-Agent"), "5 - SelfIntegration");
    EXPECT_EQ(count_approved_products(client, fake.base(), "5", {}, std::nullopt, std::string("locked")), 0u);
    // The fake answers whatever status it is sent, so this refusal is made by
    // count_approved_products itself.
    EXPECT_EQ(error_of([&] {
                  count_approved_products(client, fake.base(), "5", {}, std::nullopt,
                                          std::string("notOnSale"));
              }),
              "Desteklenmeyen ürün durumu filtresi: notOnSale");
    EXPECT_EQ(count_approved_products(client, fake.base(), "5", {}, std::nullopt, std::nullopt), 0u);
    // This value would add a parameter of its own if it were pasted into the query. It is refused
    // as an unknown filter, by the same check as any other unlisted status.
    EXPECT_EQ(error_of([&] {
                  count_approved_products(client, fake.base(), "5", {}, std::nullopt, std::string("x&y=1"));
              }),
              "Desteklenmeyen ürün durumu filtresi: x&y=1");
}

TEST_F(LiveHttpTest, PlainOrderReadsFindTheirArrayAndListAnUnreadableOrderApart) {
    // The list sits under data.content and no array path is set in the account, so the adapter has
    // to find it by itself. The second answer, further down, has its list directly under "orders".
    fake.on("GET", "/orders",
            FakeAnswer(R"({"data":{"content":[{"id":1,"items":[{"name":"a","price":2}]}]}})"));
    fake.on("GET", "/order/getOrders", FakeAnswer(R"({"orders":[{"id":1,"items":[]},{"id":2}]})"));
    fake.on("GET", "/object", FakeAnswer(R"({"orders":{"id":1}})"));
    fake.start();
    const OrderList orders =
        adapter_for_code("opencart").fetch_orders(account("opencart", {{"order_mode", "live"}}), 1);
    ASSERT_EQ(orders.size(), 1u);
    // The order gives no total and its line no quantity. The total is then made up from the lines:
    // one line at price 2 gives 2.0.
    EXPECT_EQ(orders[0].gross_total, 2.0);
    EXPECT_EQ(fake.last().target, "/orders");  // no window, status or limit is sent
    // One order that cannot be read stands apart with its reason; the others are read.
    const OrderList paged = adapter_for_code("pazarama")
                                .fetch_order_pages(account("pazarama", {{"order_mode", "live"}}),
                                                   MarketplaceOrderPageRequest{1, 2, "x", 9});
    ASSERT_EQ(paged.size(), 2u);
    // An empty items list is readable, while a missing one is not. That is the only difference
    // between the two orders in the answer.
    EXPECT_EQ(paged[0].unreadable_reason, std::nullopt);
    EXPECT_EQ(paged[1].marketplace_order_id, "2");
    EXPECT_EQ(paged[1].unreadable_reason, "JSON array path bulunamadi: items");
    // No query key is named in the settings: the window stays at home.
    EXPECT_EQ(fake.last().target, "/order/getOrders");
    // A single object where a list is expected is an error. It is not taken as a list of one
    // order.
    EXPECT_EQ(error_of([&] {
                  adapter_for_code("opencart")
                      .fetch_orders(account("opencart", {{"order_mode", "live"}, {"order_path", "/object"}}),
                                    1);
              }),
              "JSON array path liste degil: orders");
}

TEST_F(LiveHttpTest, PazaramaSendsTheInputRecordsToItsPaths) {
    testing::script_pazarama_sends(fake);
    fake.start();
    const MarketplaceAdapter& pazarama = adapter_for_code("pazarama");
    // All three sends are live and no paths are given, so the targets checked below are the
    // adapter's own. The message path of the invoice send picks the text that its result quotes.
    const Account live = account("pazarama", {{"submit_mode", "live"},
                                              {"price_stock_mode", "live"},
                                              {"invoice_submission_mode", "live"},
                                              {"invoice_submission_response_message_path", "message"}});
    MarketplacePriceStockPayload prices;
    prices.product_id = 4;
    // The values go in by position: variant id, sku, barcode, price, currency and stock.
    prices.variants.push_back({1, "S", "B", 12.5, "TRY", 3});
    const auto price = pazarama.update_price_stock(live, prices);
    EXPECT_EQ(fake.last().target, "/product/updateStockPrice");
    EXPECT_EQ(fake.last().body, write_json(prices));
    EXPECT_EQ(price.batch_request_id, "pz-b-1");
    EXPECT_EQ(pazarama.publish_products(live, {}).marketplace_code, "pazarama");
    EXPECT_EQ(fake.last().target, "/product/create");
    EXPECT_EQ(pazarama.send_invoice_link(live, {}).message,
              "Canlı fatura link gönderim HTTP isteği başarılı. API mesajı: İşlem başarılı");
    EXPECT_EQ(fake.last().target, "/order/sendInvoiceLink");
    EXPECT_EQ(pazarama.check_batch_result(live, "pz-b-1").status, "unsupported");
    // Price, product and invoice make three requests. The batch check added none: it answers
    // "unsupported" locally, even though product sends are live.
    EXPECT_EQ(fake.count(), 3u);
}

TEST(MarketplaceUrl, JoinsAndRewritesTheLegacyGateway) {
    // Blanks and trailing slashes of the base and the leading slashes of the path all go, and
    // exactly one slash joins the two.
    EXPECT_EQ(marketplace_url(std::string("  https://a.example///  "), "//p/q"), "https://a.example/p/q");
    // The retired gateway is recognised in any letter case, over https or http, and with or
    // without a closing slash. All of these are replaced by kCurrentGatewayBase.
    EXPECT_EQ(marketplace_url(std::string("HTTPS://API.TRENDYOL.COM/SAPIGW/"), "/x"),
              std::string(kCurrentGatewayBase) + "/x");
    EXPECT_EQ(marketplace_url(std::string("http://api.trendyol.com/sapigw"), "x"),
              std::string(kCurrentGatewayBase) + "/x");
    // The whole base has to match: with "/v2" behind it the address is another one and stays as
    // configured.
    EXPECT_EQ(marketplace_url(std::string("https://api.trendyol.com/sapigw/v2"), "x"),
              "https://api.trendyol.com/sapigw/v2/x");
    EXPECT_EQ(marketplace_url(std::string("///"), "x"), "/x");
    // A base given with the gateway's own prefix calls the same paths as the host alone.
    const std::string orders = "/integration/order/sellers/7/orders";
    EXPECT_EQ(marketplace_url(std::string("https://apigw.trendyol.com/integration"), orders),
              "https://apigw.trendyol.com/integration/order/sellers/7/orders");
    // The prefix of the base is compared without regard to case, and the result carries the
    // spelling of the path.
    EXPECT_EQ(marketplace_url(std::string("https://apigw.trendyol.com/Integration/"), orders),
              "https://apigw.trendyol.com/integration/order/sellers/7/orders");
    EXPECT_EQ(marketplace_url(std::string("https://apigw.trendyol.com"), orders),
              "https://apigw.trendyol.com/integration/order/sellers/7/orders");
    // The path does not repeat the prefix here, so the one in the base is kept. Dropping it every
    // time would lose it from the URL.
    EXPECT_EQ(marketplace_url(std::string("https://apigw.trendyol.com/integration"), "/product/brands"),
              "https://apigw.trendyol.com/integration/product/brands");
    // The overlap counts only for a whole segment. "myintegration" merely ends with the word, and
    // in the next case "/integrationx" merely begins with it, so both URLs keep both parts.
    EXPECT_EQ(marketplace_url(std::string("https://a.example/myintegration"), orders),
              "https://a.example/myintegration/integration/order/sellers/7/orders");
    EXPECT_EQ(marketplace_url(std::string("https://a.example/integration"), "/integrationx/y"),
              "https://a.example/integration/integrationx/y");
    // Both arguments are unusable here and the base is reported, so it is checked before the path.
    EXPECT_EQ(error_of([] { marketplace_url(std::nullopt, " "); }), "base_url bos olamaz.");
    EXPECT_EQ(error_of([] { marketplace_url(std::string("https://a"), " "); }), "path bos olamaz.");
    // Both placeholder names stand for the same supplier id, which is trimmed before it is put in.
    EXPECT_EQ(fill_path_placeholders("/a/{supplierId}/{sellerId}", std::string(" 9 ")), "/a/9/9");
    // The id is needed only when the path has a placeholder. Without one a missing id is accepted,
    // and with one a blank id is an error.
    EXPECT_EQ(fill_path_placeholders("/plain", std::nullopt), "/plain");
    EXPECT_EQ(error_of([] { fill_path_placeholders("/{sellerId}", std::string(" ")); }),
              "supplier_id bos olamaz.");
}

}  // namespace
}  // namespace velmora::marketplace
