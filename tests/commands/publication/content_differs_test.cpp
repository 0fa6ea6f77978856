// A feed that renames and re-describes a product the marketplace took: the publication
// matrix marks its content as differing from the accepted send, and a feed that changes
// nothing of its content leaves it unmarked.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/products/content_fingerprint.hpp"
#include "fakes/loopback_server.hpp"
#include "support/xml_source_fixture.hpp"

namespace velmora::testing {
namespace {

using nlohmann::json;

// Every mapping key is sent, with null for the transform and default and with nothing required, so
// the feed's text reaches the target field as it is.
json mapping(const std::string& path, const std::string& target) {
    return {{"source_field_path", path},
            {"target_field", target},
            {"transform_type", nullptr},
            {"default_value", nullptr},
            {"is_required", false}};
}

// Code, barcode and stock are fixed, so two feeds can differ only in the three arguments and each
// import meets the same product P-1 again. The arguments are pasted in unescaped and must hold no
// XML markup.
std::string feed(const std::string& name, const std::string& description, const std::string& price) {
    return "<Urunler><Urun><UrunKodu>P-1</UrunKodu><UrunAdi>" + name + "</UrunAdi><Aciklama>" + description +
           "</Aciklama><Barkod>8690001</Barkod><Fiyat>" + price + "</Fiyat><Stok>3</Stok></Urun></Urunler>";
}

class FeedContentDiffers : public XmlSourceFixture {
protected:
    void SetUp() override {
        XmlSourceFixture::SetUp();
        // The handler reads body_ at request time, so one saved source address can serve a
        // different feed on each import.
        feeds_.server().Get("/feed.xml", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(body_, "application/xml");
        });
        feeds_.start();
        source_ = url_source(supplier(), "Kaynak", feeds_.url("/feed.xml"), "/Urunler/Urun");
        const std::string p = "/Urunler/Urun/";
        ok("save_field_mappings",
           {{"request",
             {{"xml_source_id", source_},
              {"mappings",
               json::array({mapping(p + "UrunKodu", "external_product_code"), mapping(p + "UrunAdi", "name"),
                            mapping(p + "Aciklama", "description"), mapping(p + "Barkod", "barcode"),
                            mapping(p + "Fiyat", "sale_price"), mapping(p + "Stok", "stock_quantity")})}}}});
        // The matrix builds its cells from accounts. Without this row the product would have no
        // cell and the at(0) in content_differs() would throw.
        sql(R"sql(
            INSERT INTO marketplace_accounts (marketplace_id, name, credentials_encrypted, is_active, created_at,
            updated_at) VALUES (1, 'Hesap', '{"token":"t"}', 1, 't', 't')
        )sql");
    }

    void import(const std::string& body) {
        body_ = body;
        ok("import_xml_source", {{"sourceId", source_}});
    }

    //! A send of the product as it stands now, which Trendyol accepted.
    void accept_send() {
        // Needs an import first: the product is looked up without a condition, which works because
        // the feed holds just one.
        const db::Pool pool = state_->active_pool();
        db::Connection connection = pool.acquire();
        const std::int64_t product = connection.query_int64("SELECT id FROM products");
        connection.execute(R"sql(
            INSERT INTO product_marketplace_syncs (product_id, marketplace_id, marketplace_code, last_publish_status,
            sent_content_hash, created_at, updated_at) VALUES (?, 1, 'trendyol', 'sending', ?, 't', 't')
        )sql",
                           product, *products::current_content_fingerprint(connection, product));
        // The record reaches 'success' by an update from 'sending', not by being inserted that
        // way. No WHERE is needed while this is the only sync record.
        connection.execute("UPDATE product_marketplace_syncs SET last_publish_status = 'success'");
    }

    //! The cell's mark, checked against the matrix's count and its "content" filter.
    std::int64_t content_differs() {
        const json matrix = ok("list_marketplace_publication_matrix");
        const std::int64_t cell =
            matrix["products"].at(0)["marketplaces"].at(0)["content_differs"].get<std::int64_t>();
        // With one product and one account, the count of marked products and the mark itself are
        // the same 0 or 1. A second product or account would break this equality.
        EXPECT_EQ(matrix["counts"]["content"].get<std::int64_t>(), cell);
        const json filtered =
            ok("list_marketplace_publication_matrix", {{"request", {{"status", "content"}}}});
        EXPECT_EQ(filtered["matching_product_count"].get<std::int64_t>(), cell);
        return cell;
    }

    LoopbackServer feeds_;
    std::string body_;
    std::int64_t source_ = 0;
};

TEST_F(FeedContentDiffers, ARenameOrANewDescriptionByTheFeedIsMarkedAPriceChangeIsNot) {
    import(feed("Elbise", "Pamuklu", "149.90"));
    accept_send();
    EXPECT_EQ(content_differs(), 0);
    import(feed("Elbise", "Pamuklu", "159.90"));
    // Only the price moved, from 149.90 to 159.90, so the content still equals what was accepted.
    EXPECT_EQ(content_differs(), 0);
    import(feed("Elbise Uzun", "Pamuklu", "159.90"));
    EXPECT_EQ(content_differs(), 1);
    import(feed("Elbise", "Keten", "159.90"));
    // The name is back to the accepted "Elbise", so this mark comes from the description alone.
    EXPECT_EQ(content_differs(), 1);
    import(feed("Elbise", "Pamuklu", "159.90"));
    // No new send took place. The mark clears because name and description equal the accepted ones
    // again, which shows the comparison is with the accepted send and not with the previous
    // import.
    EXPECT_EQ(content_differs(), 0);
}

}  // namespace
}  // namespace velmora::testing
