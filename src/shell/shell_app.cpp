#include "shell/shell_app.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>

#include "lib/startup.hpp"
#include "platform/app_dirs.hpp"
#include "platform/data_folder_lock.hpp"
#include "shell/command_host.hpp"
#include "shell/context_menu.hpp"
#include "shell/link_opener.hpp"
#include "shell/render_policy.hpp"
#include "shell/scheme_handler.hpp"
#include "shell/shell_config.hpp"
#include "shell/web_events.hpp"
#include "shell/web_process_watch.hpp"

namespace velmora::shell {

namespace {

// The web view's own storage (local storage and the like) lives in the folder `webview`
// of the application-data directory, its caches in the user's cache folder; without a
// data folder the web view keeps nothing.
WebKitWebContext* create_web_context() {
    WebKitWebsiteDataManager* data = nullptr;
    if (auto base = app_dirs::user_data_dir()) {
        const std::string id(app_dirs::kApplicationId);
        const std::filesystem::path dir = *base / id / "webview";
        const std::filesystem::path cache = std::filesystem::path(g_get_user_cache_dir()) / id / "webview";
        data = webkit_website_data_manager_new("base-data-directory", dir.c_str(), "base-cache-directory",
                                               cache.c_str(), nullptr);
    } else {
        data = webkit_website_data_manager_new_ephemeral();
    }
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    register_velmora_scheme(context);
    return context;
}

void set_window_icon(GtkWindow* window, const WindowIcon& icon) {
    if (icon.rgba.empty()) return;
    // The pixbuf keeps its own copy: the window may outlive the configuration.
    GBytes* bytes = g_bytes_new(icon.rgba.data(), icon.rgba.size());
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height,
                                                  icon.width * 4);
    g_bytes_unref(bytes);
    gtk_window_set_icon(window, pixbuf);
    g_object_unref(pixbuf);
}

// The window `main` with its web view, loading the start page.
WebKitWebView* create_main_window(const ShellConfig& config, WebKitWebContext* context) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_set_name(window, config.window_label.c_str());
    gtk_window_set_title(GTK_WINDOW(window), config.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), config.width, config.height);
    GdkGeometry hints{};
    hints.min_width = config.min_width;
    hints.min_height = config.min_height;
    gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints, GDK_HINT_MIN_SIZE);
    set_window_icon(GTK_WINDOW(window), config.icon);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    install_link_opener(content);
    auto* view = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
    g_object_unref(content);

    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_enable_javascript(settings, TRUE);
    apply_render_policy(settings);
#ifndef NDEBUG
    webkit_settings_set_enable_developer_extras(settings, TRUE);
#else
    webkit_settings_set_enable_developer_extras(settings, FALSE);
#endif
    guard_navigation(view);
    restrict_context_menu(view);
    watch_web_process(view, config.start_url);

    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    webkit_web_view_load_uri(view, config.start_url.c_str());
    gtk_widget_show_all(window);
    return view;
}

gboolean quit_on_signal(gpointer) {
    gtk_main_quit();
    return G_SOURCE_CONTINUE;
}

// Shows `text` in a dialog of its own until it is closed; answers the exit status 1.
int stop_with_dialog(const char* text, GtkMessageType type) {
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, type, GTK_BUTTONS_OK, "%s", text);
    gtk_window_set_title(GTK_WINDOW(dialog), "Velmora Desktop");
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    return 1;
}

// The refusal of a second window on one data folder, in a message box and on stderr.
int refuse_second_window(const char* text) {
    std::fprintf(stderr, "%s\n", text);
    return stop_with_dialog(text, GTK_MESSAGE_INFO);
}

// True when another process holds the data folder now; setup takes the lock for good
// later, and still refuses a process that came in between.
bool data_folder_held_elsewhere() {
    try {
        const std::filesystem::path folder = resolve_app_data_dir();
        if (!std::filesystem::is_directory(folder)) return false;
        DataFolderLock probe(folder);
        return false;
    } catch (const DataFolderInUse&) {
        return true;
    } catch (const std::exception&) {
        return false;  // setup reports what is wrong with the folder
    }
}

// The setup hook: the application-data directory and the native side's start-up.
std::unique_ptr<CommandHost> setup(WebKitWebView* view) {
    return start_command_host(page_event_emitter(view));
}

}  // namespace

int run(int argc, char** argv) {
    const ShellConfig config = build_shell_config_on_thread();

    g_set_prgname(config.application_id.c_str());
    g_set_application_name(config.product_name.c_str());
    GError* error = nullptr;
    if (!gtk_init_with_args(&argc, &argv, nullptr, nullptr, nullptr, &error)) {
        std::fprintf(stderr, "failed to run Velmora Desktop: %s\n",
                     error != nullptr ? error->message : "cannot open display");
        g_clear_error(&error);
        return 1;
    }

    // Before the window: a second one would share the web view's storage as well.
    if (data_folder_held_elsewhere()) return refuse_second_window(kDataFolderInUseMessage.data());

    WebKitWebContext* context = create_web_context();
    WebKitWebView* view = create_main_window(config, context);

    // The page's first requests wait in the main loop until setup has returned.
    std::unique_ptr<CommandHost> host;
    try {
        host = setup(view);
    } catch (const DataFolderInUse& e) {
        gtk_widget_hide(gtk_widget_get_toplevel(GTK_WIDGET(view)));
        return refuse_second_window(e.what());
    } catch (const std::exception& e) {
        // Said in the window too: which file or folder, and what to do about it.
        std::fprintf(stderr, "%s\n", setup_failure_message(e.what()).c_str());
        std::fflush(stderr);
        gtk_widget_hide(gtk_widget_get_toplevel(GTK_WIDGET(view)));
        return stop_with_dialog(e.what(), GTK_MESSAGE_ERROR);
    }
    set_command_host(host.get());

    g_unix_signal_add(SIGTERM, quit_on_signal, nullptr);
    g_unix_signal_add(SIGINT, quit_on_signal, nullptr);
    gtk_main();

    set_command_host(nullptr);
    std::fflush(stderr);
    // Running command tasks may still hold the state; the process ends here without
    // waiting for them, as a closed window ends the application.
    std::_Exit(0);
}

}  // namespace velmora::shell
