// A data folder on a small file system that fills up: the exports, the import and a save
// each say in Turkish that the disk is full, with the engine's words, and a failed export
// leaves no file behind. The file system is a real tmpfs mounted under the test's folder
// (which needs the right to mount: root, or a user and mount namespace).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "support/xml_source_fixture.hpp"

namespace velmora::testing {
namespace {

using nlohmann::json;

std::string feed(int products, const std::string& suffix) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Urunler>";
    for (int i = 0; i < products; ++i)
        xml += "<Urun><UrunKodu>K-" + std::to_string(i) + "</UrunKodu><UrunAdi>Kupa " + std::to_string(i) +
               suffix + "</UrunAdi><Fiyat>120</Fiyat><Stok>4</Stok></Urun>";
    return xml + "</Urunler>";
}

class FullDisk : public XmlSourceFixture {
protected:
    void SetUp() override {
        data_ = folder_ / "data";
        std::filesystem::create_directories(data_);
        if (::mount("tmpfs", data_.c_str(), "tmpfs", 0, "size=3m") != 0)
            GTEST_SKIP() << "no right to mount a tmpfs here (" << std::strerror(errno)
                         << "); run as root or in a user and mount namespace (unshare -rm)";
        mounted_ = true;
        XmlSourceFixture::SetUp();
    }
    void TearDown() override {
        router_.reset();
        state_.reset();
        if (mounted_) ::umount2(data_.c_str(), MNT_DETACH);
    }

    // Fills the file system until it refuses another byte.
    void fill_disk() {
        const int fd = ::open((data_ / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        const std::string block(64 * 1024, 'x');
        for (;;) {
            const ssize_t n = ::write(fd, block.data(), block.size());
            if (n <= 0) break;
        }
        ::close(fd);
    }

    std::filesystem::path data_;
    bool mounted_ = false;
};

TEST_F(FullDisk, ExportsTheImportAndASaveSayItAndAFailedExportLeavesNoFile) {
    const std::filesystem::path file = folder_ / "feed.xml";
    std::ofstream(file) << feed(40, "");
    const json source = ok("create_xml_source", {{"request",
                                                  {{"supplier_id", supplier()},
                                                   {"name", "Atölye"},
                                                   {"source_type", "file"},
                                                   {"file_path", file.string()},
                                                   {"product_node_path", "/Urunler/Urun"},
                                                   {"variant_mode", "single"}}}});
    json mappings = json::array();
    for (const auto& [path, target] :
         std::vector<std::pair<std::string, std::string>>{{"UrunKodu", "external_product_code"},
                                                          {"UrunAdi", "name"},
                                                          {"Fiyat", "sale_price"},
                                                          {"Stok", "stock_quantity"}})
        mappings.push_back({{"source_field_path", "/Urunler/Urun/" + path},
                            {"target_field", target},
                            {"transform_type", nullptr},
                            {"default_value", nullptr},
                            {"is_required", false}});
    ok("save_field_mappings", {{"request", {{"xml_source_id", source["id"]}, {"mappings", mappings}}}});
    ok("import_xml_source", {{"sourceId", source["id"]}});
    ASSERT_EQ(count(R"sql(SELECT COUNT(*) FROM products)sql"), 40);

    fill_disk();
    const std::string full = "Diskte yer kalmadı; ";
    for (const char* command : {"export_products_csv", "export_products_xlsx"}) {
        const std::string text = error(command);
        EXPECT_TRUE(text.starts_with(full)) << text;
        EXPECT_NE(text.find(" kaydedilemedi. Ayrıntı: "), std::string::npos) << text;
    }
    // Nothing half-written is left, listed or not.
    EXPECT_EQ(ok("list_export_files"), json::array());
    const std::filesystem::path exports = data_ / "profiles" / "default" / "exports";
    EXPECT_TRUE(!std::filesystem::exists(exports) || std::filesystem::is_empty(exports));

    // The import of a feed that changes every product, and a save by hand.
    std::ofstream(file) << feed(40, std::string(2000, 'z'));
    const std::string imported = error("import_xml_source", {{"sourceId", source["id"]}});
    EXPECT_NE(imported.find("Diskte yer kalmadı; veriler kaydedilemedi. Ayrıntı: database or disk is full"),
              std::string::npos)
        << imported;
    // Saves go on into the room the database already holds, until they need more.
    std::string saved;
    for (int i = 0; i < 5000 && saved.empty(); ++i) {
        const auto answer = call(*router_, "create_supplier",
                                 CommandPayload::json(json{{"request",
                                                            {{"name", "Tedarikçi " + std::to_string(i)},
                                                             {"code", std::string(1000, 'c')},
                                                             {"website", nullptr}}}}
                                                          .dump()))
                                .answer;
        if (!answer.ok) saved = answer.text;
    }
    EXPECT_TRUE(saved.starts_with("Diskte yer kalmadı; veriler kaydedilemedi. Ayrıntı: ")) << saved;
}

}  // namespace
}  // namespace velmora::testing
