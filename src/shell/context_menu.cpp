/*
 * Replaces the menu WebKit proposes with a filtered one: the signal handler passes on whether the
 * target is editable, and shape_context_menu collects the matching stock actions, empties the menu
 * and refills it.
 */
#include "shell/context_menu.hpp"

#include <vector>

namespace velmora::shell {

namespace {

struct EditAction {
    WebKitContextMenuAction action;
    const char* label;
};

constexpr EditAction kEditActions[] = {
    {WEBKIT_CONTEXT_MENU_ACTION_CUT, "Kes"},
    {WEBKIT_CONTEXT_MENU_ACTION_COPY, "Kopyala"},
    {WEBKIT_CONTEXT_MENU_ACTION_PASTE, "Yapıştır"},
    {WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL, "Tümünü seç"},
};

const EditAction* edit_action(WebKitContextMenuAction action) {
    for (const EditAction& entry : kEditActions) {
        if (entry.action == action) return &entry;
    }
    return nullptr;
}

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit,
                         gpointer) {
    return shape_context_menu(menu, webkit_hit_test_result_context_is_editable(hit) != FALSE) ? TRUE : FALSE;
}

}  // namespace

bool shape_context_menu(WebKitContextMenu* menu, bool editable) {
    // Points into the static table, not at menu items, so the entries stay valid after the menu is
    // emptied below. For a target that is not editable it stays empty.
    std::vector<const EditAction*> kept;
    if (editable) {
        for (GList* item = webkit_context_menu_get_items(menu); item != nullptr; item = item->next) {
            const auto* entry =
                edit_action(webkit_context_menu_item_get_stock_action(WEBKIT_CONTEXT_MENU_ITEM(item->data)));
            if (entry != nullptr) kept.push_back(entry);
        }
    }
    webkit_context_menu_remove_all(menu);
    for (const EditAction* entry : kept) {
        webkit_context_menu_append(
            menu, webkit_context_menu_item_new_from_stock_action_with_label(entry->action, entry->label));
    }
    // An empty result becomes TRUE in the signal handler, which tells WebKit to show no menu;
    // FALSE lets the reshaped menu appear.
    return kept.empty();
}

void restrict_context_menu(WebKitWebView* view) {
    g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
}

}  // namespace velmora::shell
