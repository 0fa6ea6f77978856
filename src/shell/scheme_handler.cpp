/*
 * Answers the requests the web view makes on the custom scheme. Registration ties one callback to
 * the web context; the callback hands paths under the command prefix to the command handler and
 * looks up the rest in the embedded asset table. The command host is set apart from registration
 * and read afresh for each command call.
 */
#include "shell/scheme_handler.hpp"

#include <gio/gio.h>
#include <libsoup/soup.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "assets/embedded_assets.hpp"
#include "shell/ipc_request.hpp"
#include "shell/scheme.hpp"

namespace velmora::shell {

namespace {

// Not owned here. It is null until `set_command_host` runs, and again once the main loop has
// ended.
CommandHost* g_host = nullptr;

// Answers a file request from the embedded table, with the fallback order of the table.
void serve_file(WebKitURISchemeRequest* request) {
    const char* path = webkit_uri_scheme_request_get_path(request);
    assets::ServedAsset asset;
    const assets::ServeStatus status = assets::serve_asset(path != nullptr ? path : "", asset);
    if (status == assets::ServeStatus::Found) {
        SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
        // The start page alone carries the policy, since a browser applies a document's policy to
        // what that document loads.
        if (asset.start_page) {
            const std::string policy(assets::content_security_policy());
            soup_message_headers_append(headers, "Content-Security-Policy", policy.c_str());
        }
        finish_with_body(request, 200, "OK", asset.mime_type, std::move(asset.body), headers);
        return;
    }
    const bool undecodable = status == assets::ServeStatus::Undecodable;
    GError* error = g_error_new(G_IO_ERROR, undecodable ? G_IO_ERROR_INVALID_DATA : G_IO_ERROR_NOT_FOUND,
                                undecodable ? "Dosya çözülemedi: %s" : "Dosya bulunamadı: %s",
                                path != nullptr ? path : "");
    webkit_uri_scheme_request_finish_error(request, error);
    // The request keeps its own copy of the error, so this one is freed here.
    g_error_free(error);
}

void on_velmora_request(WebKitURISchemeRequest* request, gpointer) {
    const char* path = webkit_uri_scheme_request_get_path(request);
    // The prefix ends in a slash, so `/ipc` alone is looked up as a file.
    if (path != nullptr && std::string_view(path).starts_with(kIpcPrefix)) {
        handle_ipc_request(request, g_host);
        return;
    }
    serve_file(request);
}

}  // namespace

void register_velmora_scheme(WebKitWebContext* context) {
    const std::string scheme(kScheme);
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_velmora_request, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

void set_command_host(CommandHost* host) { g_host = host; }

}  // namespace velmora::shell
