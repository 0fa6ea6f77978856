#include "shell/link_opener.hpp"

#include <gio/gio.h>

#include <cstdio>
#include <string>

#include "shell/scheme.hpp"

namespace velmora::shell {

namespace {

constexpr const char* kHandlerName = "velmoraOpener";

// Acts on a click only when no handler cancelled it, with the primary button and without
// Meta or Alt, on the nearest anchor of the composed path that has an href, when the link
// opens a new window (target "_blank", Ctrl or Shift) and its scheme is one of four.
constexpr const char* kPageScript = R"JS((function () {
  var schemes = ['http:', 'https:', 'mailto:', 'tel:'];
  window.addEventListener('click', function (event) {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    var path = event.composedPath();
    var anchor = null;
    for (var i = 0; i < path.length; i++) {
      if (path[i].nodeName === 'A') { anchor = path[i]; break; }
    }
    if (!anchor || !anchor.href) return;
    if (!(anchor.target === '_blank' || event.ctrlKey || event.shiftKey)) return;
    var url;
    try { url = new URL(anchor.href); } catch (e) { return; }
    if (schemes.indexOf(url.protocol) < 0) return;
    event.preventDefault();
    window.webkit.messageHandlers.velmoraOpener.postMessage(url.href);
  });
})();)JS";

void delete_opener(gpointer data, GClosure*) { delete static_cast<UrlOpener*>(data); }

// The page's word is not trusted: every address is checked again here.
void open_checked(gpointer opener, const char* url) {
    if (url != nullptr && is_openable_url(url)) (*static_cast<UrlOpener*>(opener))(url);
}

bool launch(const std::string& url) {
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
        std::fprintf(stderr, "Bağlantı açılamadı: %s\n",
                     error != nullptr ? error->message : "bilinmeyen hata");
        g_clear_error(&error);
        return false;
    }
    return true;
}

void on_open_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!jsc_value_is_string(value)) return;
    char* url = jsc_value_to_string(value);
    open_checked(data, url);
    g_free(url);
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        return FALSE;
    }
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = webkit_uri_request_get_uri(request);
    const bool embedded = uri != nullptr && is_embedded_origin_uri(uri);
    if (embedded && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    // Another origin (a link, a dropped file, a script) or a new window: never in the
    // view. Only what the user started goes to the system, and only with an allowed scheme.
    webkit_policy_decision_ignore(decision);
    if (!embedded && uri != nullptr &&
        hands_navigation_to_system(uri, webkit_navigation_action_is_user_gesture(action),
                                   webkit_navigation_action_get_mouse_button(action),
                                   webkit_navigation_action_get_modifiers(action))) {
        (*static_cast<UrlOpener*>(data))(uri);
    }
    return TRUE;
}

}  // namespace

bool is_openable_url(std::string_view url) {
    const std::string text(url);
    char* scheme = g_uri_parse_scheme(text.c_str());
    if (scheme == nullptr) return false;
    const std::string lower = [&] {
        char* folded = g_ascii_strdown(scheme, -1);
        std::string s(folded);
        g_free(folded);
        return s;
    }();
    g_free(scheme);
    if (lower == "mailto" || lower == "tel") return true;
    if (lower != "http" && lower != "https") return false;
    GUri* parsed = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (parsed == nullptr) return false;
    const char* host = g_uri_get_host(parsed);
    const bool has_host = host != nullptr && *host != '\0';
    g_uri_unref(parsed);
    return has_host;
}

bool hands_navigation_to_system(std::string_view url, bool user_gesture, unsigned mouse_button,
                                unsigned modifiers) {
    // A middle-button, Alt or Meta click on a link never goes to the system.
    constexpr unsigned kRefused = GDK_MOD1_MASK | GDK_META_MASK | GDK_SUPER_MASK;
    return user_gesture && mouse_button <= GDK_BUTTON_PRIMARY && (modifiers & kRefused) == 0 &&
           is_openable_url(url);
}

bool open_url(std::string_view url) { return is_openable_url(url) && launch(std::string(url)); }

UrlOpener default_url_opener() {
    return [](const std::string& url) { launch(url); };
}

void install_link_opener(WebKitUserContentManager* manager, UrlOpener opener) {
    WebKitUserScript* script =
        webkit_user_script_new(kPageScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
    g_signal_connect_data(manager, "script-message-received::velmoraOpener", G_CALLBACK(on_open_message),
                          new UrlOpener(std::move(opener)), delete_opener, GConnectFlags(0));
    webkit_user_content_manager_register_script_message_handler(manager, kHandlerName);
}

void guard_navigation(WebKitWebView* view, UrlOpener opener) {
    g_signal_connect_data(view, "decide-policy", G_CALLBACK(on_decide_policy),
                          new UrlOpener(std::move(opener)), delete_opener, GConnectFlags(0));
}

}  // namespace velmora::shell
