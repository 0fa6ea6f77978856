/*
 * Runs an account's marketplace calls over HTTP: product, price/stock and invoice link sends, plus
 * order and catalog reads. Each operation first opens a gate from the account's settings and
 * credentials, and a closed gate makes it return nothing before any request leaves. The sends
 * share one path: a constant entry picks the settings fields, the request is built and exchanged,
 * and the answer, or the way the exchange broke, becomes an outcome that the public function turns
 * into its own result or an exception. The reads take arrays out of JSON answers and normalize
 * them, following pages where needed. Nothing is kept between calls.
 */
#include "core/marketplaces/live_operations.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "core/marketplaces/answer_body.hpp"
#include "core/marketplaces/answer_verdicts.hpp"
#include "core/marketplaces/batch_evaluation.hpp"
#include "core/marketplaces/order_normalizer.hpp"
#include "core/marketplaces/order_page_reader.hpp"
#include "platform/error.hpp"
#include "platform/text.hpp"
#include "records/json_writer.hpp"

namespace velmora::marketplace {

namespace {

// Serves both as the size asked for and as the mark of a full page: a page with fewer brands ends
// the read, so the two uses must stay the same number.
constexpr std::uint64_t kBrandPageSize = 1000;
// Keeps the brand loop finite even if full pages never stop coming: 1000 pages of 1000 brands is
// at most 1,000,000 brands in one read.
constexpr std::uint64_t kBrandPageLimit = 1000;

// One kind of send: its settings, its label in error texts and its success sentence.
struct SendKind {
    // The settings are named by pointers to members and read as settings.*kind.mode, so one code
    // path serves every kind and a new kind needs only another constant.
    SettingsField mode;
    SettingsField path;
    SettingsField method;
    // When the account sets this path, it is handed to the judge of the answer and is also the
    // first place the marketplace's own message is looked for.
    SettingsField message_path;
    // Placed inside sentences such as "Pazaryeri {} isteği", so it has to read as a lower-case
    // phrase in the middle of Turkish text.
    std::string_view label;
    std::string_view success;
    // With no text found at the message path, true lets a summary of the parsed answer stand in;
    // false leaves that step out.
    bool summary_fallback;
    bool judged;  // its answer says how the send came out
};

// The only kind sent with an update id; in that case the method setting named here is overridden
// by PUT.
constexpr SendKind kProductSend{&MarketplaceHttpSettings::submit_mode,
                                &MarketplaceHttpSettings::submit_path,
                                &MarketplaceHttpSettings::submit_method,
                                &MarketplaceHttpSettings::submit_response_message_path,
                                "ürün gönderim",
                                "Canlı ürün gönderim HTTP isteği başarılı.",
                                true,
                                true};
constexpr SendKind kPriceStockSend{&MarketplaceHttpSettings::price_stock_mode,
                                   &MarketplaceHttpSettings::price_stock_path,
                                   &MarketplaceHttpSettings::price_stock_method,
                                   &MarketplaceHttpSettings::price_stock_response_message_path,
                                   "fiyat/stok",
                                   "Canlı fiyat/stok HTTP isteği başarılı.",
                                   true,
                                   true};
// Without the summary fallback, the message carries marketplace words only from the configured
// message path or from a plain-text body.
constexpr SendKind kInvoiceLinkSend{&MarketplaceHttpSettings::invoice_submission_mode,
                                    &MarketplaceHttpSettings::invoice_submission_path,
                                    &MarketplaceHttpSettings::invoice_submission_method,
                                    &MarketplaceHttpSettings::invoice_submission_response_message_path,
                                    "fatura link gönderim",
                                    "Canlı fatura link gönderim HTTP isteği başarılı.",
                                    false,
                                    false};

// What the steps of a send hand to the public functions. When unread is true the verdict must not
// be passed on as a judgement: after a broken exchange it is just the default value.
struct SendOutcome {
    // Stays null unless the body was read as JSON or XML, so lookups for ids and messages also run
    // on a null value.
    Json answer;
    // Shown to the seller: the success sentence with any marketplace words added, or the reason
    // the outcome could not be read.
    std::string message;
    //! Nothing in the answer says how the send came out, and it names no batch to ask.
    bool unread = false;
    long status = 200;
    //! What the answer says of the send (answer_verdicts.hpp).
    MarketplaceBatchResult verdict;
};

// Said of a 202: the marketplace queued the send and has not said how it came out.
constexpr std::string_view kQueuedText =
    "Pazaryeri isteği sıraya aldı (HTTP 202); sonucunu henüz bildirmedi, gönderim doğrulanamadı.";

// Changes only the bytes a to z, whatever the locale, so a method setting of "post" or "Put"
// passes the check in build_send_request while other bytes stay as they are.
std::string upper_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// The request of a send: an update goes to the listing's own address, by PUT.
http::Request build_send_request(const LiveGate& gate, const SendKind& kind, const std::string& body,
                                 const std::optional<std::string>& update_id) {
    const MarketplaceHttpSettings& settings = gate.settings;
    // An update id wins over the method setting; otherwise the setting is used, and POST when
    // there is none.
    const std::string method_text = update_id ? "PUT" : (settings.*kind.method).value_or("POST");
    // Placeholders are filled before the update id is added, so an id that happens to look like a
    // placeholder is never substituted.
    std::string path = fill_path_placeholders(gate.path, settings.supplier_id);
    if (update_id) {
        while (!path.empty() && path.back() == '/') path.pop_back();
        // The trailing slashes are gone by now, so "/products/" with id 42 gives "/products/42"
        // and not a double slash. Encoding keeps a slash inside the id from splitting it into two
        // segments.
        path += "/" + http::encode_path_segment(*update_id);
    }
    const std::string url = marketplace_url(gate.base_url, path);
    const std::string method = upper_ascii(method_text);
    // A method such as GET or DELETE is a fault in the settings and throws here, before anything
    // is sent.
    if (method != "PUT" && method != "POST" && method != "PATCH")
        throw SettingsFault("Desteklenmeyen submit_method: " + method);

    http::Request request;
    request.method = method;
    request.url = url;
    request.body = body;
    request.headers.push_back({"Content-Type", "application/json"});
    // Authentication is applied by the account's auth type once method, URL and body are set, and
    // the headers it may add join those already on the request.
    apply_marketplace_auth(request, settings.auth_type, gate.credentials);
    apply_self_integration_agent(request, settings.supplier_id);
    request.headers.push_back({"Accept", "application/json"});
    return request;
}

// An exchange that broke off: a 2xx head is the marketplace's acceptance, whatever became
// of the body after it; a request that left and got no head has an unknown outcome; the
// rest is a failure.
SendOutcome broken_exchange_outcome(const SendKind& kind, const MarketplaceExchangeError& e) {
    // This test comes first because a 2xx head settles that the send was taken. It returns rather
    // than throws, and unread makes the callers treat the result as unconfirmed instead of failed.
    if (e.head_received && e.status >= 200 && e.status <= 299) {
        return SendOutcome{.answer = Json(),
                           .message = fmt::format("Pazaryeri {} isteğini aldı (HTTP {}) ancak cevabı yarıda "
                                                  "kesildi ({}); sonuç doğrulanamadı.",
                                                  kind.label, e.status, e.detail),
                           .unread = true};
    }
    const std::string subject = fmt::format("Pazaryeri {} isteği", kind.label);
    // A head with another status is a known refusal, so it is a plain Error even though the body
    // was cut off.
    if (e.head_received) throw Error(exchange_failure_text(subject, e));
    // The split here decides whether a caller may treat the send as not done. Once the request has
    // left, the marketplace may have acted on it, so the exception type must differ from the plain
    // Error below, which covers a request that never went out.
    if (e.request_sent) {
        throw SendOutcomeUnknown(
            fmt::format("Pazaryeri {} isteğinin sonucu bilinmiyor: {} İstek pazaryerine ulaşmış olabilir.",
                        kind.label, exchange_failure_text(subject, e)));
    }
    throw Error(exchange_failure_text(subject, e));
}

// A status outside 2xx is the marketplace's refusal, said with what its body tells.
void refuse_unless_taken(const SendKind& kind, const MarketplaceAnswer& answer) {
    // Everything outside 200 to 299 is refused, so a 302 that arrives here throws just as a 400
    // does. Code after this call can rely on a 2xx status.
    if (answer.status >= 200 && answer.status <= 299) return;
    throw_status_error(status_failure_text(fmt::format("Pazaryeri {} isteği", kind.label), answer.status,
                                           answer_reason(answer.body, answer.content_type)),
                       answer);
}

// A taken send's answer, its verdict and its message.
SendOutcome read_taken_answer(const std::string& code, const MarketplaceHttpSettings& settings,
                              const SendKind& kind, const MarketplaceAnswer& answer) {
    SendOutcome outcome;
    outcome.status = answer.status;
    AnswerBody body = read_answer_body(answer.body, answer.content_type);
    // Only the value is moved out of body; its form and text are still needed below for the
    // message. A plain-text or unreadable body leaves the answer null.
    if (body.form == BodyForm::json || body.form == BodyForm::xml) outcome.answer = std::move(body.value);
    const auto& message_path = settings.*kind.message_path;
    // The judge works from the raw body and content type, so moving the parsed value out above
    // does not affect it. The status goes along as well, since a 202 means something other than a
    // 200.
    outcome.verdict = judge_send_body(code, answer.body, answer.content_type, message_path, answer.status);
    // Not understood, and no batch to ask about later: held, and the seller reads why.
    if (!outcome.verdict.is_completed && outcome.verdict.status == "unknown" &&
        !batch_request_id_of(outcome.answer)) {
        // All three conditions are needed. An unknown verdict with a batch id falls through to the
        // normal message, because the batch can still be asked about later.
        outcome.unread = true;
        outcome.message = outcome.verdict.message;
        return outcome;
    }
    // The marketplace's words are sought in order: the configured path, then a summary where the
    // kind allows it and there is a parsed answer, then the plain text cut to length. The first
    // one found wins, so a settings path overrides the summary.
    std::optional<std::string> api_message;
    if (message_path) api_message = json_text_at_path(outcome.answer, *message_path);
    if (!api_message && kind.summary_fallback && !outcome.answer.is_null())
        api_message = summarize_batch_answer(outcome.answer);
    if (!api_message && body.form == BodyForm::text) api_message = truncate_error_body(body.said);
    // A 202 gets the queued sentence after the success sentence, so the seller is not told that a
    // merely accepted send is finished.
    outcome.message = append_api_message(
        answer.status == 202 ? fmt::format("{} {}", kind.success, kQueuedText) : std::string(kind.success),
        api_message);
    return outcome;
}

// Sends `body` by the send kind's settings and reads its answer and message.
SendOutcome send_live(const MarketplaceHttpClient& client, const std::string& code, const LiveGate& gate,
                      const SendKind& kind, const std::string& body,
                      const std::optional<std::string>& update_id = std::nullopt) {
    // Built outside the try block, so a settings fault leaves as itself and is never mistaken for
    // a broken exchange.
    http::Request request = build_send_request(gate, kind, body, update_id);
    MarketplaceAnswer answer;
    try {
        // Only a broken exchange is turned into an outcome here; any other exception passes
        // through to the caller.
        answer = exchange(client, std::move(request));
    } catch (const MarketplaceExchangeError& e) {
        return broken_exchange_outcome(kind, e);
    }
    refuse_unless_taken(kind, answer);
    return read_taken_answer(code, gate.settings, kind, answer);
}

// Joins the gate and the send for all three kinds. The gate is returned with the outcome because
// the product send still needs its settings to find the external id in the answer.
std::optional<std::pair<LiveGate, SendOutcome>> send_if_live(
    const MarketplaceHttpClient& client, const Account& account, const SendKind& kind,
    const std::string& body, std::string_view default_path,
    const std::optional<std::string>& update_id = std::nullopt) {
    auto gate = open_live_gate(account, kind.mode, kind.path, default_path);
    if (!gate) return std::nullopt;
    SendOutcome outcome = send_live(client, account.code, *gate, kind, body, update_id);
    // The gate may be moved only now, since send_live reads it by reference.
    return std::pair{std::move(*gate), std::move(outcome)};
}

}  // namespace

std::optional<LiveGate> open_live_gate(const Account& account, SettingsField mode, SettingsField path,
                                       std::string_view default_path) {
    auto settings = parse_marketplace_http_settings(account.settings);
    // Missing settings and a mode that is not live end the same way, with no value and no check of
    // the base URL or credentials. An account that is not live can therefore hold incomplete ones
    // without an error.
    if (!settings || !is_live_mode((*settings).*mode)) return std::nullopt;
    LiveGate gate;
    gate.base_url = required_setting_text(settings->base_url, "base_url");
    // Only an absent setting takes the default; a path that is present is kept exactly as written.
    gate.path = ((*settings).*path).value_or(std::string(default_path));
    gate.credentials = parse_marketplace_credentials(account.credentials_encrypted);
    // Moved last, because the base URL and the path above are still read from these settings.
    gate.settings = std::move(*settings);
    return gate;
}

// Reads the order list with a single request and follows no further pages; fetch_order_pages_live
// is the one that does.
std::optional<OrderList> fetch_orders_live(const MarketplaceHttpClient& client, const Account& account,
                                           std::string_view default_path) {
    auto gate = open_live_gate(account, &MarketplaceHttpSettings::order_mode,
                               &MarketplaceHttpSettings::order_path, default_path);
    if (!gate) return std::nullopt;
    const MarketplaceHttpSettings& s = gate->settings;
    const Json answer = marketplace_request_json(client, s.auth_type, s.supplier_id, gate->base_url,
                                                 gate->path, gate->credentials);
    // The account's own path heads the list of places to look, ahead of the usual keys, and
    // "orders" takes its place when it is not set.
    const Json& orders = json_array_at_path(
        answer, {s.order_array_path.value_or("orders"), "orders", "content", "data.orders", "data.content"});
    return normalize_marketplace_orders(orders, s.order_items_path.value_or("items"));
}

namespace {

constexpr std::int64_t kOrderTotalLimit = 5000;

// Leaves the path untouched when there is nothing to add, so an account without filters asks for
// its path exactly as set.
std::string with_query(std::string path, const std::vector<std::pair<std::string, std::string>>& pairs) {
    return pairs.empty() ? path : build_query_string(std::move(path), pairs);
}

}  // namespace

std::optional<OrderPagesRead> fetch_order_pages_live(const MarketplaceHttpClient& client,
                                                     const Account& account, std::string_view default_path,
                                                     const MarketplaceOrderPageRequest& window) {
    auto gate = open_live_gate(account, &MarketplaceHttpSettings::order_mode,
                               &MarketplaceHttpSettings::order_path, default_path);
    if (!gate) return std::nullopt;
    const MarketplaceHttpSettings& s = gate->settings;
    // Gives the trimmed key, or nothing for a missing or blank one, so a setting of only spaces
    // counts as not set and never yields a query pair with an empty name.
    const auto named = [](const std::optional<std::string>& key) {
        return key && !text::trim(*key).empty() ? std::optional(std::string(text::trim(*key))) : std::nullopt;
    };
    std::vector<std::pair<std::string, std::string>> filters;
    // A filter goes out only when the settings name its key and the window has a value; with
    // either one missing, the request is simply not narrowed by it.
    if (const auto key = named(s.order_start_date_param); key && window.start_date_ms)
        filters.emplace_back(*key, std::to_string(*window.start_date_ms));
    if (const auto key = named(s.order_end_date_param); key && window.end_date_ms)
        filters.emplace_back(*key, std::to_string(*window.end_date_ms));
    if (const auto key = named(s.order_status_param);
        key && window.status && !text::trim(*window.status).empty())
        filters.emplace_back(*key, std::string(text::trim(*window.status)));
    // Forced into 1 to 5000: a limit of 0 becomes 1 and 20000 becomes 5000. The lower bound also
    // keeps the cast to an unsigned size from turning a negative limit into a huge one.
    const std::size_t total_limit =
        static_cast<std::size_t>(std::clamp<std::int64_t>(window.limit, 1, kOrderTotalLimit));

    // The follower gets the same path and filters as the first request, which it needs to build
    // later page addresses that keep the date and status window.
    PageFollower follower({.path = gate->path,
                           .filters = filters,
                           .base_url = gate->base_url,
                           .page_param = named(s.order_page_param).value_or("page"),
                           .next_path = s.order_next_path,
                           .total_pages_path = s.order_total_pages_path,
                           .current_page_path = s.order_current_page_path});
    OrderPageReader reader;
    // An alias into the reader, not a copy, so the limit checks below see the orders that each
    // page adds.
    OrderList& collected = reader.read.orders;
    // The first request carries the filters but no page parameter; later addresses come from the
    // follower.
    std::optional<std::string> next_path = with_query(gate->path, filters);
    // Every page followed adds an order (an empty or repeated page ends the read), so the
    // limit bounds the number of requests.
    for (std::int64_t read = 0; next_path; ++read) {
        // Checked only when another page is already known, so setting more_waiting is accurate
        // here: orders remain that this read will not fetch.
        if (collected.size() >= total_limit) {
            reader.read.more_waiting = true;
            break;
        }
        // Lives outside the lambda so the next address survives the call. It starts empty for each
        // page and is used only if the page was taken.
        std::optional<std::string> following;
        // Pages are counted from 1 here although read starts at 0. A false result ends the loop
        // with the orders gathered so far.
        const bool taken = reader.read_page(read + 1, [&] {
            const MarketplaceJsonAnswer answer = marketplace_request_json_answer(
                client, s.auth_type, s.supplier_id, gate->base_url, *next_path, gate->credentials);
            const Json& orders = json_array_at_path(
                answer.body, {s.order_array_path.value_or("orders"), "orders", "content", "data.orders",
                              "data.content", "data.items", "items", "results", "data"});
            following =
                take_order_page(follower, reader.read, answer.body,
                                normalize_marketplace_orders(orders, s.order_items_path.value_or("items")),
                                read + 1, answer.link)
                    .next_path;
        });
        if (!taken) break;
        next_path = std::move(following);
    }
    // Whole pages are added, so the last one can overshoot. With a limit of 50 and pages of 40,
    // two pages give 80; the 30 extra are cut and reported as waiting, even when no further page
    // was named.
    if (collected.size() > total_limit) {
        collected.resize(total_limit);
        reader.read.more_waiting = true;
    }
    // The move is needed because read is a member of reader, which return would otherwise copy.
    return std::move(reader.read);
}

std::optional<MarketplaceCatalog> fetch_catalog_live(const MarketplaceHttpClient& client,
                                                     const Account& account,
                                                     std::string_view default_category_path,
                                                     std::string_view default_brand_path) {
    // One mode setting governs both lists, so categories and brands are live together or not at
    // all.
    auto gate = open_live_gate(account, &MarketplaceHttpSettings::catalog_mode,
                               &MarketplaceHttpSettings::category_path, default_category_path);
    if (!gate) return std::nullopt;
    const MarketplaceHttpSettings& s = gate->settings;
    const std::string brand_path = s.brand_path.value_or(std::string(default_brand_path));
    const auto get = [&](std::string_view path) {
        return marketplace_request_json(client, s.auth_type, s.supplier_id, gate->base_url, path,
                                        gate->credentials);
    };
    // Asked before any brand page, so a failing category request ends the operation before the
    // long brand read starts. It is parsed only at the end.
    const Json category_answer = get(gate->path);

    MarketplaceCatalog catalog;
    if (account.code == "trendyol" && brand_path.find("/integration/product/brands") != std::string::npos) {
        // Brands come in pages of 1000, one request after another, up to a short page. A
        // page that repeats the page before is asked once more; repeated again, the read
        // stops, so no brand is lost behind a count that says otherwise.
        std::vector<MarketplaceCatalogBrand> previous;
        const auto same_ids = [](const std::vector<MarketplaceCatalogBrand>& a,
                                 const std::vector<MarketplaceCatalogBrand>& b) {
            // An empty page never counts as a repeat. Without that, an empty first page would
            // equal the empty starting value of previous and be reported as an error.
            return !a.empty() && a.size() == b.size() &&
                   std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
                       return x.marketplace_brand_id == y.marketplace_brand_id;
                   });
        };
        // With 2500 brands, pages 0, 1 and 2 bring 1000, 1000 and 500, and the third ends the
        // loop. With exactly 2000, the third page comes back empty and ends it.
        for (std::uint64_t page = 0; page < kBrandPageLimit; ++page) {
            const auto read_page = [&] {
                const Json answer =
                    get(append_query_pairs(brand_path, {{"page", page}, {"size", kBrandPageSize}}));
                return parse_marketplace_brands(json_array_at_single_path(answer, "brands"));
            };
            std::vector<MarketplaceCatalogBrand> brands = read_page();
            if (same_ids(brands, previous)) brands = read_page();
            // Throwing drops the brands gathered so far, so the caller never receives a partial
            // catalog. The text counts pages from 1, hence page + 1.
            if (same_ids(brands, previous))
                throw Error(fmt::format(
                    "Trendyol marka listesinin {}. sayfası bir önceki sayfanın aynısı geldi; markalar "
                    "kaydedilmedi. Biraz sonra yeniden deneyin.",
                    page + 1));
            // Has to be copied before the insert below moves the brands out; otherwise the next
            // page would be compared with moved-from ids.
            previous = brands;
            const std::size_t count = brands.size();
            catalog.brands.insert(catalog.brands.end(), std::make_move_iterator(brands.begin()),
                                  std::make_move_iterator(brands.end()));
            if (count < kBrandPageSize) break;
        }
    } else {
        // Any other marketplace or brand path is read with one request, and the array path setting
        // applies only here.
        const Json answer = get(brand_path);
        catalog.brands = parse_marketplace_brands(
            json_array_at_single_path(answer, s.brand_array_path.value_or("brands")));
    }
    catalog.categories =
        parse_categories_at_path(category_answer, s.category_array_path.value_or("categories"));
    return catalog;
}

