/*
 * Builds the script that dispatches an event on the page's window, then moves it into a
 * main-thread task, so `name` need not outlive the call.
 */
#include "platform/shell/web_events.hpp"

#include <nlohmann/json.hpp>

#include "platform/shell/main_thread.hpp"

namespace velmora::shell {

std::string event_script(std::string_view name, std::string_view payload_json) {
    const auto quoted = [](std::string_view text) {
        // Replaces invalid UTF-8 with U+FFFD, where the default handler would throw.
        return nlohmann::json(std::string(text))
            .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    };
    // The payload is inserted unquoted, so it must already be valid JSON; an empty one becomes
    // null.
    return "window.dispatchEvent(new CustomEvent(" + quoted(kPageEventType) +
           ",{detail:{event:" + quoted(name) +
           ",payload:" + std::string(payload_json.empty() ? "null" : payload_json) + "}}));";
}

void emit_to_page(WebKitWebView* view, std::string_view name, std::string payload_json) {
    std::string script = event_script(name, payload_json);
    post_to_main([view, script = std::move(script)] {
        webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                            nullptr, nullptr, nullptr, nullptr);
    });
}

}  // namespace velmora::shell
