// The export files of the active profile's folder through the router: listed after a
// restart of the program (nothing but the folder remembers them), and the folder shown.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/product_session.hpp"

namespace velmora {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

class ExportFilesTest : public testing::ProductSession {
protected:
    fs::path exports_folder() const { return folder_ / "data" / "profiles" / "default" / "exports"; }
    void write(const std::string& name, const std::string& body, fs::file_time_type time) {
        std::ofstream(exports_folder() / name) << body;
        fs::last_write_time(exports_folder() / name, time);
    }
};

TEST_F(ExportFilesTest, ListsTheFinishedFilesNewestFirst) {
    EXPECT_EQ(ok("list_export_files"), json::array());  // no folder yet

    const auto written = ok("export_products_csv")["file_path"].get<std::string>();
    const auto now = fs::last_write_time(written);
    write("quorrin-products-20260101000000.xlsx", "eski", now - std::chrono::hours(48));
    write("quorrin-products-20260102000000.csv", "yeni", now - std::chrono::hours(24));
    // An unfinished workbook, a file of another kind and a folder are not exports.
    write(".quorrin-products-Ab12Cd.xlsx.part", "yarım", now);
    write("notlar.txt", "x", now);
    fs::create_directory(exports_folder() / "eski.csv");

    // A fresh router over the same data folder stands for the program after a restart.
    router_.emplace(services());
    const json files = ok("list_export_files");
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0]["file_path"], written);
    EXPECT_EQ(files[1]["file_name"], "quorrin-products-20260102000000.csv");
    EXPECT_EQ(files[1]["size_bytes"], 4);
    EXPECT_EQ(files[2]["file_name"], "quorrin-products-20260101000000.xlsx");
    EXPECT_TRUE(files[2]["modified_at"].get<std::string>().ends_with("+00:00"));
}

TEST_F(ExportFilesTest, ShowsOnlyTheProfilesOwnExportsFolder) {
    // Arguments choose nothing: the folder is the active profile's, made when missing.
    const json answer = ok("open_exports_folder", {{"path", "/etc"}, {"folder_uri", "file:///etc"}});
    EXPECT_EQ(answer["folder_path"], exports_folder().string());
    EXPECT_TRUE(fs::is_directory(exports_folder()));
    EXPECT_EQ(answer["folder_uri"], "file://" + exports_folder().string());
    EXPECT_EQ(*opened_, std::vector<std::string>{answer["folder_uri"].get<std::string>()});
}

}  // namespace
}  // namespace velmora