// Returns the verdict in the result instead of acting on it, so a completed refusal inside a 2xx
// answer comes back as a value and the caller has to check it.
std::optional<MarketplaceSubmitResult> submit_product_live(const MarketplaceHttpClient& client,
                                                           const Account& account, const std::string& body,
                                                           std::string_view default_path,
                                                           const std::optional<std::string>& update_id) {
    auto sent = send_if_live(client, account, kProductSend, body, default_path, update_id);
    if (!sent) return std::nullopt;
    const auto& [gate, outcome] = *sent;
    MarketplaceSubmitResult result{.marketplace_code = account.code,
                                   .message = outcome.message,
                                   .external_product_id = std::nullopt,
                                   .batch_request_id = std::nullopt,
                                   .unconfirmed = outcome.unread};
    // Looked up only when the settings say where the id is; there is no usual key to fall back on.
    if (gate.settings.submit_response_id_path)
        result.external_product_id =
            json_text_at_path(outcome.answer, *gate.settings.submit_response_id_path);
    result.batch_request_id = batch_request_id_of(outcome.answer);
    // Left empty for an unread answer, so that a default verdict is not taken for the
    // marketplace's own.
    if (!outcome.unread) result.verdict = outcome.verdict;
    return result;
}

std::optional<MarketplacePriceStockResult> submit_price_stock_live(const MarketplaceHttpClient& client,
                                                                   const Account& account,
                                                                   const std::string& body,
                                                                   std::string_view default_path) {
    auto sent = send_if_live(client, account, kPriceStockSend, body, default_path);
    if (!sent) return std::nullopt;
    const auto& [gate, outcome] = *sent;
    // Follows the same rule as the product send: unconfirmed and verdict exclude each other, and a
    // refusal is returned, not thrown.
    return MarketplacePriceStockResult{
        .marketplace_code = account.code,
        .message = outcome.message,
        .batch_request_id = batch_request_id_of(outcome.answer),
        .unconfirmed = outcome.unread,
        .verdict = outcome.unread ? std::nullopt : std::optional(outcome.verdict)};
}

