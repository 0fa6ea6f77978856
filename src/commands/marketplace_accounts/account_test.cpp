/*
 * Tests whether a stored marketplace account can really read from its marketplace. The account is
 * loaded by id, turned into the row the adapters take and verified inside the account key watch.
 * Trendyol gets a probe request of its own, whose answer is sorted by status and then by body;
 * other marketplaces are read through their adapter, catalogue first, else orders. A verification
 * ends in a success result, an error with the user's text, or no value when the settings make
 * nothing live, which the entry point turns into an error as well.
 */
#include <fmt/format.h>

#include "commands/marketplace_accounts.hpp"
#include "commands/marketplace_accounts/account_verification.hpp"
#include "core/marketplaces/account_key_state.hpp"
#include "core/marketplaces/marketplace_accounts.hpp"
#include "core/marketplaces/marketplace_adapter.hpp"
#include "core/marketplaces/marketplace_http_client.hpp"
#include "platform/error.hpp"
#include "platform/text.hpp"

namespace velmora {

namespace {

// Asks for one product on the first page: enough to prove that the keys are accepted while the
// answer stays small.
constexpr std::string_view kApprovedProductsProbe =
    "/integration/product/sellers/{supplierId}/products/approved?page=0&size=1";

// The approved-products page as Trendyol answers it: a JSON object with its total count
// or its "content" list.
bool is_approved_products_page(std::string_view body) {
    marketplace::Json page;
    try {
        page = marketplace::parse_json_text(body);
    } catch (const Error&) {
        // Text that is not JSON, such as an HTML page, is an ordinary "no" here; the caller words
        // the error.
        return false;
    }
    if (!page.is_object()) return false;
    // Either sign is enough: a total under one of the three names, or a "content" array, which may
    // be empty for a seller without approved products.
    if (marketplace::json_first_integer(page, {"totalElements", "total_elements", "total"})) return true;
    const auto content = page.find("content");
    return content != page.end() && content->is_array();
}

// Trendyol answered that it cannot take the request now (429, 5xx): nothing is known of
// the keys, and the account stays as it was.
std::string busy_text(long status) {
    const std::string_view why = status == 429 ? "kısa sürede çok fazla istek aldığını bildirdi"
                                               : "şu an isteği karşılayamadığını bildirdi";
    return fmt::format(
        "Trendyol cevap vermedi: Trendyol {} (HTTP {}). API bilgileri doğrulanamadı; hesap olduğu gibi "
        "bırakıldı. Birkaç dakika sonra yeniden deneyin.",
        why, status);
}

// No answer came (time-out, name, connection, TLS): nothing is known of the keys either.
std::string unanswered_text(const marketplace::MarketplaceExchangeError& error) {
    // Also the text for the cause Other, which leaves it unchanged.
    std::string_view why = "bağlantı kurulamadı";
    switch (error.cause) {
        case http::TransportCause::TimedOut:
            why = "istek zaman aşımına uğradı";
            break;
        case http::TransportCause::NameNotResolved:
            why = "sunucu adı çözümlenemedi; internet bağlantınızı kontrol edin";
            break;
        case http::TransportCause::NotConnected:
            why = "sunucuya bağlanılamadı; internet bağlantınızı kontrol edin";
            break;
        case http::TransportCause::Tls:
            why = "güvenli bağlantı (TLS) kurulamadı; bilgisayarınızın saatini kontrol edin";
            break;
        case http::TransportCause::Other:
            break;
    }
    // Comes after the switch to override it: a time-out after the response head arrived is told as
    // a connection cut during the answer, not as a request that got none.
    if (error.head_received) why = "cevap gelirken bağlantı kesildi";
    return fmt::format(
        "Trendyol cevap vermedi: {}. API bilgileri doğrulanamadı; hesap olduğu gibi bırakıldı. Biraz sonra "
        "yeniden deneyin.",
        why);
}

// Settings and credentials are read before the request is built, so a missing base_url or
// supplier_id ends the test without any traffic. Each outcome but a 2xx with a recognisable
// product page leaves by an exception; reaching the return is the proof of success.
MarketplaceAccountTestResult check_trendyol_account(
    const marketplace::MarketplaceAccountCredentialsRow& account, std::string_view marketplace_name) {
    marketplace::MarketplaceHttpClient client = marketplace::build_marketplace_http_client();
    // Bounds the wait of a user who is watching the test; running out of time ends up in
    // unanswered_text.
    client.timeout = std::chrono::seconds(10);
    const auto settings = marketplace::parse_marketplace_http_settings(account.settings);
    // Without settings there is nothing to send: that is no verification.
    if (!settings) throw Error("Trendyol HTTP ayarları bulunamadı.");
    const std::string base_url = marketplace::required_setting_text(settings->base_url, "base_url");
    const std::string supplier_id = marketplace::required_setting_text(settings->supplier_id, "supplier_id");
    const marketplace::MarketplaceCredentials credentials =
        marketplace::parse_marketplace_credentials(account.credentials_encrypted);

    http::Request request;
    request.method = "GET";
    request.url = marketplace::marketplace_url(
        base_url, marketplace::fill_path_placeholders(kApprovedProductsProbe, supplier_id));
    // The authentication follows the account's auth_type, so the probe is sent with the
    // credentials under test.
    marketplace::apply_marketplace_auth(request, settings->auth_type, credentials);
    marketplace::apply_self_integration_agent(request, supplier_id);
    request.headers.push_back({"Accept", "application/json"});

    marketplace::MarketplaceAnswer answer;
    try {
        answer = marketplace::exchange(client, std::move(request));
    } catch (const marketplace::MarketplaceExchangeError& e) {
        // Rethrown as a plain Error so that the user reads the cause in words instead of the
        // transport's own message.
        throw Error(unanswered_text(e));
    }
    // The order of the status tests matters: 401 and 403 speak about the keys, 429 and 5xx say
    // nothing of them, and the general test below would otherwise take them all. A 404 or a 302
    // passes the first three and is reported there with its shortened body.
    if (answer.status == 401) {
        throw Error(
            "Trendyol API bilgileri doğrulanamadı: satıcı numarası, API anahtarı veya API şifresi hatalı.");
    }
    if (answer.status == 403) {
        // clang-format off
        throw Error("Trendyol API bilgileri reddedildi (HTTP 403): bu API anahtarının erişim yetkisi yok. Trendyol satıcı panelindeki API bilgilerini ve yetkilerini kontrol edin.");
        // clang-format on
    }
    if (answer.status == 429 || answer.status >= 500) throw Error(busy_text(answer.status));
    // The body comes with the request's credentials masked (exchange).
    if (answer.status < 200 || answer.status > 299) {
        throw Error(marketplace::status_failure_text("Trendyol API doğrulama isteği", answer.status,
                                                     marketplace::truncate_error_body(answer.body)));
    }
    // A gateway's HTML page or any other 2xx that is no product page verifies nothing.
    if (!is_approved_products_page(answer.body)) {
        throw Error(fmt::format(
            "Trendyol API doğrulama cevabı beklenen biçimde değil: ürün listesi okunamadı. Ayrıntı: {}",
            marketplace::truncate_error_body(answer.body)));
    }
    // The probe reads no categories or brands, so both counts stay 0.
    return {.success = true,
            .marketplace_name = std::string(marketplace_name),
            .message = "Trendyol API bilgileri doğrulandı.",
            .category_count = 0,
            .brand_count = 0};
}

}  // namespace

namespace account_verification {

// Gives no value when the account's settings leave nothing to read live; that is neither success
// nor failure, and the caller must handle it. Failed reads are not caught here and reach the
// caller as exceptions.
std::optional<MarketplaceAccountTestResult> verify_marketplace_account(
    const marketplace::MarketplaceAccountCredentialsRow& account, std::string_view marketplace_name) {
    if (account.code == "trendyol") return check_trendyol_account(account, marketplace_name);
    const marketplace::MarketplaceAdapter& adapter = marketplace::adapter_for_code(account.code);
    // Demo data read without a request says nothing about the account: the test reads
    // what the settings make live, the catalogue first, else the orders.
    if (!adapter.fetches_catalog_live(account)) {
        const auto settings = marketplace::parse_marketplace_http_settings(account.settings);
        // Missing settings count as not live, so the orders are read only when order_mode asks for
        // it.
        if (!settings || !marketplace::is_live_mode(settings->order_mode)) return std::nullopt;
        // Orders stand in for the catalogue as the proof of access, which is why the category and
        // brand counts of this result are 0.
        const marketplace::OrderList orders = adapter.fetch_orders(account, 1);
        return MarketplaceAccountTestResult{
            .success = true,
            .marketplace_name = std::string(marketplace_name),
            .message = fmt::format("Bağlantı başarılı. Sipariş adresi okundu: {} sipariş.", orders.size()),
            .category_count = 0,
            .brand_count = 0};
    }
    // Reached only when the adapter reads its catalogue live, so the counts shown to the user come
    // from the marketplace. Nothing read here is stored.
    const marketplace::MarketplaceCatalog catalog = adapter.fetch_catalog(account);
    return MarketplaceAccountTestResult{
        .success = true,
        .marketplace_name = std::string(marketplace_name),
        .message = fmt::format("Bağlantı başarılı. {} kategori ve {} marka okunabildi.",
                               catalog.categories.size(), catalog.brands.size()),
        .category_count = catalog.categories.size(),
        .brand_count = catalog.brands.size()};
}

}  // namespace account_verification

MarketplaceAccountTestResult test_marketplace_account(const AppState& state,
                                                      const TestMarketplaceAccountRequest& request) {
    // Ids start at 1; a form not saved yet has no row to load, so it is refused before the
    // database is touched.
    if (request.account_id < 1) throw Error("Test için kayıtlı bir pazaryeri hesabı seçilmeli.");
    const ActiveCatalogLink active = state.active_catalog_link();
    MarketplaceAccountContext account;
    {
        // The connection goes back to the pool at the end of the block and is not held while the
        // marketplace is being asked.
        db::Connection connection = active.pool.acquire();
        account = marketplace::load_marketplace_account(connection, request.account_id);
    }
    // The profile code comes from the same link as the pool, so account and profile belong
    // together even if the active profile changes meanwhile.
    const marketplace::MarketplaceAccountCredentialsRow adapter_row =
        marketplace::adapter_account(account, active.profile_code);
    // The verification runs inside the watch, under the name of the account test. The lambda
    // borrows adapter_row and account, which outlive the call.
    auto result = marketplace::watch_account_key(
        active.pool, account.account_id, marketplace::kKeyRoadAccountTest, [&] {
            return account_verification::verify_marketplace_account(adapter_row, account.marketplace_name);
        });
    // No value means that no live read was made, so it must not pass as success. The two texts
    // differ in the setting the user has to change: order_mode for the generic API, catalog_mode
    // for the others.
    if (!result) {
        // The generic API has no catalogue to read: only its orders can be.
        if (marketplace::adapter_for_code(account.marketplace_code).code() == "generic") {
            // clang-format off
            throw Error("Bağlantı testi yapılmadı: bu hesabın ayarlarında canlı okunacak bir adres yok; API bilgileri doğrulanmadı. Bağlantıyı sınamak için order_mode ayarını live yapın (sipariş adresi order_path, yoksa /orders okunur).");
            // clang-format on
        }
        // clang-format off
        throw Error("Bağlantı testi yapılmadı: hesap yerel modda bağlantı denenmedi; API bilgileri doğrulanmadı. Canlı bağlantı için catalog_mode ayarını live yapın.");
        // clang-format on
    }
    // The value is present here, as both branches above throw.
    return std::move(*result);
}

}  // namespace velmora
