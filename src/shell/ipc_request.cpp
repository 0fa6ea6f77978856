/*
 * Serves command calls that the page sends as requests on the custom scheme. A call passes the
 * method and origin check, then its name is decoded, its body read within a size limit and wrapped
 * as a JSON or bytes payload, and the host dispatches it. The answer may come back on another
 * thread, so a shared PendingCall keeps the request alive and posts the finishing work to the main
 * thread. Refusals and read errors skip the dispatch and are finished directly. Both roads end in
 * finish_with_body, which builds the WebKit response.
 */
#include "shell/ipc_request.hpp"

#include <gio/gio.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "shell/main_thread.hpp"
#include "shell/scheme.hpp"
#include "shell/shell_trace.hpp"

namespace velmora::shell {

namespace {

// A missing header and an absent header list both give an empty string, so callers need no null
// checks.
std::string header_value(SoupMessageHeaders* headers, const char* name) {
    if (headers == nullptr) return {};
    const char* value = soup_message_headers_get_one(headers, name);
    return value != nullptr ? value : "";
}

// Only pages of the embedded origin may call commands: the request itself, the page it
// comes from and the web view's current page must all lie on it. WebKit sends no Origin
// header on same-origin requests of a custom scheme, so the Referer names the page then.
bool from_embedded_origin(WebKitURISchemeRequest* request) {
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    if (uri == nullptr || !is_embedded_origin_uri(uri)) return false;
    SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
    const std::string origin = header_value(headers, "Origin");
    // A present Origin must equal kOrigin exactly and the Referer is then not consulted; only
    // without an Origin does the Referer decide, and a missing one refuses the call.
    if (!origin.empty()) {
        if (origin != kOrigin) return false;
    } else if (!is_embedded_origin_uri(header_value(headers, "Referer"))) {
        return false;
    }
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    const char* page = view != nullptr ? webkit_web_view_get_uri(view) : nullptr;
    return page != nullptr && is_embedded_origin_uri(page);
}

// Not derived from std::exception, so the handler needs its own catch for it and can answer with
// the fixed size text instead of the general read error.
struct BodyTooLarge {};

// The whole request body; throws with the stream's text when it cannot be read, and
// stops reading once it is longer than kMaxCommandBodyBytes.
std::string read_body(WebKitURISchemeRequest* request) {
    std::string body;
    const std::string declared =
        header_value(webkit_uri_scheme_request_get_http_headers(request), "Content-Length");
    // Refuses by the declared length before reading anything. A missing or non-numeric header
    // passes here, since strtoull gives 0 for the latter; the loop below counts the real bytes.
    if (!declared.empty() && std::strtoull(declared.c_str(), nullptr, 10) > kMaxCommandBodyBytes)
        throw BodyTooLarge{};
    GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
    if (stream == nullptr) return body;
    char buffer[16384];
    GError* error = nullptr;
    bool too_large = false;
    for (;;) {
        gsize read = 0;
        if (!g_input_stream_read_all(stream, buffer, sizeof buffer, &read, nullptr, &error)) break;
        // Checked before appending, so the body never grows past the limit; a body of exactly
        // kMaxCommandBodyBytes is still accepted.
        if (body.size() + read > kMaxCommandBodyBytes) {
            too_large = true;
            break;
        }
        body.append(buffer, read);
        // g_input_stream_read_all returns fewer bytes than asked only at the end of the stream. A
        // 20000-byte body takes two rounds, 16384 and then 3616; one of exactly 16384 needs a
        // second round that reads 0.
        if (read < sizeof buffer) break;
    }
    // Both failure cases leave the loop by break rather than throwing there, so the stream is
    // released on each path.
    g_object_unref(stream);
    if (too_large) throw BodyTooLarge{};
    if (error != nullptr) {
        std::string text = error->message;
        g_error_free(error);
        throw std::runtime_error(text);
    }
    return body;
}

// Expects a path that starts with kIpcPrefix; substr throws if the path is shorter than that. The
// rest is percent-decoded, so "a%20b" becomes "a b", and a malformed escape leaves the raw text as
// the name.
std::string command_name(std::string_view path) {
    const std::string raw(path.substr(kIpcPrefix.size()));
    char* decoded = g_uri_unescape_string(raw.c_str(), nullptr);
    if (decoded == nullptr) return raw;
    std::string name(decoded);
    g_free(decoded);
    return name;
}

// One call in flight. It is answered at most once, on the main thread; a call that the
// native side drops without answering is answered with an error instead of hanging.
class PendingCall {
public:
    // Takes a reference of its own, because the handler returns before the answer arrives.
    PendingCall(WebKitURISchemeRequest* request, std::string name)
        : request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))), name_(std::move(name)) {}
    // Runs on whichever thread lets go of the last reference. The posted work therefore captures
    // copies, as the object is gone by the time it runs, and it also drops the request reference
    // on the main thread.
    ~PendingCall() {
        WebKitURISchemeRequest* request = request_;
        const bool answered = answered_.load();
        std::string name = name_;
        post_to_main([request, answered, name] {
            if (!answered) {
                if (trace_enabled()) std::fprintf(stderr, "ipc %s dropped\n", name.c_str());
                finish_with_body(request, 200, "OK", "application/json",
                                 answer_envelope(CommandAnswer::failure("Komut yanıt vermeden sonlandı.")));
            }
            g_object_unref(request);
        });
    }
    PendingCall(const PendingCall&) = delete;
    PendingCall& operator=(const PendingCall&) = delete;

    static void answer(const std::shared_ptr<PendingCall>& call, CommandAnswer answer) {
        // The exchange lets only the first caller through, even when two threads answer at once;
        // later answers are discarded.
        if (call->answered_.exchange(true)) return;
        // Capturing the shared pointer keeps the call, and with it the request, alive until the
        // response is finished. The destructor then sees answered_ set and only releases the
        // request.
        post_to_main([call, answer = std::move(answer)] {
            // The outcome only, never an error text: the record reader's texts quote the
            // argument values, and credential commands take the same road.
            if (trace_enabled()) {
                std::fprintf(stderr, "ipc %s %s\n", call->name_.c_str(), answer.ok ? "ok" : "error");
            }
            finish_with_body(call->request_, 200, "OK", "application/json", answer_envelope(answer));
        });
    }

