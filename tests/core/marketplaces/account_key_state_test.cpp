// What a road's answers say of an account's key, as watch_account_key keeps it: the last
// answer that says something counts, a 401 thrown on another thread counts, and answers
// of other threads outside the call do not.

#include "core/marketplaces/account_key_state.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "fakes/fake_marketplace.hpp"
#include "support/import_fixture.hpp"

namespace velmora::testing {
namespace {

class AccountKeyState : public ImportFixture {
protected:
    AccountKeyState() {
        fake.on("GET", "/ok", FakeAnswer("{}"));
        fake.on("GET", "/refused", FakeAnswer("{}", 401));
        fake.on("GET", "/down", FakeAnswer("{}", 503));
        fake.start();
        pool.execute(R"sql(
            INSERT INTO marketplace_accounts (marketplace_id, name, settings, is_active, created_at, updated_at)
            VALUES (1, 'Hesap', '{}', 1, 't', 't')
        )sql");
        account = pool.query_int64(R"sql(SELECT MAX(id) FROM marketplace_accounts)sql");
    }

    //! One GET of `path`, its failure swallowed as a road may swallow it.
    void get(const std::string& path) {
        http::Request request;
        request.method = "GET";
        request.url = fake.base() + path;
        try {
            marketplace::exchange(marketplace::build_marketplace_http_client(), std::move(request));
        } catch (...) {
        }
    }
    //! The account's road under `paths`, each asked in turn: its kept refusal's road or "-".
    std::string after(std::initializer_list<const char*> paths) {
        marketplace::watch_account_key(pool, account, marketplace::kKeyRoadOrders, [&] {
            for (const char* path : paths) get(path);
        });
        return road();
    }
    std::string road() {
        db::Connection connection = pool.acquire();
        db::Statement row = connection.prepare(
            R"sql(SELECT coalesce(key_refused_road, '-') FROM marketplace_accounts WHERE id = ?)sql");
        row.bind_all(account);
        return row.step() ? row.column_text(0) : "<no row>";
    }

    FakeMarketplace fake;
    std::int64_t account = 0;
};

TEST_F(AccountKeyState, TheLastAnswerThatSaysSomethingCounts) {
    EXPECT_EQ(after({"/ok"}), "-");
    EXPECT_EQ(after({"/ok", "/refused"}), "Sipariş içeri alma");
    EXPECT_EQ(after({"/down"}), "Sipariş içeri alma");  // a 503 says nothing of the key
    EXPECT_EQ(after({}), "Sipariş içeri alma");         // nor does a road that asked nothing
    EXPECT_EQ(after({"/refused", "/ok"}), "-");
}

TEST_F(AccountKeyState, ARefusalRethrownFromAnotherThreadCountsAndOthersAnswersDoNot) {
    // A page read on another thread whose 401 the road rethrows.
    EXPECT_THROW(
        marketplace::watch_account_key(pool, account, marketplace::kKeyRoadPublishedProducts,
                                       [] {
                                           std::exception_ptr failure;
                                           std::thread reader([&] {
                                               try {
                                                   marketplace::throw_status_error(
                                                       "401", marketplace::MarketplaceAnswer{.status = 401});
                                               } catch (...) {
                                                   failure = std::current_exception();
                                               }
                                           });
                                           reader.join();
                                           std::rethrow_exception(failure);
                                       }),
        marketplace::MarketplaceStatusError);
    EXPECT_EQ(road(), "Yayındaki ürünleri okuma");
    // A 2xx on a thread outside the watch is no answer to this road.
    marketplace::watch_account_key(pool, account, marketplace::kKeyRoadOrders, [&] {
        std::thread other([&] { get("/ok"); });
        other.join();
    });
    EXPECT_EQ(road(), "Yayındaki ürünleri okuma");
    // A watch inside another: both see the answer.
    marketplace::watch_account_key(pool, account, marketplace::kKeyRoadOrders, [&] {
        marketplace::KeyAnswerWatch inner;
        get("/ok");
        EXPECT_EQ(inner.last(), marketplace::KeyAnswer::accepted);
    });
    EXPECT_EQ(road(), "-");
}

}  // namespace
}  // namespace velmora::testing
