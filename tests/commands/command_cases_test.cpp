// Runs the command cases under cases/: each file is one session on a fresh data folder
// with a fixed clock, its calls sent in order through the program's router.
//
//   # comment
//   command <name> <arguments JSON; {} when left out; $FIXTURES = tests/fixtures>
//   bytes <name> <raw payload>
//   ok <JSON>       the answer's value, exactly ($DATA = the data folder)
//   has <JSON>      the value holds these keys (recursively; arrays by position, same length)
//   error <text>    the error text, exactly
//   fake <name>     starts a loopback peer for the rest of the file ($FAKE = its base URL):
//                   `trendyol_catalogue`, the Trendyol fake with its large catalogues and
//                   the attributes of its leaves 9101, 9102 and 10500
//
// A command with no expectation after it (a set-up call) must answer ok.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/app_state.hpp"
#include "core/event_sink.hpp"
#include "fakes/trendyol_catalogue.hpp"
#include "fakes/trendyol_categories.hpp"
#include "lib/command_router.hpp"
#include "lib/restart.hpp"
#include "lib/startup.hpp"
#include "platform/clock.hpp"
#include "platform/credential_store.hpp"
#include "platform/runtime.hpp"
#include "support/temp_folder.hpp"

namespace velmora {
namespace {

std::vector<std::string> case_files() {
    std::vector<std::string> names;
    for (const auto& entry :
         std::filesystem::directory_iterator(VELMORA_SOURCE_DIR "/tests/commands/cases")) {
        if (entry.path().extension() == ".case") names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

//! Why `actual` does not hold `expected`, or empty when it does.
std::string subset_mismatch(const nlohmann::json& expected, const nlohmann::json& actual,
                            const std::string& at) {
    if (expected.is_object()) {
        if (!actual.is_object()) return at + ": not an object";
        for (const auto& [key, value] : expected.items()) {
            if (!actual.contains(key)) return at + "." + key + ": missing";
            auto why = subset_mismatch(value, actual[key], at + "." + key);
            if (!why.empty()) return why;
        }
        return {};
    }
    if (expected.is_array()) {
        if (!actual.is_array() || actual.size() != expected.size()) return at + ": array length differs";
        for (std::size_t i = 0; i < expected.size(); ++i) {
            auto why = subset_mismatch(expected[i], actual[i], at + "[" + std::to_string(i) + "]");
            if (!why.empty()) return why;
        }
        return {};
    }
    return expected == actual ? std::string() : at + ": " + actual.dump() + " is not " + expected.dump();
}

// The loopback peer a `fake` line names, started.
std::unique_ptr<testing::FakeMarketplace> start_fake(const std::string& name) {
    auto fake = std::make_unique<testing::FakeMarketplace>();
    if (name == "trendyol_catalogue") {
        testing::script_trendyol_catalogue(*fake, testing::trendyol_large_brands(),
                                           testing::trendyol_large_categories());
        auto categories = testing::trendyol_dress_and_shirt();
        categories->by_category[10500] = {
            "Ürün Bakım Ürünü 10500",
            {{.id = 47, .name = "Renk", .allow_custom = true, .values_on_own_path = true}}};
        testing::script_trendyol_category_attributes(*fake, categories);
    } else {
        return nullptr;
    }
    fake->start();
    return fake;
}

class CommandCases : public ::testing::TestWithParam<std::string> {};

TEST_P(CommandCases, AnswerAsWritten) {
    clock::TimePoint fixed{};
    ASSERT_TRUE(clock::parse_rfc3339("2026-03-01T10:00:00+00:00", fixed));
    clock::ScopedSource frozen([fixed] { return fixed; });
    testing::TempFolder folder;
    const auto data = folder / "data";
    auto state = start_up(data);
    NullEventSink events;
    TaskPool pool(2);
    MemoryCredentialStore secrets;
    ScopedCredentialStore scoped_secrets(secrets);
    std::unique_ptr<testing::FakeMarketplace> fake;
    CommandRouter router({*state, events, pool, make_restart("/nonexistent/velmora-desktop")});

    std::ifstream in(std::string(VELMORA_SOURCE_DIR "/tests/commands/cases/") + GetParam() + ".case");
    ASSERT_TRUE(in.good());
    std::string line;
    int number = 0;
    std::optional<CommandAnswer> answer;
    std::string sent;
    std::string sent_where;
    bool checked = true;
    // A set-up call is checked once the next command (or the end of the file) shows that
    // nothing was expected of it.
    const auto check_set_up = [&] {
        if (!checked) {
            EXPECT_TRUE(answer->ok) << sent_where << " " << sent
                                    << " (set-up call)\n  error: " << answer->text;
        }
    };
    while (std::getline(in, line)) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        std::size_t space = line.find(' ');
        std::string verb = line.substr(0, space);
        std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
        std::string where = GetParam() + ".case:" + std::to_string(number);

        if (verb == "fake") {
            fake = start_fake(rest);
            ASSERT_TRUE(fake) << where << ": unknown fake " << rest;
            continue;
        }
        if (verb == "command" || verb == "bytes") {
            check_set_up();
            std::size_t name_end = rest.find(' ');
            std::string name = rest.substr(0, name_end);
            std::string body = replace_all(name_end == std::string::npos ? "" : rest.substr(name_end + 1),
                                           "$FIXTURES", VELMORA_FIXTURES_DIR);
            if (fake) body = replace_all(body, "$FAKE", fake->base());
            auto payload = verb == "bytes" ? CommandPayload::bytes(body)
                                           : CommandPayload::json(body.empty() ? "{}" : body);
            std::promise<CommandAnswer> promise;
            auto future = promise.get_future();
            router.dispatch(name, payload, [&promise](CommandAnswer a) { promise.set_value(std::move(a)); });
            answer = future.get();
            sent = line;
            sent_where = where;
            checked = false;
            continue;
        }
        ASSERT_TRUE(answer.has_value()) << where << ": expectation without a command";
        checked = true;
        std::string expected_text = replace_all(rest, "$DATA", data.string());
        if (verb == "ok") {
            EXPECT_TRUE(answer->ok) << where << " " << sent << "\n  error: " << answer->text;
            EXPECT_EQ(answer->text, expected_text) << where << " " << sent;
        } else if (verb == "error") {
            EXPECT_FALSE(answer->ok) << where << " " << sent << "\n  value: " << answer->text;
            EXPECT_EQ(answer->text, expected_text) << where << " " << sent;
        } else if (verb == "has") {
            ASSERT_TRUE(answer->ok) << where << " " << sent << "\n  error: " << answer->text;
            auto why = subset_mismatch(nlohmann::json::parse(expected_text),
                                       nlohmann::json::parse(answer->text), "$");
            EXPECT_EQ(why, "") << where << " " << sent << "\n  value: " << answer->text;
        } else {
            FAIL() << where << ": unknown line " << line;
        }
    }
    if (answer) check_set_up();
}

INSTANTIATE_TEST_SUITE_P(Files, CommandCases, ::testing::ValuesIn(case_files()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace velmora
