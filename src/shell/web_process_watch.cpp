/*
 * Keeps the window usable when the web process ends. Each end is put to a budget: within it the
 * start page is loaded again and a notice is added once that load finishes, beyond it a static
 * error page appears, at most once per interval. The signal handlers and the timer share one state
 * object that belongs to the view and is freed with it. They use it without a lock, so all of this
 * has to stay on the main thread.
 */
#include "shell/web_process_watch.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "platform/text.hpp"
#include "platform/text_escapes.hpp"
#include "shell/shell_trace.hpp"

namespace velmora::shell {

namespace {

// The error page is not shown more often than this, so that a process that ends as soon
// as it starts does not keep the machine busy starting new ones.
constexpr auto kErrorPageInterval = std::chrono::seconds(5);

// Adds the notice to the page until it is closed or half a minute has passed: at the top
// of the page, in its flow, so that it covers nothing (a dialog's buttons included) and the
// interface below it moves down while it stands. Styles are set through the CSS object
// model, which the page's policy allows; the element is a sibling of the interface's root
// and never touches it.
std::string notice_script(std::string_view text) {
    // JSON quoting turns the text into a script literal, so a quote or line break in it cannot end
    // the string early.
    const std::string quoted = nlohmann::json(std::string(text)).dump();
    const std::string id = nlohmann::json(std::string(kReloadNoticeId)).dump();
    // Doubled braces come out as single ones; {0} is the text and {1} the element's id. An older
    // notice is removed first, so two never stand together. The function returns the text, which
    // becomes the result of the evaluation.
    return fmt::format(R"JS((function () {{
  var old = document.getElementById({1});
  if (old) old.remove();
  var box = document.createElement('div');
  box.id = {1};
  box.setAttribute('role', 'status');
  var s = box.style;
  s.position = 'relative'; s.boxSizing = 'border-box'; s.width = '100%'; s.padding = '10px 16px';
  s.display = 'flex'; s.gap = '16px'; s.alignItems = 'center'; s.justifyContent = 'center';
  s.background = '#fff8e1'; s.color = '#3b2a00'; s.borderBottom = '1px solid #9a6700';
  s.font = '14px/1.45 system-ui, sans-serif';
  var text = document.createElement('span');
  text.textContent = {0};
  var close = document.createElement('button');
  close.type = 'button';
  close.textContent = 'Tamam';
  close.addEventListener('click', function () {{ box.remove(); }});
  box.append(text, close);
  document.body.prepend(box);
  setTimeout(function () {{ box.remove(); }}, 30000);
  return text.textContent;
}})())JS",
                       quoted, id);
}

// State of one watched view. The view owns it, so it refers back only weakly; a strong reference
// would keep both alive for good.
struct Watch {
    Watch(WebKitWebView* view, std::string url, ReloadBudget limits)
        : start_url(std::move(url)), budget(limits) {
        g_weak_ref_init(&view_ref, view);
    }
    ~Watch() {
        // The timer holds a bare pointer to this object and must not fire after it is gone.
        if (pending_error_page != 0) g_source_remove(pending_error_page);
        g_weak_ref_clear(&view_ref);
    }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    std::string start_url;
    ReloadBudget budget;
    GWeakRef view_ref;
    // Set when a reload starts; cleared when its load finishes or the error page takes over.
    bool notice_pending = false;
    WebKitWebProcessTerminationReason reason = WEBKIT_WEB_PROCESS_CRASHED;
    ReloadBudget::Clock::time_point error_page_shown{};
    // Source id of the delayed error page, 0 when none is scheduled.
    guint pending_error_page = 0;
};

void load_error_page(WebKitWebView* view, Watch& watch) {
    watch.error_page_shown = ReloadBudget::Clock::now();
    const std::string html = error_page_html(watch.start_url);
    // The HTML is passed in directly, and the start address with a fragment serves as its base
    // address.
    webkit_web_view_load_html(view, html.c_str(), (std::string(watch.start_url) + "#hata").c_str());
    trace_line("web-process error page shown");
}

gboolean load_error_page_later(gpointer data) {
    auto* watch = static_cast<Watch*>(data);
    // Returning G_SOURCE_REMOVE ends this source, so its id is cleared first; the destructor would
    // otherwise remove a source that no longer exists.
    watch->pending_error_page = 0;
    // Yields a strong reference or null, hence the release after use.
    if (auto* view = static_cast<WebKitWebView*>(g_weak_ref_get(&watch->view_ref))) {
        load_error_page(view, *watch);
        g_object_unref(view);
    }
    return G_SOURCE_REMOVE;
}

