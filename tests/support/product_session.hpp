#pragma once
// A real application on a fresh data folder with the program's command router, for the
// product commands: calls by name with JSON arguments, and rows seeded straight into the
// active profile's database.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "lib/command_router.hpp"
#include "support/product_seed.hpp"
#include "support/router_fixture.hpp"

namespace velmora::testing {

class ProductSession : public RouterFixture {
protected:
    void SetUp() override {
        RouterFixture::SetUp();
        router_.emplace(services());
        active_ = state_->active_pool();
    }

    //! The answer of one call.
    CommandAnswer run(std::string_view command, const nlohmann::json& args = nlohmann::json::object()) {
        return call(*router_, command, CommandPayload::json(args.dump())).answer;
    }

    //! The value of a call that must succeed.
    nlohmann::json ok(std::string_view command, const nlohmann::json& args = nlohmann::json::object()) {
        CommandAnswer answer = run(command, args);
        EXPECT_TRUE(answer.ok) << command << " " << args.dump() << ": " << answer.text;
        return answer.ok ? nlohmann::json::parse(answer.text) : nlohmann::json();
    }

    //! The error text of a call that must fail.
    std::string error(std::string_view command, const nlohmann::json& args = nlohmann::json::object()) {
        CommandAnswer answer = run(command, args);
        EXPECT_FALSE(answer.ok) << command << " " << args.dump() << ": " << answer.text;
        return answer.text;
    }

    //! Rows written into the profile that was active at the start.
    ProductSeed seed() const { return ProductSeed{active_}; }

    //! The ids of a list answer, in order.
    static std::vector<std::int64_t> ids(const nlohmann::json& rows) {
        std::vector<std::int64_t> out;
        for (const auto& row : rows) out.push_back(row.at("id").get<std::int64_t>());
        return out;
    }

    std::optional<CommandRouter> router_;
    db::Pool active_;
};

}  // namespace velmora::testing
