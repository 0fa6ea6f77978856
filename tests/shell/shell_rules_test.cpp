// The shell's rules that need no window: which addresses the link opener hands to the
// system, what counts as the embedded origin, the script that delivers an event, how
// often an ended web process is reloaded and when the GPU is used.

#include <gtest/gtest.h>

#include <fstream>

#include "shell/link_opener.hpp"
#include "shell/render_policy.hpp"
#include "shell/scheme.hpp"
#include "shell/web_events.hpp"
#include "shell/web_process_watch.hpp"
#include "support/temp_folder.hpp"

namespace velmora::shell {
namespace {

TEST(LinkOpenerTest, OnlyHttpHttpsMailtoAndTelGoToTheSystem) {
    for (const char* url : {"https://example.com/a?b=c", "http://example.com", "HTTPS://Example.com/",
                            "mailto:satis@example.com", "tel:+905551112233"}) {
        EXPECT_TRUE(is_openable_url(url)) << url;
    }
    for (const char* url :
         {"file:///etc/passwd", "javascript:alert(1)", "velmora://localhost/index.html", "ftp://example.com",
          "data:text/html,x", "https://", "http:///path", "example.com", "", "smb://host/share"}) {
        EXPECT_FALSE(is_openable_url(url)) << url;
    }
}

TEST(LinkOpenerTest, OnlyPlainUserStartedNavigationsGoToTheSystem) {
    struct Case {
        const char* url;
        bool user_gesture;
        unsigned button;
        unsigned modifiers;
        bool handed;
    };
    // Ctrl and Shift leave a primary click allowed; Alt, Meta and Super do not. The file address
    // in the last row shows that a proper click does not make up for a scheme that is_openable_url
    // refuses.
    const Case cases[] = {
        {"https://example.com/", true, GDK_BUTTON_PRIMARY, 0, true},
        {"https://example.com/", true, 0, 0, true},  // a key press on a focused link
        {"mailto:satis@example.com", true, GDK_BUTTON_PRIMARY, GDK_CONTROL_MASK, true},
        {"https://example.com/", true, GDK_BUTTON_PRIMARY, GDK_SHIFT_MASK, true},
        {"https://example.com/", false, GDK_BUTTON_PRIMARY, 0, false},  // a script, not the user
        {"https://example.com/", true, GDK_BUTTON_MIDDLE, 0, false},
        {"https://example.com/", true, GDK_BUTTON_SECONDARY, 0, false},
        {"https://example.com/", true, GDK_BUTTON_PRIMARY, GDK_MOD1_MASK, false},  // Alt
        {"https://example.com/", true, GDK_BUTTON_PRIMARY, GDK_META_MASK, false},
        {"https://example.com/", true, GDK_BUTTON_PRIMARY, GDK_SUPER_MASK, false},
        {"file:///etc/hostname", true, GDK_BUTTON_PRIMARY, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hands_navigation_to_system(c.url, c.user_gesture, c.button, c.modifiers), c.handed)
            << c.url << " button " << c.button << " modifiers " << c.modifiers;
    }
}

TEST(SchemeTest, EmbeddedOriginIsTheSchemeAndHostExactly) {
    for (const char* uri :
         {"velmora://localhost", "velmora://localhost/", "velmora://localhost/ipc/list_profiles",
          "velmora://localhost?x", "velmora://localhost#top"}) {
        EXPECT_TRUE(is_embedded_origin_uri(uri)) << uri;
    }
    for (const char* uri : {"velmora://localhost.evil.test/", "velmora://localhost:8080/", "velmora://other/",
                            "https://localhost/", "velmora:localhost", ""}) {
        EXPECT_FALSE(is_embedded_origin_uri(uri)) << uri;
    }
}

TEST(WebEventsTest, EventScriptDispatchesTheBridgesDomEvent) {
    // The payload is placed into the script as the JSON text it is, without quotes, so the page
    // receives an object. An empty payload becomes null, as the second call shows, which keeps the
    // script valid.
    EXPECT_EQ(
        event_script("marketplace-orders-import-progress", R"({"current":1})"),
        R"(window.dispatchEvent(new CustomEvent("velmora-event",{detail:{event:"marketplace-orders-import-progress",payload:{"current":1}}}));)");
    // A name is always a quoted JS string, whatever it holds.
    EXPECT_EQ(
        event_script("a\"</script>", ""),
        R"(window.dispatchEvent(new CustomEvent("velmora-event",{detail:{event:"a\"</script>",payload:null}}));)");
}

