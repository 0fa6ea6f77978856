#pragma once
// Delivers the native side's events to the page by calling the bridge's event function.

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>

namespace velmora::shell {

//! The DOM event the page's bridge listens to on the window; its detail is
//! {event, payload}.
inline constexpr std::string_view kPageEventType = "velmora-event";

//! The script that dispatches one event with its JSON payload on the page's window.
std::string event_script(std::string_view name, std::string_view payload_json);

//! Sends the event to `view` on the main thread. Call it while `view` is alive (on the
//! main thread); the event is dropped when the view is gone before it is delivered.
void emit_to_page(WebKitWebView* view, std::string_view name, std::string payload_json);

//! An emitter for `view` that may be called from any thread, even after the view is
//! gone (the event is then dropped). Create it on the main thread while the view lives.
std::function<void(std::string_view name, std::string payload_json)> page_event_emitter(WebKitWebView* view);

}  // namespace velmora::shell
