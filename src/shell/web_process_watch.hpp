#pragma once
// The web view's content process may end at any time (a crash in the graphics stack, the
// memory limit, the system). The interface is brought back on its own, since everything
// saved lives in the native side, with a notice saying so; a process that keeps ending
// leaves the window on a plain error page with a reload button instead.

#include <webkit2/webkit2.h>

#include <chrono>
#include <deque>
#include <string>
#include <string_view>

namespace velmora::shell {

//! What to do when the web process has ended.
enum class EndDecision { Reload, ShowErrorPage };

//! Allows at most `max_reloads` reloads within any `window` of time.
class ReloadBudget {
public:
    using Clock = std::chrono::steady_clock;
    explicit ReloadBudget(int max_reloads = 3, Clock::duration window = std::chrono::minutes(1))
        : max_reloads_(max_reloads), window_(window) {}

    //! Records an end at `now` and decides; a reload counts against the budget, an error
    //! page does not.
    EndDecision on_end(Clock::time_point now);

private:
    int max_reloads_;
    Clock::duration window_;
    std::deque<Clock::time_point> reloads_;
};

//! The trace's name of a termination reason.
std::string_view termination_reason_name(WebKitWebProcessTerminationReason reason);

//! The notice shown after a reload: what happened, and that nothing saved was lost.
std::string reload_notice_text(WebKitWebProcessTerminationReason reason);

//! The error page shown when the budget is spent; its button reloads `start_url`.
std::string error_page_html(std::string_view start_url);

//! The script that adds the notice with `text` to the reloaded page, at its top and in its
//! flow, so that it covers nothing of the interface.
std::string reload_notice_script(std::string_view text);

//! The id of the notice's element in the reloaded page.
inline constexpr std::string_view kReloadNoticeId = "velmora-shell-notice";

//! Watches `view`'s web process for as long as the view lives: each end is traced, and
//! the view reloads `start_url` (with the notice) or shows the error page.
void watch_web_process(WebKitWebView* view, std::string start_url, ReloadBudget budget = ReloadBudget());

}  // namespace velmora::shell