void show_error_page(WebKitWebView* view, Watch& watch) {
    // Otherwise the notice of a reload that has just failed would be added to the error page when
    // that finishes loading.
    watch.notice_pending = false;
    // The page already scheduled answers this end as well.
    if (watch.pending_error_page != 0) return;
    const auto since = ReloadBudget::Clock::now() - watch.error_page_shown;
    if (since >= kErrorPageInterval) {
        load_error_page(view, watch);
        return;
    }
    // With the last page shown 2 s ago, the wait is 3000 ms and the timer runs for 3001. The extra
    // millisecond makes up for the fraction cut off by the cast.
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(kErrorPageInterval - since);
    watch.pending_error_page =
        g_timeout_add(static_cast<guint>(wait.count()) + 1, load_error_page_later, &watch);
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
    auto& watch = *static_cast<Watch*>(data);
    const EndDecision decision = watch.budget.on_end(ReloadBudget::Clock::now());
    trace_line(fmt::format("web-process ended: {}; {}", termination_reason_name(reason),
                           decision == EndDecision::Reload ? "reloading" : "too many ends, error page"));
    if (decision == EndDecision::ShowErrorPage) {
        show_error_page(view, watch);
        return;
    }
    // Kept until the load finishes, because the notice can only be added to a page that exists and
    // its wording depends on the reason.
    watch.reason = reason;
    watch.notice_pending = true;
    webkit_web_view_load_uri(view, watch.start_url.c_str());
}

void on_notice_shown(GObject* source, GAsyncResult* result, gpointer) {
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
    // A value means that the script ran to its end; otherwise the error says why. Whichever is
    // returned belongs to this callback and is released here.
    if (value != nullptr) {
        trace_line("web-process reloaded, notice shown");
        g_object_unref(value);
    } else {
        trace_line(
            fmt::format("web-process reloaded, notice failed: {}", error != nullptr ? error->message : "?"));
        g_clear_error(&error);
    }
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto& watch = *static_cast<Watch*>(data);
    if (event != WEBKIT_LOAD_FINISHED || !watch.notice_pending) return;
    // Cleared before the script runs, so that later page loads do not bring the notice back.
    watch.notice_pending = false;
    const std::string script = notice_script(reload_notice_text(watch.reason));
    webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, on_notice_shown, nullptr);
}

}  // namespace

// Counts the reloads granted within a sliding window. With a limit of 2 and a window of 60 s, ends
// at 0, 10 and 20 s give reload, reload, error page. At 60 s the first reload has aged out, so
// another is granted. Ends answered with the error page are not recorded and do not prolong the
// block.
EndDecision ReloadBudget::on_end(Clock::time_point now) {
    while (!reloads_.empty() && now - reloads_.front() >= window_) reloads_.pop_front();
    if (static_cast<int>(reloads_.size()) >= max_reloads_) return EndDecision::ShowErrorPage;
    reloads_.push_back(now);
    return EndDecision::Reload;
}

std::string_view termination_reason_name(WebKitWebProcessTerminationReason reason) {
    switch (reason) {
        case WEBKIT_WEB_PROCESS_CRASHED:
            return "crashed";
        case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
            return "exceeded the memory limit";
        case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
            return "terminated by the program";
    }
    // Reached by values outside the cases above, such as ones a newer library might add.
    return "unknown reason";
}

// Only the memory limit has wording of its own; the other reasons share the general sentence.
std::string reload_notice_text(WebKitWebProcessTerminationReason reason) {
    const char* what = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
                           ? "Arayüz bellek sınırını aştığı için kapandı ve yeniden yüklendi."
                           : "Arayüz beklenmedik biçimde kapandı ve yeniden yüklendi.";
    return std::string(what) +
           " Kaydedilmiş verilerinizin hiçbiri kaybolmadı; kaydetmeden bıraktığınız bir formu yeniden "
           "doldurmanız gerekebilir.";
}

// The button submits a plain form to the start page, so leaving the error page needs no script.
// The address is escaped because it stands inside an attribute, and the doubled braces in the
// styles are for the formatter.
std::string error_page_html(std::string_view start_url) {
    return fmt::format(R"HTML(<!doctype html>
<html lang="tr"><head><meta charset="utf-8"><title>Velmora Desktop</title>
<style>
body {{ margin: 0; min-height: 100vh; display: flex; align-items: center; justify-content: center;
  background: #f4f5f7; color: #1f2328; font: 15px/1.5 system-ui, sans-serif; }}
main {{ max-width: 560px; padding: 32px; background: #fff; border: 1px solid #d0d7de; border-radius: 10px; }}
h1 {{ font-size: 20px; margin: 0 0 12px; }}
button {{ font: inherit; padding: 8px 18px; border-radius: 6px; border: 1px solid #0b5f56;
  background: #0b5f56; color: #fff; cursor: pointer; }}
button:focus-visible {{ outline: 3px solid #1f6feb; outline-offset: 2px; }}
</style></head>
<body><main>
<h1>Arayüz açılamıyor</h1>
<p>Arayüz kısa sürede birkaç kez beklenmedik biçimde kapandı. Kaydedilmiş verilerinizin hiçbiri kaybolmadı.</p>
<p>Yeniden yüklemeyi deneyin; sorun sürerse programı kapatıp yeniden açın.</p>
<form method="get" action="{}"><button type="submit" autofocus>Yeniden yükle</button></form>
</main></body></html>
)HTML",
                       text::escape_html(start_url));
}

// Call this once for a view: setting the same key again frees the earlier state while its signal
// handlers still point to it.
void watch_web_process(WebKitWebView* view, std::string start_url, ReloadBudget budget) {
    auto* watch = new Watch(view, std::move(start_url), budget);
    g_object_set_data_full(
        G_OBJECT(view), "velmora-web-process-watch", watch,
        +[](gpointer data) { delete static_cast<Watch*>(data); });
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), watch);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), watch);
}

std::string reload_notice_script(std::string_view text) { return notice_script(text); }

}  // namespace velmora::shell
