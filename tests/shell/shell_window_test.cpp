// The shell in a real WebKitGTK view (run under Xvfb): which clicks the link opener hands
// to the system, that the page never leaves its origin, command calls over /ipc/, and a
// web process killed under the view.

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "shell/command_host.hpp"
#include "shell/context_menu.hpp"
#include "shell/link_opener.hpp"
#include "shell/scheme_handler.hpp"
#include "shell/web_events.hpp"
#include "shell/web_process_watch.hpp"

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

// A router that echoes each call: `echo` answers its payload (or the bytes' size), `fail`
// answers an error, `drop` never answers, `event` sends an event before answering, `hold`
// keeps its responder for the test to answer later; any other name is not found.
class EchoHost final : public CommandHost {
public:
    explicit EchoHost(WebKitWebView* view) : view_(view) {}
    void dispatch(std::string name, CommandPayload payload, CommandResponder respond) override {
        if (name == "echo") {
            respond(CommandAnswer::success(payload.is_bytes() ? std::to_string(payload.data().size())
                                                              : payload.data()));
        } else if (name == "reject") {
            // As the record reader does: its texts quote the argument's value.
            respond(CommandAnswer::failure("invalid type: string " + payload.data() + ", expected i64"));
        } else if (name == "fail") {
            respond(CommandAnswer::failure("Tedarikci adi bos olamaz."));
        } else if (name == "event") {
            emit_to_page(view_, "marketplace-orders-import-progress", R"({"current":1})");
            respond(CommandAnswer::success("null"));
        } else if (name == "hold") {
            held = std::move(respond);
        } else if (name != "drop") {
            respond(CommandAnswer::failure("Command " + name + " not found"));
        }
    }

    CommandResponder held;

private:
    WebKitWebView* view_;
};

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
        if (window != nullptr) gtk_widget_destroy(window);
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

    // Runs `expression` as an async function's result, awaiting the promise.
    std::string await_js(const std::string& expression) {
        struct Wait {
            bool done = false;
            std::string value;
        } wait;
        const std::string body = "return " + expression + ";";
        webkit_web_view_call_async_javascript_function(
            view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
            +[](GObject* source, GAsyncResult* result, gpointer data) {
                auto* w = static_cast<Wait*>(data);
                GError* error = nullptr;
                JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
                    WEBKIT_WEB_VIEW(source), result, &error);
                if (value != nullptr) {
                    char* text = jsc_value_to_string(value);
                    w->value = text;
                    g_free(text);
                    g_object_unref(value);
                } else {
                    w->value = std::string("JS error: ") + (error != nullptr ? error->message : "?");
                    g_clear_error(&error);
                }
                w->done = true;
            },
            &wait);
        spin_until(wait.done);
        return wait.value;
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

class IpcTest : public PageScriptTest {
protected:
    void SetUp() override {
        PageScriptTest::SetUp();
        host = std::make_unique<EchoHost>(view);
        set_command_host(host.get());
    }
    void TearDown() override {
        set_command_host(nullptr);
        PageScriptTest::TearDown();
    }
    // POSTs `body` to /ipc/<name> from the page and answers "<status> <body>".
    std::string call(const std::string& name, const std::string& body,
                     const std::string& type = "application/json", const std::string& method = "POST") {
        return await_js("fetch('velmora://localhost/ipc/" + name + "', {method: '" + method +
                        "', headers: {'Content-Type': '" + type + "'}" +
                        (method == "POST" ? ", body: " + body : std::string()) +
                        "}).then(async function (r) { return r.status + ' ' + await r.text(); })");
    }
    std::unique_ptr<EchoHost> host;
};

TEST_F(IpcTest, CommandCallsAreAnsweredWithTheEnvelope) {
    EXPECT_EQ(call("echo", R"('{"productId":5}')"), R"(200 {"ok":true,"value":{"productId":5}})");
    EXPECT_EQ(call("echo", "''"), R"(200 {"ok":true,"value":{}})");
    EXPECT_EQ(call("echo", "new Uint8Array([1,2,3])", "application/octet-stream"),
              R"(200 {"ok":true,"value":3})");
    EXPECT_EQ(call("fail", "'{}'"), R"(200 {"ok":false,"error":"Tedarikci adi bos olamaz."})");
    EXPECT_EQ(call("List_Profiles", "'{}'"), R"(200 {"ok":false,"error":"Command List_Profiles not found"})");
    EXPECT_EQ(call("drop", "'{}'"), R"(200 {"ok":false,"error":"Komut yanıt vermeden sonlandı."})");
}