private:
    WebKitURISchemeRequest* request_;
    std::string name_;
    std::atomic<bool> answered_{false};
};

}  // namespace

void finish_with_body(WebKitURISchemeRequest* request, int status, const char* reason,
                      std::string_view mime_type, std::string body, SoupMessageHeaders* headers) {
    // The bytes point into this heap string instead of copying it; the free function deletes it
    // when the last reference to the bytes goes, which may be after this function returns.
    auto* owned = new std::string(std::move(body));
    GBytes* bytes = g_bytes_new_with_free_func(
        owned->data(), owned->size(), [](gpointer data) { delete static_cast<std::string*>(data); }, owned);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), reason);
    const std::string content_type(mime_type);
    webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
    if (headers == nullptr) headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    // Replaces values the caller may have set in its own headers, so the content type always
    // matches mime_type and the response is not cached.
    soup_message_headers_replace(headers, "Content-Type", content_type.c_str());
    soup_message_headers_replace(headers, "Cache-Control", "no-store");
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response);
    // Drops only the references made here; the response and the stream hold their own for as long
    // as WebKit still reads the body.
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

void handle_ipc_request(WebKitURISchemeRequest* request, CommandHost* host) {
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    if (method == nullptr || std::string_view(method) != "POST" || !from_embedded_origin(request)) {
        if (trace_enabled()) {
            const std::string origin =
                header_value(webkit_uri_scheme_request_get_http_headers(request), "Origin");
            std::fprintf(stderr, "ipc refused: %s %s (origin \"%s\")\n", method != nullptr ? method : "?",
                         webkit_uri_scheme_request_get_uri(request), origin.c_str());
        }
        finish_with_body(request, 403, "Forbidden", "application/json",
                         answer_envelope(CommandAnswer::failure("Bu komut çağrısı kabul edilmedi.")));
        return;
    }
    const std::string name = command_name(webkit_uri_scheme_request_get_path(request));
    // Without a host the page still gets a normal error envelope, and the body is not read.
    if (host == nullptr) {
        finish_with_body(request, 200, "OK", "application/json",
                         answer_envelope(CommandAnswer::failure("Uygulama henüz hazır değil.")));
        return;
    }

    const std::string content_type =
        header_value(webkit_uri_scheme_request_get_http_headers(request), "Content-Type");
    std::string body;
    try {
        body = read_body(request);
    } catch (const BodyTooLarge&) {
        finish_with_body(request, 200, "OK", "application/json",
                         answer_envelope(CommandAnswer::failure(std::string(kCommandBodyTooLarge))));
        return;
    } catch (const std::exception& e) {
        finish_with_body(
            request, 200, "OK", "application/json",
            answer_envelope(CommandAnswer::failure(std::string("Komut argümanları okunamadı: ") + e.what())));
        return;
    }
    // Matches by prefix, so parameters after the type are accepted. Any other type, or none, is
    // taken as JSON, and an empty body stands for an object without arguments.
    CommandPayload payload = std::string_view(content_type).starts_with("application/octet-stream")
                                 ? CommandPayload::bytes(std::move(body))
                                 : CommandPayload::json(body.empty() ? "{}" : std::move(body));

    // The responder shares ownership of the call: if it is destroyed unused, the last reference
    // goes and the destructor sends the error answer.
    auto call = std::make_shared<PendingCall>(request, name);
    host->dispatch(name, std::move(payload),
                   [call](CommandAnswer answer) { PendingCall::answer(call, std::move(answer)); });
}

}  // namespace velmora::shell
