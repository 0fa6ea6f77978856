// The router over the program's table and over small tables of test entries.

#include "lib/command_router.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <set>
#include <stdexcept>
#include <thread>

#include "lib/command_catalogue.hpp"
#include "lib/command_table.hpp"
#include "lib/restart.hpp"
#include "platform/error.hpp"
#include "support/router_fixture.hpp"

namespace velmora {
namespace {

using testing::RouterFixture;

// Holds the router to the exact texts its callers receive. A command name and a payload go into
// dispatch, the table entry of that name runs, and its returned text or thrown exception comes
// back as one CommandAnswer; a name without an entry is refused and leaves taken false. The first
// two tests check the catalogue and the program's table by themselves; later ones route through
// the program's table or through kFailingTable, whose bodies mostly fail on purpose. Queued
// commands need the fixture's pool_, so shutting it down changes what later calls get.
TEST(CommandCatalogue, HoldsEachOfTheNamesOnceWithinTheNameLengths) {
    auto catalogue = command_catalogue();
    std::set<std::string_view> names(catalogue.begin(), catalogue.end());
    EXPECT_EQ(names.size(), catalogue.size());
    for (auto name : catalogue) {
        EXPECT_GE(name.size(), 9u) << name;
        EXPECT_LE(name.size(), 40u) << name;
    }
}

TEST(CommandTable, RegistersOnlyCatalogueNamesEachOnce) {
    auto catalogue = command_catalogue();
    std::set<std::string_view> known(catalogue.begin(), catalogue.end());
    std::set<std::string_view> seen;
    for (const auto& route : command_table()) {
        EXPECT_TRUE(known.contains(route.name)) << route.name;
        EXPECT_TRUE(seen.insert(route.name).second) << route.name << " twice";
        // Checked in both directions: restart_app has to be synchronous, and an entry of another
        // name must not be.
        EXPECT_EQ(route.mode == CommandMode::Synchronous, route.name == "restart_app") << route.name;
    }
}

using CommandRouterTest = RouterFixture;

// Every catalogue name either reaches its entry or is refused exactly like an unknown
// name; a registered command never answers the not-found text.
TEST_F(CommandRouterTest, EveryCatalogueNameIsRoutedOrNotFound) {
    CommandRouter router(services());
    for (auto name : command_catalogue()) {
        if (name == "restart_app" || name == "check_central_app_version") {
            EXPECT_TRUE(router.has(name));  // restarting or calling out: run elsewhere
            continue;
        }
        auto result = call(router, name);
        if (router.has(name)) {
            EXPECT_TRUE(result.taken) << name;
            EXPECT_NE(result.answer.text, command_not_found_text(name)) << name;
        } else {
            EXPECT_FALSE(result.taken) << name;
            EXPECT_FALSE(result.answer.ok) << name;
            EXPECT_EQ(result.answer.text, "Command " + std::string(name) + " not found");
        }
    }
}

// The version check goes out to the network, so it is routed here with a base URL that
// the check refuses before any request: its body's text comes back unchanged.
TEST_F(CommandRouterTest, TheVersionCheckReadsTheSettingOfTheDataFolder) {
    CommandRouter router(services());
    // The stream is a temporary that closes at the end of this statement, so the settings are on
    // disk before the call reads them.
    std::ofstream(state_->app_db_path().parent_path() / "settings.json")
        << R"({"central_base_url":"ftp://c.test"})";
    auto result = call(router, "check_central_app_version", CommandPayload::json(R"({"extra":1})"));
    EXPECT_TRUE(result.taken);
    EXPECT_FALSE(result.answer.ok);
    EXPECT_EQ(result.answer.text, "Merkez API adresi http veya https ile başlamalı.");
}

TEST_F(CommandRouterTest, NearMissNamesAreRefusedWithTheNameAsSent) {
    CommandRouter router(services());
    // Wrong case, outer spaces, a missing or extra letter, a hyphen and the empty name: lookup is
    // by exact match, with no trimming. The name is echoed untouched, so "health_check " is
    // answered with two spaces before "not found".
    for (std::string_view name :
         {"Health_check", "health_check ", " health_check", "health_chec", "health_checkk", "HEALTH_CHECK",
          "health-check", "", "List_jobs", "list_jobs "}) {
        auto result = call(router, name);
        EXPECT_FALSE(result.taken) << name;
        EXPECT_FALSE(result.answer.ok);
        EXPECT_EQ(result.answer.text, "Command " + std::string(name) + " not found");
    }
}

TEST_F(CommandRouterTest, HealthCheckIgnoresItsPayload) {
    CommandRouter router(services());
    // Neither an array, broken JSON nor raw bytes may fail the call, so the answer must not depend
    // on parsing the payload.
    for (auto payload : {CommandPayload::json("{}"), CommandPayload::json(R"({"x":1,"request":null})"),
                         CommandPayload::json("[1,2]"), CommandPayload::json("not json"),
                         CommandPayload::bytes("\x01\x02")}) {
        auto result = call(router, "health_check", payload);
        EXPECT_TRUE(result.answer.ok);
        EXPECT_EQ(result.answer.text, R"({"app":"velmora-desktop","status":"ok"})");
    }
}

// The answer has to say that request came in the wrong form, not that it was left out.
TEST_F(CommandRouterTest, RawBytesNeverCountAsAMissingRequest) {
    CommandRouter router(services());
    auto result = call(router, "create_profile", CommandPayload::bytes("name"));
    EXPECT_FALSE(result.answer.ok);
    EXPECT_EQ(result.answer.text,
              "`create_profile` komutunun bilgileri geçersiz: `request` bilgisi JSON olarak gelmeli, ham "
              "veri (bytes) "
              "olarak geldi.");
}

// Entries of a test table that fail in every way a body can.
std::string throws_error(const CommandCall&) { throw Error("Tedarikci adi bos olamaz."); }
std::string throws_std(const CommandCall&) { throw std::out_of_range("vector::at"); }
// An int has no what() and is no std::exception, so only a catch-all handler can turn it into an
// answer.
std::string throws_int(const CommandCall&) { throw 42; }
std::string throws_empty_std(const CommandCall&) { throw std::runtime_error(""); }
std::string reads_limit(const CommandCall& call) { return std::to_string(call.args.i64("limit")); }
std::string restarts(const CommandCall& call) {
    call.restart();
    return "null";
}

constexpr CommandRoute kFailingTable[] = {
    {"throws_error", throws_error}, {"throws_std", throws_std},
    {"throws_int", throws_int},     {"throws_empty_std", throws_empty_std},
    {"reads_limit", reads_limit},   {"restart_app", restarts, CommandMode::Synchronous},
};

// A body that throws still counts as taken, since taken says that the name had an entry and not
// that the command succeeded.
TEST_F(CommandRouterTest, EveryFailureOfATaskBecomesItsErrorAnswer) {
    CommandRouter router(services(), kFailingTable);
    struct Case {
        std::string_view command;
        std::string text;
    };
    for (const auto& [command, text] : std::vector<Case>{
             {"throws_error", "Tedarikci adi bos olamaz."},
             {"throws_std", "Komut beklenmeyen bir iç hatayla sona erdi: vector::at"},
             {"throws_int", "Komut beklenmeyen bir iç hatayla sona erdi."},
             {"throws_empty_std", "Komut beklenmeyen bir iç hatayla sona erdi."},
             {"reads_limit", "`reads_limit` komutunun bilgileri geçersiz: `limit` bilgisi eksik."},
         }) {
        auto result = call(router, command);
        EXPECT_TRUE(result.taken);
        EXPECT_FALSE(result.answer.ok) << command;
        EXPECT_EQ(result.answer.text, text);
    }
    // The entry that failed above succeeds once its argument is there, so a failure does not spoil
    // the router for later calls; the negative number also passes through i64 unchanged.
    EXPECT_EQ(call(router, "reads_limit", CommandPayload::json(R"({"limit":-3})")).answer.text, "-3");
}

TEST_F(CommandRouterTest, AFailedRestartAnswersTheErrorOnTheCallingThreadAndStaysUp) {
    CommandRouter router(services(make_restart("/nonexistent/velmora-desktop")), kFailingTable);
    std::thread::id answered_on;
    CommandAnswer answer;
    // Calls dispatch directly to see which thread answers. The locals are read right after it
    // without waiting, which works only because a synchronous entry answers before dispatch
    // returns.
    bool taken = router.dispatch("restart_app", CommandPayload::json("{}"), [&](CommandAnswer a) {
        answered_on = std::this_thread::get_id();
        answer = std::move(a);
    });
    EXPECT_TRUE(taken);
    EXPECT_EQ(answered_on, std::this_thread::get_id());
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.text, "No such file or directory");
    EXPECT_EQ(call(router, "reads_limit", CommandPayload::json(R"({"limit":1})")).answer.text, "1");
}

TEST_F(CommandRouterTest, ManyConcurrentCallsEachGetExactlyOneAnswer) {
    CommandRouter program(services());
    CommandRouter failing(services(), kFailingTable);
    constexpr int kCalls = 400;
    std::vector<std::atomic<int>> answers(kCalls);
    std::atomic<int> total{0};
    std::vector<std::thread> senders;
    for (int sender = 0; sender < 4; ++sender) {
        senders.emplace_back([&, sender] {
            // Each sender takes every fourth number: sender 1 sends 1, 5, 9 and so on, so the four
            // together send 0 to 399 once each.
            for (int i = sender; i < kCalls; i += 4) {
                auto respond = [&, i](CommandAnswer a) {
                    // The remainder by 3 picks the command and so the answer due: 6 expects a
                    // profile list, 7 the text "7" and 8 the error. An answer delivered to the
                    // wrong caller would show up here.
                    bool right = i % 3 == 0   ? a.ok && a.text.starts_with(R"({"profiles":)")
                                 : i % 3 == 1 ? a.ok && a.text == std::to_string(i)
                                              : !a.ok && a.text == "Tedarikci adi bos olamaz.";
                    EXPECT_TRUE(right) << i << ": " << a.text;
                    answers[i]++;
                    total++;
                    total.notify_all();
                };
                if (i % 3 == 0) {
                    program.dispatch("list_profiles", CommandPayload::json("{}"), respond);
                } else if (i % 3 == 1) {
                    failing.dispatch("reads_limit", CommandPayload::json(fmt::format(R"({{"limit":{}}})", i)),
                                     respond);
                } else {
                    failing.dispatch("throws_error", CommandPayload::json("{}"), respond);
                }
            }
        });
    }
    // Joined before the shutdown, because a call dispatched after it would get the closing-down
    // answer and not its own.
    for (auto& sender : senders) sender.join();
    pool_.shutdown();  // runs every queued task to its end
    EXPECT_EQ(total.load(), kCalls);
    // The total alone would miss one call answered twice and another not at all.
    for (int i = 0; i < kCalls; ++i) EXPECT_EQ(answers[i].load(), 1) << i;
}

// The name is still found, so taken stays true; the answer then says that the application is
// closing and the command could not run.
TEST_F(CommandRouterTest, ACallAfterThePoolStoppedStillGetsAnAnswer) {
    CommandRouter router(services());
    pool_.shutdown();
    auto result = call(router, "health_check");
    EXPECT_TRUE(result.taken);
    EXPECT_FALSE(result.answer.ok);
    EXPECT_EQ(result.answer.text, "Uygulama kapanıyor; komut çalıştırılamadı.");
}

TEST_F(CommandRouterTest, ATableWithARepeatedNameIsRefused) {
    // The bodies differ, so it is the name alone that must be unique; the constructor throws
    // before a call could reach either of them.
    constexpr CommandRoute twice[] = {{"throws_error", throws_error}, {"throws_error", throws_std}};
    EXPECT_THROW(CommandRouter(services(), twice), std::logic_error);
}

// A success text is placed in the envelope as raw JSON, so 42 stays a number and null stays null,
// while an error becomes a JSON string: quotes and the line break are escaped and the Turkish
// letters stay as they are.
TEST(AnswerEnvelope, WrapsValuesAndEscapesErrors) {
    EXPECT_EQ(answer_envelope(CommandAnswer::success(R"({"a":1})")), R"({"ok":true,"value":{"a":1}})");
    EXPECT_EQ(answer_envelope(CommandAnswer::success("null")), R"({"ok":true,"value":null})");
    EXPECT_EQ(answer_envelope(CommandAnswer::success("42")), R"({"ok":true,"value":42})");
    EXPECT_EQ(answer_envelope(CommandAnswer::failure("Ürün \"x\"\n")),
              R"({"ok":false,"error":"Ürün \"x\"\n"})");
    EXPECT_EQ(answer_envelope(CommandAnswer::failure("")), R"({"ok":false,"error":""})");
}

}  // namespace
}  // namespace velmora