std::optional<MarketplaceInvoiceLinkResult> submit_invoice_link_live(
    const MarketplaceHttpClient& client, const Account& account, const MarketplaceInvoiceLinkPayload& payload,
    std::string_view default_path) {
    // The payload is written as JSON before the gate is looked at, and the string then selects the
    // overload below that does the sending.
    return submit_invoice_link_live(client, account, write_json(payload), default_path);
}

std::optional<MarketplaceInvoiceLinkResult> submit_invoice_link_live(const MarketplaceHttpClient& client,
                                                                     const Account& account,
                                                                     const std::string& body,
                                                                     std::string_view default_path) {
    auto sent = send_if_live(client, account, kInvoiceLinkSend, body, default_path);
    if (!sent) return std::nullopt;
    const auto& [gate, outcome] = *sent;
    // A 2xx that refuses the link in its own words is a refusal, not a send; one that says
    // neither leaves the link unsent as far as anyone knows.
    const MarketplaceBatchResult& verdict = outcome.verdict;
    // This check must come before the next one: a completed refusal is a certain failure and
    // throws a plain Error, while the next check is left with the cases nobody can decide.
    if (!outcome.unread && verdict.is_completed && !verdict.is_success)
        throw Error(fmt::format("Pazaryeri fatura linkini reddetti: {}", verdict.message));
    // Stricter than the other sends: an unread answer or a verdict still open, such as a queued
    // one, throws here instead of returning an unconfirmed result.
    if (outcome.unread || !verdict.is_completed)
        throw SendOutcomeUnknown(fmt::format("Fatura linki gönderildi sayılmadı. {}", outcome.message));
    // Reached only with a verdict that is both completed and successful, so the result needs no
    // field for doubt.
    return MarketplaceInvoiceLinkResult{.marketplace_code = account.code, .message = outcome.message};
}

}  // namespace velmora::marketplace
