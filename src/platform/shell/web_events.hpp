#pragma once
// Delivers the native side's events to the page by calling the bridge's event function.

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

namespace velmora::shell {

//! The DOM event the page's bridge listens to on the window; its detail is
//! {event, payload}.
inline constexpr std::string_view kPageEventType = "velmora-event";

//! The script that dispatches one event with its JSON payload on the page's window.
std::string event_script(std::string_view name, std::string_view payload_json);

//! Sends the event to `view` on the main thread; callable from any thread.
void emit_to_page(WebKitWebView* view, std::string_view name, std::string payload_json);

}  // namespace velmora::shell
