#pragma once
// The plumbing every live marketplace call shares: the client settings, the URL of an
// account's base and an operation's path, path placeholders, the four authentication
// forms, the seller User-Agent, query strings, error-body cuts and the one-shot GET that
// answers a JSON value.
//
// Safety: values placed into a path are percent-encoded as one segment; query values are
// percent-encoded; header values with control characters are refused (http client);
// credentials go only over https (plain http to loopback hosts, for tests) and a request
// that carries credentials follows no redirect; TLS verification stays on.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/marketplaces/answer_readers.hpp"
#include "core/marketplaces/marketplace_records.hpp"
#include "platform/error.hpp"
#include "platform/http_client.hpp"

namespace velmora::marketplace {

//! The legacy gateway base (http or https, compared ignoring ASCII case) and the current
//! base that replaces it.
inline constexpr std::string_view kLegacyGatewayHost = "api.trendyol.com/sapigw";
inline constexpr std::string_view kCurrentGatewayBase = "https://apigw.trendyol.com";

//! Settings of the requests of one operation; a fresh client is built per operation.
struct MarketplaceHttpClient {
    //! Total time of one request: connection, request and the whole answer.
    std::chrono::milliseconds timeout{std::chrono::seconds(30)};
    std::string user_agent = "VelmoraDesktop/0.1";
    //! Answers longer than this are refused with a clear read error.
    std::size_t max_body_bytes = 64 * 1024 * 1024;
};

//! The status of an answer and its body decoded by the charset of its content type.
struct MarketplaceAnswer {
    long status = 0;
    std::string body;
    //! The answer's Retry-After header, as sent.
    std::optional<std::string> retry_after;
    //! The answer's Content-Type header, as sent; empty without one.
    std::string content_type;
    //! The answer's Link header (its pages), as sent.
    std::optional<std::string> link;
};

//! A marketplace answered a request with a status outside 2xx. `what()` is the text the
//! user sees; `retry_after_seconds` is the wait its Retry-After header asked for (seconds
//! or an HTTP date), when it sent one that reads.
class MarketplaceStatusError : public Error {
public:
    MarketplaceStatusError(const std::string& text, long status, std::optional<std::int64_t> retry_after)
        : Error(text), status_(status), retry_after_(retry_after) {}
    long status() const { return status_; }
    std::optional<std::int64_t> retry_after_seconds() const { return retry_after_; }

private:
    long status_;
    std::optional<std::int64_t> retry_after_;
};

//! The account's settings cannot make a request at all: a blank base URL, path or required
//! setting, an unsupported auth form or method. Nothing went out, and trying again
//! without changing the settings cannot succeed, so it is not retried.
class SettingsFault : public Error {
public:
    using Error::Error;
};

//! Throws MarketplaceStatusError with `text` for the answer's status and Retry-After.
[[noreturn]] void throw_status_error(const std::string& text, const MarketplaceAnswer& answer);

//! Why an exchange failed: before the answer's head (the request failed) or while its
//! body was read.
struct MarketplaceExchangeError {
    bool head_received = false;
    std::string text;
    //! The status of the head, when one was received.
    long status = 0;
    //! Bytes of the request went out: with no head, the peer may still have acted on it.
    bool request_sent = false;
    http::TransportCause cause = http::TransportCause::Other;
    //! The transport's own words without the address, masked like `text`.
    std::string detail;
};

//! The seller's sentence for an answer of `status` that is no success, by class and with
//! the next step; `subject` names the request ("Pazaryeri fiyat/stok isteği"). 429 and 5xx
//! say to wait and retry, 401/403 point at the API keys, 404 at the address and path.
//! `detail` (a short excerpt of the answer) follows as "Ayrıntı: …" where the answer itself
//! says what was refused (403 and the other 4xx). A 3xx says the request was sent elsewhere.
std::string status_failure_text(std::string_view subject, long status, std::string_view detail);

//! Whether a refusal of `status` passes by itself (429, 5xx), so a planned retry may mend it.
bool temporary_status(long status);

//! A temporary refusal (429, 5xx) whose retry is planned, said as a wait: no advice to try
//! again, since the job comes back by itself; the interface adds when.
std::string status_wait_text(long status);

//! The sentence for an exchange that failed before or while its answer came: time-out,
//! name, connection and TLS failures point at the network, the transport's own words
//! following as "Ayrıntı: …" without the address; a request refused before it went out
//! (an address, a header) names its own cause.
std::string exchange_failure_text(std::string_view subject, const MarketplaceExchangeError& error);

MarketplaceHttpClient build_marketplace_http_client();

//! The trimmed value, else throws "{name} bos olamaz.".
std::string required_setting_text(const std::optional<std::string>& value, std::string_view name);

//! Base and path joined by one "/"; the legacy gateway base becomes the current one.
//! Throws "base_url bos olamaz." or "path bos olamaz.".
std::string marketplace_url(const std::optional<std::string>& base_url, std::string_view path);

//! Replaces `{supplierId}` and `{sellerId}` by the trimmed supplier id, percent-encoded
//! as one path segment. Throws "supplier_id bos olamaz." when the path needs one, and a
//! SettingsFault naming any other placeholder, which nothing fills.
std::string fill_path_placeholders(std::string_view path, const std::optional<std::string>& supplier_id);

//! Adds the authentication of `auth_type` ("none" when absent, "basic", "bearer",
//! "api-key-header"); throws "Desteklenmeyen auth_type: {}" or "{credential} bos olamaz.".
void apply_marketplace_auth(http::Request& request, const std::optional<std::string>& auth_type,
                            const MarketplaceCredentials& credentials);

//! User-Agent "{supplier id} - SelfIntegration" when the supplier id is not blank.
void apply_self_integration_agent(http::Request& request, const std::optional<std::string>& supplier_id);

//! At most 500 bytes, cut on a character boundary and followed by "..." when longer.
std::string truncate_error_body(std::string_view body);

//! "name=value" pairs of numbers joined by "&", after "?" or "&"; nothing encoded.
std::string append_query_pairs(std::string url,
                               std::initializer_list<std::pair<std::string_view, std::uint64_t>> pairs);

//! "name=value" pairs with each value percent-encoded byte by byte (unreserved kept).
std::string build_query_string(std::string url,
                               const std::vector<std::pair<std::string, std::string>>& pairs);

//! The three-digit status, a blank and its reason phrase ("<unknown status code>").
std::string status_text(long status);

//! A GET or send with the client's User-Agent, time-out and body cap. The answer's body
//! and the error texts come with the request's credentials masked (SecretScrubber), so
//! every text built from them is safe to show, log and store. Throws
//! MarketplaceExchangeError.
MarketplaceAnswer exchange(const MarketplaceHttpClient& client, http::Request request);

//! One GET answering a JSON value; every failure throws the read-side text.
Json marketplace_request_json(const MarketplaceHttpClient& client,
                              const std::optional<std::string>& auth_type,
                              const std::optional<std::string>& supplier_id,
                              const std::optional<std::string>& base_url, std::string_view path,
                              const MarketplaceCredentials& credentials);

//! A JSON answer with the headers a paged read follows.
struct MarketplaceJsonAnswer {
    Json body;
    std::optional<std::string> link;
};

//! `marketplace_request_json` that keeps the answer's Link header.
MarketplaceJsonAnswer marketplace_request_json_answer(const MarketplaceHttpClient& client,
                                                      const std::optional<std::string>& auth_type,
                                                      const std::optional<std::string>& supplier_id,
                                                      const std::optional<std::string>& base_url,
                                                      std::string_view path,
                                                      const MarketplaceCredentials& credentials);

//! Number of approved products of the seller, optionally of one listing status
//! ("onSale" or "notOnSale"; any other filter is refused).
std::uint64_t count_approved_products(const MarketplaceHttpClient& client,
                                      const std::optional<std::string>& base_url,
                                      const std::string& supplier_id,
                                      const MarketplaceCredentials& credentials,
                                      const std::optional<std::string>& auth_type,
                                      const std::optional<std::string>& status_filter);

//! A JSON text read as one value; throws JsonReadError's text as velmora::Error.
Json parse_json_text(std::string_view text);

}  // namespace velmora::marketplace
