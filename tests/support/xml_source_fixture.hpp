#pragma once
// A real application state on a fresh data folder with a frozen clock, the program's
// router, and helpers to seed the active profile's database and to call commands.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "lib/command_router.hpp"
#include "platform/clock.hpp"
#include "support/router_fixture.hpp"

namespace velmora::testing {

//! The database layer's text for a refused reference.
inline constexpr const char* kForeignKeyText =
    "error returned from database: (code: 19) FOREIGN KEY constraint failed";

class XmlSourceFixture : public RouterFixture {
protected:
    void SetUp() override {
        RouterFixture::SetUp();
        router_ = std::make_unique<CommandRouter>(services());
    }

    //! The answer's value; fails the test on an error answer.
    nlohmann::json ok(std::string_view command, const nlohmann::json& args = nlohmann::json::object()) {
        auto d = call(*router_, command, CommandPayload::json(args.dump()));
        EXPECT_TRUE(d.answer.ok) << command << " " << args.dump() << ": " << d.answer.text;
        if (!d.answer.ok) return nullptr;
        return nlohmann::json::parse(d.answer.text);
    }

    //! The error text; fails the test on a value.
    std::string error(std::string_view command, const nlohmann::json& args = nlohmann::json::object()) {
        auto d = call(*router_, command, CommandPayload::json(args.dump()));
        EXPECT_FALSE(d.answer.ok) << command << " " << args.dump() << " answered " << d.answer.text;
        return d.answer.text;
    }

    //! Runs statements on the active profile's database.
    void sql(std::string_view statements) { state_->active_pool().acquire().execute_batch(statements); }
    std::int64_t count(std::string_view query) { return state_->active_pool().query_int64(query); }

    //! A supplier row; its id.
    std::int64_t supplier(const std::string& name = "Tedarikçi") {
        auto connection = state_->active_pool().acquire();
        connection.execute(
            R"sql(
                INSERT INTO suppliers (name, is_active, created_at, updated_at) VALUES (?, 1, 't', 't')
            )sql",
            name);
        return connection.last_insert_rowid();
    }

    //! A "url" source created through the command; its id.
    std::int64_t url_source(std::int64_t supplier_id, const std::string& name, const std::string& url,
                            const nlohmann::json& node_path = nullptr) {
        auto row = ok("create_xml_source", {{"request",
                                             {{"supplier_id", supplier_id},
                                              {"name", name},
                                              {"source_type", "url"},
                                              {"source_url", url},
                                              {"product_node_path", node_path},
                                              {"variant_mode", "single"}}}});
        return row.is_null() ? 0 : row["id"].get<std::int64_t>();
    }

    clock::ScopedSource frozen_{[] {
        clock::TimePoint at{};
        clock::parse_rfc3339("2026-03-01T10:00:00+00:00", at);
        return at;
    }};
    std::unique_ptr<CommandRouter> router_;
};

}  // namespace velmora::testing
