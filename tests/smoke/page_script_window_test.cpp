// The link opener's page script and the navigation guard in a real WebKitGTK view (run
// under Xvfb): which clicks reach the opener, and that the page never leaves its origin.

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "platform/shell/link_opener.hpp"
#include "platform/shell/scheme_handler.hpp"

namespace velmora::shell {
namespace {

constexpr const char* kPage = R"HTML(<!doctype html><html><body>
<a id="blank_https" href="https://example.com/blank" target="_blank">a</a>
<a id="plain_https" href="https://example.com/plain">b</a>
<a id="mail" href="mailto:satis@example.com">c</a>
<a id="tel" href="tel:+905551112233" target="_blank">d</a>
<a id="file" href="file:///etc/hostname" target="_blank">e</a>
<a id="nested" href="https://example.com/nested" target="_blank"><span id="inner">f</span></a>
<a id="cancelled" href="https://example.com/cancelled" target="_blank" onclick="event.preventDefault()">g</a>
<a id="no_href" target="_blank">h</a>
</body></html>)HTML";

// Runs the main loop until `done` is set (bounded).
void spin_until(const bool& done) {
    for (int i = 0; i < 2000 && !done; ++i) g_main_context_iteration(nullptr, TRUE);
}

class PageScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        context = webkit_web_context_new_ephemeral();
        register_velmora_scheme(context);
        WebKitUserContentManager* content = webkit_user_content_manager_new();
        install_link_opener(content, [this](const std::string& url) { opened.push_back(url); });
        view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", content, nullptr));
        g_object_unref(content);
        guard_navigation(view, [this](const std::string& url) { navigated_out.push_back(url); });
        window = gtk_offscreen_window_new();
        gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
        gtk_widget_show_all(window);

        bool loaded = false;
        const gulong handler = g_signal_connect(
            view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                if (event == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(data) = true;
            }),
            &loaded);
        webkit_web_view_load_html(view, kPage, "velmora://localhost/index.html");
        spin_until(loaded);
        g_signal_handler_disconnect(view, handler);
        ASSERT_TRUE(loaded);
    }
    void TearDown() override {
        gtk_widget_destroy(window);
        g_object_unref(context);
    }

    // Runs `script` in the page and waits for it; messages it sent arrive before.
    std::string run(const std::string& script) {
        struct Wait {
            bool done = false;
            std::string value;
        } wait;
        webkit_web_view_evaluate_javascript(
            view, script.c_str(), -1, nullptr, nullptr, nullptr,
            +[](GObject* source, GAsyncResult* result, gpointer data) {
                auto* w = static_cast<Wait*>(data);
                JSCValue* value =
                    webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
                if (value != nullptr) {
                    char* text = jsc_value_to_string(value);
                    w->value = text;
                    g_free(text);
                    g_object_unref(value);
                }
                w->done = true;
            },
            &wait);
        spin_until(wait.done);
        // A round trip more, so that script messages and policy decisions are handled.
        for (int i = 0; i < 50; ++i) g_main_context_iteration(nullptr, FALSE);
        return wait.value;
    }

    // Clicks element `id` with the given mouse button and modifiers.
    void click(const std::string& id, const std::string& init = "") {
        run("document.getElementById('" + id +
            "').dispatchEvent(new MouseEvent('click', {bubbles: true, cancelable: true, composed: true, "
            "button: 0, " +
            init + "})); 'done'");
    }

    WebKitWebContext* context = nullptr;
    WebKitWebView* view = nullptr;
    GtkWidget* window = nullptr;
    std::vector<std::string> opened;
    std::vector<std::string> navigated_out;
};

TEST_F(PageScriptTest, HandsNewWindowLinksWithTheFourSchemesToTheOpener) {
    click("blank_https");
    click("plain_https", "ctrlKey: true");
    click("plain_https", "shiftKey: true");
    click("mail", "ctrlKey: true");
    click("tel");
    click("inner");
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/blank", "https://example.com/plain",
                                                "https://example.com/plain", "mailto:satis@example.com",
                                                "tel:+905551112233", "https://example.com/nested"}));
}

TEST_F(PageScriptTest, LeavesOtherClicksToTheViewWhichStaysOnItsOrigin) {
    click("file");                          // another scheme
    click("blank_https", "altKey: true");   // Alt held
    click("blank_https", "metaKey: true");  // Meta held
    run("document.getElementById('blank_https').dispatchEvent(new MouseEvent('click', "
        "{bubbles: true, cancelable: true, button: 1})); 'done'");  // middle button
    click("cancelled");                                             // cancelled by the page
    click("no_href");
    EXPECT_TRUE(opened.empty()) << opened.front();
    // What the view did with them never left the origin, and the file address was not
    // handed to the system.
    for (const std::string& url : navigated_out) EXPECT_TRUE(url.starts_with("https://")) << url;
    EXPECT_EQ(run("location.href"), "velmora://localhost/index.html");
}

TEST_F(PageScriptTest, NavigationAwayIsCancelledAndOnlyAllowedSchemesReachTheSystem) {
    // Whether WebKit counts each of these as started by the user is its own business; the
    // view must stay on its origin either way, and a file address never reaches the system.
    click("plain_https");  // no new window asked for: the view's own navigation
    run("location.href = 'file:///etc/hostname'; 'done'");
    run("location.href = 'https://example.org/'; 'done'");
    run("window.open('https://example.org/w'); 'done'");
    run("new Promise(function (r) { setTimeout(function () { r('waited'); }, 100); })");
    EXPECT_TRUE(opened.empty());
    for (const std::string& url : navigated_out) {
        EXPECT_TRUE(url == "https://example.com/plain" || url == "https://example.org/" ||
                    url == "https://example.org/w")
            << url;
    }
    EXPECT_EQ(run("location.href"), "velmora://localhost/index.html");
    EXPECT_STREQ(webkit_web_view_get_uri(view), "velmora://localhost/index.html");
}

}  // namespace
}  // namespace velmora::shell

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!gtk_init_check(&argc, &argv)) {
        std::fputs("page_script_window_test: no display (run it under xvfb-run)\n", stderr);
        return 1;
    }
    return RUN_ALL_TESTS();
}
