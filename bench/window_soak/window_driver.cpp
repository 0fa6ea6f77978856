// A driver for the real window, loaded into velmora-desktop with LD_PRELOAD by
// bench/window_soak/run: the executable stays the product's own, and the driver walks its
// page from inside the process through the web view. Every WINDOW_DRIVER_INTERVAL seconds
// (default 60; the first round after WINDOW_DRIVER_FIRST, default 15) it runs the body of
// the async function in WINDOW_DRIVER_SCRIPT in the page and prints
//   driver round N: <the function's answer>     or     driver round N: error <text>
// on stderr. A round still running when the next is due is skipped and said so.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct Driver {
    std::string script;
    unsigned interval = 60;
    int round = 0;
    bool running = false;
};

Driver* g_driver = nullptr;

unsigned seconds_from(const char* name, unsigned fallback) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return fallback;
    return static_cast<unsigned>(std::strtoul(value, nullptr, 10));
}

// The window's web view: the child of a toplevel window.
WebKitWebView* find_view() {
    WebKitWebView* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item != nullptr && found == nullptr; item = item->next) {
        if (!GTK_IS_BIN(item->data)) continue;
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(item->data));
        if (child != nullptr && WEBKIT_IS_WEB_VIEW(child)) found = WEBKIT_WEB_VIEW(child);
    }
    g_list_free(windows);
    return found;
}

void on_round_done(GObject* source, GAsyncResult* result, gpointer data) {
    const int round = GPOINTER_TO_INT(data);
    GError* error = nullptr;
    JSCValue* value =
        webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (value != nullptr) {
        char* text = jsc_value_to_string(value);
        std::fprintf(stderr, "driver round %d: %s\n", round, text);
        g_free(text);
        g_object_unref(value);
    } else {
        std::fprintf(stderr, "driver round %d: error %s\n", round, error != nullptr ? error->message : "?");
        g_clear_error(&error);
    }
    std::fflush(stderr);
    g_driver->running = false;
}

gboolean run_round(gpointer) {
    Driver& driver = *g_driver;
    ++driver.round;
    if (driver.running) {
        std::fprintf(stderr, "driver round %d: error the previous round is still running\n", driver.round);
        return G_SOURCE_CONTINUE;
    }
    WebKitWebView* view = find_view();
    if (view == nullptr) {
        std::fprintf(stderr, "driver round %d: error no web view\n", driver.round);
        return G_SOURCE_CONTINUE;
    }
    driver.running = true;
    webkit_web_view_call_async_javascript_function(
        view, driver.script.c_str(), static_cast<gssize>(driver.script.size()), nullptr, nullptr, nullptr,
        nullptr, on_round_done, GINT_TO_POINTER(driver.round));
    return G_SOURCE_CONTINUE;
}

gboolean first_round(gpointer) {
    run_round(nullptr);
    g_timeout_add_seconds(g_driver->interval, run_round, nullptr);
    return G_SOURCE_REMOVE;
}

__attribute__((constructor)) void start_driver() {
    // Only the window process: WebKit's helper processes must run without the driver.
    if (std::strcmp(program_invocation_short_name, "velmora-desktop") != 0) return;
    ::unsetenv("LD_PRELOAD");
    const char* path = std::getenv("WINDOW_DRIVER_SCRIPT");
    if (path == nullptr) return;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "driver: cannot read %s\n", path);
        return;
    }
    std::ostringstream text;
    text << in.rdbuf();
    g_driver = new Driver{text.str(), seconds_from("WINDOW_DRIVER_INTERVAL", 60)};
    // The default main context runs once the window's main loop does.
    g_timeout_add_seconds(seconds_from("WINDOW_DRIVER_FIRST", 15), first_round, nullptr);
}

}  // namespace