TEST_F(IpcTest, TheTraceNamesEachCommandAndItsOutcomeOnly) {
    ::testing::internal::CaptureStderr();
    call("echo", R"('{"token":"s3cr3t-echo"}')");
    call("reject", R"('"s3cr3t-value"')");
    const std::string trace = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(trace.find("ipc echo ok\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("ipc reject error\n"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("s3cr3t"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("invalid type"), std::string::npos) << trace;
}

TEST_F(IpcTest, OnlyPostCallsFromTheEmbeddedPageAreTaken) {
    EXPECT_EQ(call("echo", "", "application/json", "GET").substr(0, 4), "403 ");

    // A page of another origin never loads in the view, and nothing it could send is taken.
    webkit_web_view_load_html(view, "<p>x</p>", "https://evil.test/");
    run("'settled'");
    const std::string uri = webkit_web_view_get_uri(view);
    EXPECT_FALSE(uri.starts_with("https://evil.test")) << uri;
    if (!uri.starts_with("velmora://localhost")) {
        EXPECT_FALSE(call("echo", "'{}'").starts_with("200 ")) << uri;
    }
}

TEST_F(IpcTest, EventsOfACommandArriveBeforeItsAnswer) {
    run("window.seen = []; window.addEventListener('velmora-event', function (e) { "
        "window.seen.push(e.detail.event + ' ' + JSON.stringify(e.detail.payload)); }); 'done'");
    EXPECT_EQ(
        await_js("fetch('velmora://localhost/ipc/event', {method: 'POST', body: '{}'}).then(function () { "
                 "return window.seen.join('|'); })"),
        R"(marketplace-orders-import-progress {"current":1})");
}

// Work from the worker threads that reaches the main thread after the view is gone (an
// event, a late answer) must not touch the destroyed view or its request.
TEST_F(IpcTest, EventsAndAnswersAfterTheViewIsGoneAreDropped) {
    run("fetch('velmora://localhost/ipc/hold', {method: 'POST', body: '{}'}); 'sent'");
    for (int i = 0; i < 2000 && !host->held; ++i) g_main_context_iteration(nullptr, TRUE);
    ASSERT_TRUE(host->held);
    auto emit = page_event_emitter(view);
    emit("marketplace-orders-import-progress", "{}");  // queued while the view still lives

    GWeakRef probe;
    g_weak_ref_init(&probe, view);
    gtk_widget_destroy(window);
    window = nullptr;
    view = nullptr;
    GObject* still_there = static_cast<GObject*>(g_weak_ref_get(&probe));
    EXPECT_EQ(still_there, nullptr) << "the view outlived its window";
    if (still_there != nullptr) g_object_unref(still_there);
    g_weak_ref_clear(&probe);
    std::thread([&] {
        emit("marketplace-orders-import-progress", "{}");
        host->held(CommandAnswer::success("null"));
        host->held = nullptr;
    }).join();
    for (int i = 0; i < 100; ++i) g_main_context_iteration(nullptr, FALSE);
}

// The WebKit web processes under this process (directly, or under a sandbox helper).
std::vector<pid_t> web_processes(pid_t parent = ::getpid()) {
    std::vector<pid_t> found;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(parent) + "/task")) {
        std::ifstream children(task.path() / "children");
        for (pid_t child = 0; children >> child;) {
            std::string name;
            std::getline(std::ifstream("/proc/" + std::to_string(child) + "/comm"), name);
            if (name.starts_with("WebKitWebProces")) found.push_back(child);
            for (pid_t below : web_processes(child)) found.push_back(below);
        }
    }
    return found;
}

class WebProcessWatchTest : public PageScriptTest {
protected:
    static constexpr const char* kStart = "velmora://localhost/index.html";

    void SetUp() override {
        PageScriptTest::SetUp();
        watch_web_process(view, kStart);
        ::testing::internal::CaptureStderr();
    }
    void TearDown() override {
        trace += ::testing::internal::GetCapturedStderr();
        PageScriptTest::TearDown();
    }

    // Kills the view's web process by signal and waits until a page stands again and
    // `expression` is true in it.
    bool kill_and_wait_for(const std::string& expression) {
        const std::vector<pid_t> before = web_processes();
        if (before.empty()) return false;
        run("window.killed = true; 'marked'");  // the old page must not answer for the new one
        for (pid_t pid : before) ::kill(pid, SIGKILL);
        for (int i = 0; i < 300; ++i) {
            for (int j = 0; j < 20; ++j) g_main_context_iteration(nullptr, FALSE);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (run("!window.killed && (" + expression + ") ? 'yes' : 'no'") == "yes") return true;
        }
        return false;
    }
    std::string notice() {
        return run("(document.getElementById('" + std::string(kReloadNoticeId) +
                   "') || {}).textContent || ''");
    }

    std::string trace;
};