TEST(ReloadBudgetTest, AtMostThreeReloadsInAnyMinuteThenTheErrorPage) {
    using std::chrono::seconds;
    // on_end is given the time by its caller, so the test can pass over minutes without waiting.
    const ReloadBudget::Clock::time_point start{};
    struct Step {
        int at_second;
        EndDecision expected;
    };
    // A reload is granted while fewer than three were granted in the last 60 seconds, and an end
    // exactly 60 seconds old no longer counts. At 60 the end at 0 drops out, leaving 10 and 20, so
    // a reload is granted; at 61 the window holds 10, 20 and 60 and is full; at 70 the end at 10
    // drops out. Had the refused ends at 30 and 59 been counted, 60 would have been refused too.
    const Step steps[] = {
        {0, EndDecision::Reload},          {10, EndDecision::Reload},
        {20, EndDecision::Reload},         {30, EndDecision::ShowErrorPage},  // a fourth within the minute
        {59, EndDecision::ShowErrorPage},  // the error pages did not use the budget up further
        {60, EndDecision::Reload},         // the end at 0 s has left the minute
        {61, EndDecision::ShowErrorPage},  {70, EndDecision::Reload},
        {200, EndDecision::Reload},  // a quiet spell gives the whole budget back
        {201, EndDecision::Reload},        {202, EndDecision::Reload},
        {203, EndDecision::ShowErrorPage},
    };
    // One budget serves the whole list: each answer depends on the steps before it, so the steps
    // cannot be reordered or run alone.
    ReloadBudget budget;
    for (const Step& step : steps) {
        EXPECT_EQ(budget.on_end(start + seconds(step.at_second)), step.expected)
            << "at " << step.at_second << " s";
    }
}

TEST(ReloadTextsTest, TheNoticeAndTheErrorPageSayNothingSavedWasLost) {
    for (const auto reason : {WEBKIT_WEB_PROCESS_CRASHED, WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT,
                              WEBKIT_WEB_PROCESS_TERMINATED_BY_API}) {
        const std::string text = reload_notice_text(reason);
        EXPECT_NE(text.find("yeniden yüklendi"), std::string::npos) << text;
        EXPECT_NE(text.find("Kaydedilmiş verilerinizin hiçbiri kaybolmadı"), std::string::npos) << text;
    }
    EXPECT_NE(reload_notice_text(WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT).find("bellek"), std::string::npos);
    EXPECT_EQ(termination_reason_name(WEBKIT_WEB_PROCESS_CRASHED), "crashed");

    const std::string page = error_page_html("velmora://localhost/index.html?a=\"<b>");
    EXPECT_NE(page.find("Kaydedilmiş verilerinizin hiçbiri kaybolmadı"), std::string::npos);
    EXPECT_NE(page.find(">Yeniden yükle</button>"), std::string::npos);
    // The address sits in a quoted attribute. Its quote and angle brackets must be written as
    // entities, since a bare quote would end the attribute early.
    EXPECT_NE(page.find(R"(action="velmora://localhost/index.html?a=&quot;&lt;b&gt;")"), std::string::npos)
        << page;
}

TEST(RenderPolicyTest, HardwareAccelerationIsOffUnlessTheVariableOrTheSettingTurnsItOn) {
    struct Case {
        const char* variable;
        std::optional<bool> setting;
        bool on;
    };
    // A variable of 1 or 0 wins over the setting in both directions. An empty variable counts as
    // unset, so the setting decides. With neither, acceleration is off.
    const Case cases[] = {
        {nullptr, std::nullopt, false},
        {nullptr, false, false},
        {nullptr, true, true},
        {"1", std::nullopt, true},
        {"1", false, true},
        {"0", true, false},
        {"", true, true},
        {"yes", std::nullopt, false},  // not a value of the variable
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hardware_acceleration_wanted(c.variable, c.setting), c.on)
            << (c.variable ? c.variable : "(unset)") << " / "
            << (c.setting ? (*c.setting ? "true" : "false") : "none");
    }
}

TEST(RenderPolicyTest, TheSettingIsReadFromTheSettingsFileBesideTheOtherKeys) {
    const testing::TempFolder folder;
    EXPECT_EQ(read_hardware_acceleration_setting(folder.path()), std::nullopt);  // no file
    // The stream is a temporary that is destroyed at the end of the statement, which flushes and
    // closes the file before the next read. Opening it truncates, so each call replaces the whole
    // file.
    const auto write = [&](const char* text) { std::ofstream(folder / "settings.json") << text; };
    write(R"({"central_base_url": "https://central.example.com", "hardware_acceleration": true})");
    EXPECT_EQ(read_hardware_acceleration_setting(folder.path()), true);
    write(R"({"hardware_acceleration": false})");
    EXPECT_EQ(read_hardware_acceleration_setting(folder.path()), false);
    write(R"({"central_base_url": null})");
    // A file without the key gives nullopt, not false, so an unset choice can be told from a
    // refusal.
    EXPECT_EQ(read_hardware_acceleration_setting(folder.path()), std::nullopt);
    // A file the program cannot read leaves acceleration off; start-up reports the file.
    write(R"({"hardware_acceleration": "ja")");
    EXPECT_EQ(read_hardware_acceleration_setting(folder.path()), std::nullopt);
}

}  // namespace
}  // namespace velmora::shell
