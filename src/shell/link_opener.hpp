#pragma once
// The link opener: a page script hands clicks on links that open a new window (target
// "_blank", or Ctrl or Shift held) with an http, https, mailto or tel address to the
// system's default handler; navigation away from the embedded origin never happens in
// the view.

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>

namespace velmora::shell {

//! True for the schemes the opener hands to the system: http, https, mailto, tel (an
//! http(s) address must also parse as a URI with a host).
bool is_openable_url(std::string_view url);

//! Whether a navigation that leaves the embedded origin goes to the system: only when the
//! user started it, with the primary button (or none, as for a key press), with neither
//! Alt nor Meta held (`modifiers` are GDK modifier bits), and `is_openable_url` accepts it.
bool hands_navigation_to_system(std::string_view url, bool user_gesture, unsigned mouse_button,
                                unsigned modifiers);

//! Opens `url` with the system's default handler when `is_openable_url`; refused
//! addresses are ignored. Answers whether it was handed over.
bool open_url(std::string_view url);

//! Launches an address that `is_openable_url` accepted (the system's default handler in
//! the program; a recorder in tests).
using UrlOpener = std::function<void(const std::string& url)>;

//! Launches with the system's default handler through GIO.
UrlOpener default_url_opener();

//! Adds the page script and its message handler to `manager`; the addresses the script
//! sends go to `opener`.
void install_link_opener(WebKitUserContentManager* manager, UrlOpener opener = default_url_opener());

//! Keeps `view` on the embedded origin: other navigations are cancelled and, when the
//! user started them, handed to `opener`; no new window is ever opened.
void guard_navigation(WebKitWebView* view, UrlOpener opener = default_url_opener());

}  // namespace velmora::shell
