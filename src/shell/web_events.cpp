#include "shell/web_events.hpp"

#include <memory>
#include <nlohmann/json.hpp>

#include "shell/main_thread.hpp"

namespace velmora::shell {

std::string event_script(std::string_view name, std::string_view payload_json) {
    const auto quoted = [](std::string_view text) {
        return nlohmann::json(std::string(text))
            .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    };
    return "window.dispatchEvent(new CustomEvent(" + quoted(kPageEventType) +
           ",{detail:{event:" + quoted(name) +
           ",payload:" + std::string(payload_json.empty() ? "null" : payload_json) + "}}));";
}

namespace {

// A weak reference to the page's view: cleared when the view is finalized, so work that
// reaches the main thread later never touches a destroyed view.
class ViewRef {
public:
    explicit ViewRef(WebKitWebView* view) { g_weak_ref_init(&ref_, view); }
    ~ViewRef() { g_weak_ref_clear(&ref_); }
    ViewRef(const ViewRef&) = delete;
    ViewRef& operator=(const ViewRef&) = delete;
    //! A new reference to the view, or null when it is gone.
    WebKitWebView* get() { return static_cast<WebKitWebView*>(g_weak_ref_get(&ref_)); }

private:
    GWeakRef ref_;
};

void post_event(std::shared_ptr<ViewRef> target, std::string_view name, std::string_view payload_json) {
    std::string script = event_script(name, payload_json);
    post_to_main([target = std::move(target), script = std::move(script)] {
        WebKitWebView* view = target->get();
        if (view == nullptr) return;
        webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                            nullptr, nullptr, nullptr, nullptr);
        g_object_unref(view);
    });
}

}  // namespace

void emit_to_page(WebKitWebView* view, std::string_view name, std::string payload_json) {
    post_event(std::make_shared<ViewRef>(view), name, payload_json);
}

std::function<void(std::string_view name, std::string payload_json)> page_event_emitter(WebKitWebView* view) {
    auto target = std::make_shared<ViewRef>(view);
    return
        [target](std::string_view name, std::string payload_json) { post_event(target, name, payload_json); };
}

}  // namespace velmora::shell
