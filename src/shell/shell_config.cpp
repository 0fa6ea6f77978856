/*
 * Builds the fixed description of the program and its window, and decodes the window icon from the
 * PNG bytes built into the program. The threaded entry point runs the plain builder on a worker
 * with a stack of set size, waits for it and moves the result out. A failure in the builder
 * travels back as text and ends the process there.
 */
#include "shell/shell_config.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/central_api.hpp"
#include "platform/app_dirs.hpp"
#include "shell/embedded_icon.hpp"
#include "shell/scheme.hpp"

namespace velmora::shell {

namespace {

// The failure message below spells this size out, so change both together.
constexpr std::size_t kConfigThreadStack = 8u * 1024u * 1024u;

// Decodes the embedded PNG of the window icon.
WindowIcon decode_window_icon() {
    GError* error = nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", &error);
    if (loader == nullptr) {
        std::string text = error != nullptr ? error->message : "no PNG loader";
        g_clear_error(&error);
        throw std::runtime_error("window icon: " + text);
    }
    // Closing tells the loader that no more data follows, so a PNG that is cut short is reported
    // there and not by the write.
    const bool written = gdk_pixbuf_loader_write(loader, kWindowIconPng, kWindowIconPngSize, &error) &&
                         gdk_pixbuf_loader_close(loader, &error);
    if (!written) {
        std::string text = error != nullptr ? error->message : "unreadable PNG";
        g_clear_error(&error);
        g_object_unref(loader);
        throw std::runtime_error("window icon: " + text);
    }
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    // Gives an image without transparency an opaque alpha channel, so that the four bytes a pixel
    // assumed below hold. FALSE means that no colour is turned transparent.
    GdkPixbuf* rgba = gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0);
    WindowIcon icon;
    icon.width = gdk_pixbuf_get_width(rgba);
    icon.height = gdk_pixbuf_get_height(rgba);
    const int stride = gdk_pixbuf_get_rowstride(rgba);
    const guchar* pixels = gdk_pixbuf_read_pixels(rgba);
    icon.rgba.reserve(static_cast<std::size_t>(icon.width) * icon.height * 4);
    for (int y = 0; y < icon.height; ++y) {
        const guchar* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        // Copies only the pixels and leaves out the padding of the stride: a row 32 pixels wide
        // gives 128 bytes.
        icon.rgba.insert(icon.rgba.end(), row, row + static_cast<std::ptrdiff_t>(icon.width) * 4);
    }
    g_object_unref(rgba);
    // The loader owns `pixbuf`, so that one gets no release of its own.
    g_object_unref(loader);
    return icon;
}

// Lives on the stack of the waiting caller, which joins the worker before reading either field.
struct ConfigJob {
    std::optional<ShellConfig> config;
    std::string failure;
};

void* build_on_thread(void* arg) {
    auto* job = static_cast<ConfigJob*>(arg);
    // An exception that left the thread's start function would terminate the process without this
    // text.
    try {
        job->config = build_shell_config();
    } catch (const std::exception& e) {
        job->failure = e.what();
    }
    return nullptr;
}

}  // namespace

ShellConfig build_shell_config() {
    ShellConfig config;
    config.product_name = "Velmora Desktop";
    config.version = std::string(kAppVersion);
    config.application_id = std::string(app_dirs::kApplicationId);
    config.window_label = "main";
    config.title = "Velmora Desktop";
    config.start_url = std::string(kOrigin) + "/index.html";
    config.width = 1280;
    config.height = 820;
    config.min_width = 1120;
    config.min_height = 720;
    config.icon = decode_window_icon();
    return config;
}

ShellConfig build_shell_config_on_thread() {
    pthread_attr_t attr;
    ConfigJob job;
    pthread_t thread;
    if (pthread_attr_init(&attr) != 0 || pthread_attr_setstacksize(&attr, kConfigThreadStack) != 0 ||
        pthread_create(&thread, &attr, build_on_thread, &job) != 0) {
        std::fputs("unable to create thread with 8MiB stack\n", stderr);
        std::exit(1);
    }
    pthread_attr_destroy(&attr);
    pthread_join(thread, nullptr);
    if (!job.config) {
        std::fprintf(stderr, "the generated shell configuration failed during its creation: %s\n",
                     job.failure.c_str());
        std::exit(101);
    }
    return std::move(*job.config);
}

}  // namespace velmora::shell