TEST_F(WebProcessWatchTest, AKilledWebProcessBringsTheInterfaceBackWithItsNoticeAFewTimesAMinute) {
    run("window.before = 1; 'set'");
    ASSERT_TRUE(kill_and_wait_for("document.getElementById('velmora-shell-notice')")) << run("location.href");
    EXPECT_EQ(run("location.href"), kStart);
    EXPECT_EQ(run("String(window.before)"), "undefined");  // a new page, not the old frame
    EXPECT_NE(notice().find("Kaydedilmiş verilerinizin hiçbiri kaybolmadı"), std::string::npos) << notice();
    EXPECT_EQ(run("document.getElementById('root') !== null ? 'root' : 'none'"), "root");
    // The notice closes on its button.
    run("document.querySelector('#velmora-shell-notice button').click(); 'clicked'");
    EXPECT_EQ(notice(), "");

    // Two more ends within the minute are reloaded too; the fourth stays on the error page.
    ASSERT_TRUE(kill_and_wait_for("document.getElementById('velmora-shell-notice')"));
    ASSERT_TRUE(kill_and_wait_for("document.getElementById('velmora-shell-notice')"));
    ASSERT_TRUE(kill_and_wait_for("document.querySelector('form button')"));
    EXPECT_EQ(run("document.querySelector('h1').textContent"), "Arayüz açılamıyor");
    EXPECT_EQ(run("document.querySelector('form button').textContent"), "Yeniden yükle");

    // Its button loads the interface again.
    bool loaded = false;
    const gulong handler = g_signal_connect(
        view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
            if (event == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(data) = true;
        }),
        &loaded);
    run("document.querySelector('form button').click(); 'clicked'");
    spin_until(loaded);
    g_signal_handler_disconnect(view, handler);
    EXPECT_TRUE(std::string(webkit_web_view_get_uri(view)).starts_with(kStart))
        << webkit_web_view_get_uri(view);
    EXPECT_EQ(run("document.getElementById('root') !== null ? 'root' : 'none'"), "root");

    trace += ::testing::internal::GetCapturedStderr();
    ::testing::internal::CaptureStderr();
    EXPECT_NE(trace.find("web-process ended: crashed; reloading\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("web-process ended: crashed; too many ends, error page\n"), std::string::npos)
        << trace;
    EXPECT_NE(trace.find("web-process reloaded, notice shown\n"), std::string::npos) << trace;
}

// WebKit's proposed menu of a text field, navigation and spelling included.
WebKitContextMenu* proposed_menu() {
    WebKitContextMenu* menu = webkit_context_menu_new();
    for (const auto action : {WEBKIT_CONTEXT_MENU_ACTION_GO_BACK, WEBKIT_CONTEXT_MENU_ACTION_RELOAD,
                              WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS, WEBKIT_CONTEXT_MENU_ACTION_CUT,
                              WEBKIT_CONTEXT_MENU_ACTION_COPY, WEBKIT_CONTEXT_MENU_ACTION_PASTE,
                              WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS}) {
        webkit_context_menu_append(menu, webkit_context_menu_item_new_from_stock_action(action));
    }
    return menu;
}

TEST(ContextMenuTest, ATextFieldKeepsItsEditingActionsInTurkishAndNothingElseShowsAMenu) {
    WebKitContextMenu* field = proposed_menu();
    EXPECT_FALSE(shape_context_menu(field, true));
    std::vector<std::pair<WebKitContextMenuAction, std::string>> items;
    for (GList* item = webkit_context_menu_get_items(field); item != nullptr; item = item->next) {
        auto* entry = WEBKIT_CONTEXT_MENU_ITEM(item->data);
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        const std::string label = gtk_action_get_label(webkit_context_menu_item_get_action(entry));
        G_GNUC_END_IGNORE_DEPRECATIONS
        items.emplace_back(webkit_context_menu_item_get_stock_action(entry), label);
    }
    const std::vector<std::pair<WebKitContextMenuAction, std::string>> expected = {
        {WEBKIT_CONTEXT_MENU_ACTION_CUT, "Kes"},
        {WEBKIT_CONTEXT_MENU_ACTION_COPY, "Kopyala"},
        {WEBKIT_CONTEXT_MENU_ACTION_PASTE, "Yapıştır"},
    };
    EXPECT_EQ(items, expected);
    g_object_unref(field);

    // The page itself (a card, a button, a link) shows none.
    WebKitContextMenu* page = proposed_menu();
    EXPECT_TRUE(shape_context_menu(page, false));
    EXPECT_EQ(webkit_context_menu_get_n_items(page), 0u);
    g_object_unref(page);
}

}  // namespace
}  // namespace velmora::shell

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::setenv("VELMORA_SHELL_TRACE", "1", 1);  // read once, at the first call
    if (!gtk_init_check(&argc, &argv)) {
        std::fputs("shell_window_test: no display (run it under xvfb-run)\n", stderr);
        return 1;
    }
    return RUN_ALL_TESTS();
}
