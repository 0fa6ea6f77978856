#pragma once
// The window's right-click menu. A desktop program offers no browser navigation (Back,
// Forward, Stop, Reload would drop unsaved forms): a text field keeps its editing actions
// with Turkish labels, everything else shows no menu.

#include <webkit2/webkit2.h>

namespace velmora::shell {

//! Turns WebKit's proposed `menu` into the menu the window shows: for an `editable`
//! target its cut, copy, paste and select-all actions (those WebKit proposed, in its
//! order) with Turkish labels. Answers true when no menu is to be shown.
bool shape_context_menu(WebKitContextMenu* menu, bool editable);

//! Shapes every context menu of `view` with `shape_context_menu`.
void restrict_context_menu(WebKitWebView* view);

}  // namespace velmora::shell
