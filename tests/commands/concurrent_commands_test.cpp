// Commands called by more callers at once than a pool has connections, on as many worker
// threads: each call is answered by its command, never by the pool's time-out. A command
// that asked for a second connection while holding one would wait on itself here once the
// four connections were leased (and the test executables refuse such a lease at once).

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <future>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/credential_store.hpp"
#include "support/xml_source_fixture.hpp"

namespace velmora::testing {
namespace {

using nlohmann::json;

// Used for the callers and for the worker threads alike, so no call waits for a free worker and
// all eight can compete for connections.
constexpr int kCallers = 8;
// Compared for equality with the answers, so it has to follow the pool's message word for word.
constexpr std::string_view kPoolTimeOut =
    "Veritabanı meşgul: boş bir bağlantı beklenirken süre doldu. Biraz sonra yeniden deneyin.";

class ConcurrentCommands : public XmlSourceFixture {
protected:
    // The base set-up comes first because the router is built on state_; this is also why the
    // router is an optional that is filled here. Its restart callback does nothing. The feed's
    // stream is a temporary that closes at the end of its statement, so the file is complete
    // before any import reads it.
    void SetUp() override {
        XmlSourceFixture::SetUp();
        wide_router_.emplace(CommandServices{*state_, events_, wide_pool_, [] {}});
        supplier_ = supplier();
        std::ofstream(folder_ / "feed.xml", std::ios::binary)
            << "<Urunler><Urun><UrunKodu>P1</UrunKodu><UrunAdi>Kupa</UrunAdi><Fiyat>10</Fiyat>"
               "<Stok>3</Stok><Barkod>B1</Barkod></Urun><Urun><UrunKodu>P2</UrunKodu><UrunAdi>Tabak"
               "</UrunAdi><Fiyat>20</Fiyat><Stok>0</Stok><Barkod>B2</Barkod></Urun></Urunler>";
    }

    //! A mapped "file" source over the test's feed; its id.
    std::int64_t file_source(int n) {
        // Each source gets its own name but reads the same feed, so the imports differ only in the
        // source they belong to.
        const json row = ok("create_xml_source", {{"request",
                                                   {{"supplier_id", supplier_},
                                                    {"name", "Dosya " + std::to_string(n)},
                                                    {"source_type", "file"},
                                                    {"file_path", (folder_ / "feed.xml").string()},
                                                    {"product_node_path", "/Urunler/Urun"},
                                                    {"variant_mode", "single"}}}});
        const std::int64_t id = row["id"];
        json mappings = json::array();
        for (const auto& [tag, target] :
             std::vector<std::pair<std::string, std::string>>{{"UrunKodu", "external_product_code"},
                                                              {"UrunAdi", "name"},
                                                              {"Fiyat", "sale_price"},
                                                              {"Stok", "stock_quantity"},
                                                              {"Barkod", "barcode"}}) {
            // The field path is the product node's path plus the tag, for example
            // "/Urunler/Urun/Fiyat" for sale_price.
            mappings.push_back({{"source_field_path", "/Urunler/Urun/" + tag},
                                {"target_field", target},
                                {"transform_type", nullptr},
                                {"default_value", nullptr},
                                {"is_required", false}});
        }
        ok("save_field_mappings", {{"request", {{"xml_source_id", id}, {"mappings", mappings}}}});
        return id;
    }

    MemoryCredentialStore store_;
    ScopedCredentialStore scoped_{store_};
    // Declared before the router that is given it, so the router is destroyed first.
    TaskPool wide_pool_{kCallers};
    std::optional<CommandRouter> wide_router_;
    std::int64_t supplier_ = 0;
};

TEST_F(ConcurrentCommands, EveryCallerIsAnsweredByItsCommand) {
    std::vector<std::int64_t> sources;
    for (int i = 0; i < kCallers; ++i) sources.push_back(file_source(i));
    // One command and the arguments that caller i sends with it.
    struct Road {
        const char* command;
        std::function<json(int)> args;
    };
    // The order matters: the enqueued imports are the work that run_due_jobs finds. The commands
    // follow one another, and each is called by all eight callers at once.
    const std::vector<Road> roads = {
        {"create_xml_source",
         [&](int i) {
             return json{{"request",
                          {{"supplier_id", supplier_},
                           {"name", "Web " + std::to_string(i)},
                           {"source_type", "url"},
                           {"source_url", "https://tedarik.example/feed/" + std::to_string(i)},
                           {"variant_mode", "single"}}}};
         }},
        {"import_xml_source",
         [&](int i) {
             // Every caller imports a source of its own, so the calls compete for connections and
             // not for the same source.
             return json{{"sourceId", sources[i]}};
         }},
        {"enqueue_import_xml_source",
         [&](int i) {
             return json{{"sourceId", sources[i]}};
         }},
        {"run_due_jobs",
         [](int) {
             // Eight callers taking up to two jobs each could run sixteen, twice as many as were
             // enqueued, so some may find little or nothing to do and must still answer ok.
             return json{{"limit", 2}};
         }},
        {"save_marketplace_account",
         [](int i) {
             // Marketplace and name are the same for all callers and only the key differs (caller
             // 3 sends "K3"), so the saves must end in one account.
             return json{{"request",
                          {{"marketplace_id", 2},
                           {"name", "PZ"},
                           {"credentials", R"({"api_key":"K)" + std::to_string(i) + R"("})"},
                           {"is_active", true}}}};
         }},
        {"save_invoice_provider_account",
         [](int i) {
             // The name differs for each caller, so these saves leave eight accounts.
             return json{{"request",
                          {{"provider_code", "mock_provider"},
                           {"name", "Deneme " + std::to_string(i)},
                           {"credentials", R"({"api_key":"K","api_secret":"S"})"},
                           {"is_active", true}}}};
         }},
        {"list_xml_sources", [](int) { return json::object(); }},
        {"list_jobs", [](int) { return json::object(); }},
    };
    for (const Road& road : roads) {
        std::vector<std::future<Dispatched>> calls;
        for (int i = 0; i < kCallers; ++i) {
            // The async policy gives every call its own thread; with the default policy a call
            // could be put off until get() and the calls would run one by one.
            calls.push_back(std::async(std::launch::async, [&, i] {
                return call(*wide_router_, road.command, CommandPayload::json(road.args(i).dump()));
            }));
        }
        // Collected only after all eight calls have been started, and before the next command
        // begins.
        for (auto& pending : calls) {
            const Dispatched done = pending.get();
            EXPECT_TRUE(done.taken) << road.command;
            EXPECT_TRUE(done.answer.ok) << road.command << ": " << done.answer.text;
            EXPECT_NE(done.answer.text, kPoolTimeOut) << road.command;
        }
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM xml_sources WHERE source_type = 'url'"), kCallers);
    // Every import ran to its end: the direct ones and those the job runs took.
    EXPECT_EQ(count("SELECT COUNT(*) FROM import_batches WHERE status = 'success'"),
              kCallers + count("SELECT COUNT(*) FROM jobs WHERE status = 'success'"));
    // A job may still be pending if no run took it, but none may have failed or been left half
    // done.
    EXPECT_EQ(count("SELECT COUNT(*) FROM jobs WHERE status NOT IN ('success', 'pending')"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM marketplace_accounts"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM invoice_provider_accounts"), kCallers);
}

}  // namespace
}  // namespace velmora::testing
