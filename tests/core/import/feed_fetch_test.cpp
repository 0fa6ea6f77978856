// Feed fetching and downloading against a loopback server, and local feed files.

#include "core/import/feed_fetch.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <atomic>
#include <fstream>
#include <regex>
#include <thread>

#include "core/import/product_node_reader.hpp"
#include "fakes/loopback_server.hpp"
#include "platform/error.hpp"
#include "support/error_of.hpp"

namespace velmora::import {
namespace {

using velmora::testing::error_of;
using velmora::testing::kNoError;

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Runs the feed loaders against a loopback HTTP server and local fixture files, checking the text,
// the error sentences and the files left on disk. The fixture registers its routes before the
// server starts and points the settings at a directory of its own, so a test can count leftover
// files exactly. Handlers share state with the test body: one stores the last request it saw, and
// the slow ones watch a stop flag. Most checks make the same request through both the in-memory
// loader and the download to a file, because the two must fail with the same words.
const std::string kFixtures = std::string(VELMORA_FIXTURES_DIR) + "/xml/";

using velmora::testing::LoopbackServer;

class FeedFetchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep tests that run at the same time in separate
        // directories.
        base = fs::temp_directory_path() / ("feed-fetch-test-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that ended early under the same process id may have left files here, and they
        // would upset the counts taken by files_left.
        fs::remove_all(base);
        fs::create_directories(base);
        settings.temp_base = base;
        settings.analysis_timeout = 2s;
        settings.download_timeout = 5s;
        // The handler runs on a server thread and stores the request; a test reads seen after its
        // client call has returned.
        server.Get("/feed.xml", [this](const httplib::Request& req, httplib::Response& res) {
            seen = req;
            // The fixture stops inside its third product, so the appended closing tags complete it
            // and the feed holds three products.
            res.set_content(
                read_whole_file(kFixtures + "truncated_third_product.xml") + "</name></product></catalog>",
                "application/xml");
        });
        for (const int status : {204, 403, 404, 429, 500, 503}) {
            // The status is captured by value because the handler runs after the loop variable is
            // gone.
            server.Get("/s" + std::to_string(status),
                       [status](const httplib::Request&, httplib::Response& res) { res.status = status; });
        }
        server.Get("/iso.xml", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(read_whole_file(kFixtures + "iso8859_9_declared.xml"), "text/xml");
        });
        server.Get("/slow.xml", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/xml", [this](size_t offset, httplib::DataSink& sink) {
                // Each piece waits up to 10 x 20 ms, in short sleeps so that stop ends the wait
                // early. The pieces start at offsets 0, 3, 18, 33 and 48, and the last one passes
                // 40 and closes the document. The whole answer therefore takes about one second:
                // too long for a 100 ms limit, well within the 5 s download limit.
                for (int i = 0; i < 10 && !stop; ++i) std::this_thread::sleep_for(20ms);
                const std::string piece = offset == 0 ? "<a>" : "<p><n>x</n></p>";
                sink.write(piece.data(), piece.size());
                if (offset > 40 || stop) {
                    sink.write("</a>", 4);
                    sink.done();
                }
                return true;
            });
        });
        loopback.start();
    }
    void TearDown() override {
        // Raised first, so that handlers still sleeping in a loop can return.
        stop = true;
        fs::remove_all(base);
    }
    std::vector<fs::path> files_left() const {
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(base)) {
            // Directories are skipped, so the private feed folder itself does not add to the
            // count.
            if (entry.is_regular_file()) files.push_back(entry.path());
        }
        return files;
    }
    FeedSource url_source(const std::string& path) { return {"url", loopback.url(path), std::nullopt}; }

    LoopbackServer loopback;
    // Bound to the server inside loopback, so loopback must stay declared above it: members are
    // initialised in declaration order.
    httplib::Server& server = loopback.server();
    httplib::Request seen;
    // Atomic because the test thread writes it while handlers read it on server threads.
    std::atomic<bool> stop{false};
    fs::path base;
    FeedFetchSettings settings;
};

TEST_F(FeedFetchTest, SourceChecksComeFirstInBothLoaders) {
    // The source type is matched with its letter case, so "URL" and "File" are unsupported. Each
    // type needs its own field: a "url" source with only a path still lacks its address, and a
    // "file" source with only an address still lacks its path.
    const std::vector<std::pair<FeedSource, std::string>> cases = {
        {{"url", std::nullopt, "/x"}, "XML kaynak URL bilgisi bulunamadi."},
        {{"URL", "http://127.0.0.1:1/", std::nullopt}, "Desteklenmeyen XML kaynak tipi."},
        {{"File", std::nullopt, "/x"}, "Desteklenmeyen XML kaynak tipi."},
        {{"manual", std::nullopt, std::nullopt}, "Desteklenmeyen XML kaynak tipi."},
        {{"file", "http://127.0.0.1:1/", std::nullopt}, "XML kaynak dosya yolu bulunamadi."},
        {{"file", std::nullopt, "/nonexistent/feed.xml"}, "No such file or directory"},
    };
    for (const auto& [source, text] : cases) {
        EXPECT_EQ(error_of([&] { load_xml_source_text(source, settings); }), text);
        EXPECT_EQ(error_of([&] { download_xml_to_file(source, settings); }), text);
    }
}

TEST_F(FeedFetchTest, SendsTheFeedHeadersAndNoCredentials) {
    EXPECT_FALSE(fetch_xml_text(loopback.url("/feed.xml"), settings).empty());
    EXPECT_EQ(seen.get_header_value("User-Agent"), "Velmora Desktop XML Analyzer");
    EXPECT_EQ(seen.get_header_value("Accept"), "application/xml,text/xml,*/*");
    EXPECT_EQ(seen.get_header_value("Accept-Encoding"), "identity");
    EXPECT_FALSE(seen.has_header("Authorization"));
    EXPECT_FALSE(seen.has_header("Cookie"));

    // The two loaders name themselves differently, Analyzer for the in-memory fetch and Importer
    // for the download, so the second request must replace what seen held.
    download_xml_to_file(url_source("/feed.xml"), settings);
    EXPECT_EQ(seen.get_header_value("User-Agent"), "Velmora Desktop XML Importer");
    EXPECT_EQ(seen.get_header_value("Accept-Encoding"), "identity");
}

TEST_F(FeedFetchTest, StatusesGiveTheClientTextsOrEmptyFeeds) {
    EXPECT_EQ(fetch_xml_text(loopback.url("/s204"), settings), "");
    // A 204 answer is an empty feed, not an error: the download still creates a temp file, of zero
    // bytes.
    XmlFeedFile empty = download_xml_to_file(url_source("/s204"), settings);
    ASSERT_TRUE(empty.temp_path);
    EXPECT_EQ(fs::file_size(*empty.temp_path), 0u);

    // A refused status is a Turkish sentence and a next step, without the client's English.
    const std::vector<std::pair<int, std::string>> refusals = {
        {404, "XML adresi bulunamadı (HTTP 404). Adresi kontrol edin."},
        {403,
         "XML adresine erişim izni verilmedi (HTTP 403). Adresin erişim bilgilerini tedarikçinizden "
         "isteyin."},
        {429, "XML sunucusu isteği şu an karşılamadı (HTTP 429). Birkaç dakika sonra yeniden deneyin."},
        {500,
         "XML sunucusunda hata oluştu (HTTP 500). Bir süre sonra yeniden deneyin; sürerse tedarikçinize "
         "bildirin."},
        {503,
         "XML sunucusunda hata oluştu (HTTP 503). Bir süre sonra yeniden deneyin; sürerse tedarikçinize "
         "bildirin."},
    };
    for (const auto& [status, text] : refusals) {
        const std::string path = "/s" + std::to_string(status);
        EXPECT_EQ(error_of([&] { fetch_xml_text(loopback.url(path), settings); }), text);
        EXPECT_EQ(error_of([&] { download_xml_to_file(url_source(path), settings); }), text);
    }
    // The variable empty is still in scope and keeps its file, so a count of one shows that none
    // of the refused downloads left anything behind.
    EXPECT_EQ(files_left().size(), 1u);  // only the empty feed, still held

    // Nothing listens on port 1: the connection failure is explained too.
    const std::string refused = error_of([&] { fetch_xml_text("http://127.0.0.1:1/feed.xml", settings); });
    // curl's own words follow as a detail, after the sentence the seller reads.
    EXPECT_TRUE(
        refused.starts_with("XML sunucusuna bağlanılamadı. Adresi ve internet bağlantınızı kontrol "
                            "edip yeniden deneyin. Ayrıntı: "))
        << refused;
    // The detail must not repeat the address that was requested.
    EXPECT_EQ(refused.find("http://"), std::string::npos) << refused;
    EXPECT_TRUE(error_of([&] {
                    fetch_xml_text("ftp://127.0.0.1/feed.xml", settings);
                }).starts_with("XML adresi okunamadı: Desteklenmeyen URL şeması"));
    // The wording for an empty address is left open; the check asks for some error.
    EXPECT_NE(error_of([&] { fetch_xml_text("", settings); }), kNoError);
}

TEST_F(FeedFetchTest, DownloadGoesToAPrivateFileThatIsRemovedWhenDropped) {
    std::string path;
    {
        // The inner block sets the lifetime of feed: its file exists while feed is held and must
        // be gone after the closing brace, with no explicit removal.
        XmlFeedFile feed = download_xml_to_file(url_source("/feed.xml"), settings);
        ASSERT_TRUE(feed.temp_path);
        path = *feed.temp_path;
        const std::string name = fs::path(path).filename().string();
        EXPECT_TRUE(std::regex_match(
            name, std::regex("quorrin-import-" + std::to_string(::getpid()) + "-[0-9]{19}\\.xml")))
            << name;
        struct stat file_info {
        }, folder_info{};
        ASSERT_EQ(::stat(path.c_str(), &file_info), 0);
        ASSERT_EQ(::stat(fs::path(path).parent_path().c_str(), &folder_info), 0);
        // st_mode also carries the file type, so the mask keeps just the permission bits: owner
        // read and write for the file, owner access alone for its folder.
        EXPECT_EQ(file_info.st_mode & 0777, 0600u);
        EXPECT_EQ(folder_info.st_mode & 0777, 0700u);

        // Moving the reader out leaves the temp file with feed. The reader is declared later and
        // so is destroyed first, before feed goes and the file with it.
        ProductNodeReader reader = open_product_node_reader(std::move(feed.reader), "/catalog/product", {});
        int count = 0;
        while (next_product_node(reader)) ++count;
        EXPECT_EQ(count, 3);
        EXPECT_TRUE(reader.finished());
    }
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(files_left().empty());
}

TEST_F(FeedFetchTest, FeedsLeftByProcessesThatEndedAreRemovedAtStart) {
    // A process that has ended: a child that exited and was reaped.
    const pid_t ended = ::fork();
    // _exit ends the child without running the exit handlers and static destructors it copied from
    // the test process.
    if (ended == 0) ::_exit(0);
    // A failed fork returns -1 and stops the test here. The wait that follows matters too: an
    // exited child keeps its process id as a zombie until it is reaped.
    ASSERT_GT(ended, 0);
    ::waitpid(ended, nullptr, 0);
    const fs::path folder = private_feed_folder(base);
    const auto leave = [&](const std::string& name) { std::ofstream(folder / name) << "<x/>"; };
    leave("quorrin-import-" + std::to_string(ended) + "-1.xml");
    leave("quorrin-import-" + std::to_string(::getpid()) + "-2.xml");  // a run of this process
    leave("quorrin-import-x-3.xml");
    leave("other-" + std::to_string(ended) + ".xml");
    // One of the four files qualifies, since a name needs both the import prefix and the id of an
    // ended process. The second names this running process, the third has no number for an id, and
    // the fourth has an ended id but another prefix.
    EXPECT_EQ(remove_stale_temp_feed_files(base), 1u);
    EXPECT_EQ(files_left().size(), 3u);
    EXPECT_FALSE(fs::exists(folder / ("quorrin-import-" + std::to_string(ended) + "-1.xml")));
}

TEST_F(FeedFetchTest, TimeOutsAreTotalAndAFailedDownloadLeavesNoFile) {
    settings.analysis_timeout = 100ms;
    const std::string text = error_of([&] { fetch_xml_text(loopback.url("/slow.xml"), settings); });
    // In Turkish, with the limit that ran out; curl's English stays out.
    EXPECT_EQ(
        text,
        "XML adresi zamanında cevap vermedi. İnternet bağlantınızı kontrol edip yeniden deneyin. Ayrıntı: "
        "istek 100 milisaniye içinde tamamlanmadı.");

    // The analysis limit is still 100 ms here, so this success shows that a download is bound by
    // its own limit of 5 s.
    const XmlFeedFile feed = download_xml_to_file(url_source("/slow.xml"), settings);
    EXPECT_GT(fs::file_size(*feed.temp_path), 0u);

    settings.download_timeout = 100ms;
    EXPECT_NE(error_of([&] {
                  download_xml_to_file(url_source("/slow.xml"), settings);
              }).find("XML adresi zamanında cevap vermedi. "),
              std::string::npos);
    EXPECT_EQ(files_left().size(), 1u);  // only the first, still held download
}

TEST_F(FeedFetchTest, ARedirectLoopAndAStalledServerAreClearErrors) {
    server.Get("/loop.xml",
               [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop.xml"); });
    server.Get("/stalled.xml", [this](const httplib::Request&, httplib::Response& res) {
        // Announces 2 GiB (2 << 30 bytes), sends six bytes and then stays silent until stop is
        // raised. The client is left waiting on an open connection that delivers nothing.
        res.set_content_provider(std::size_t{2} << 30, "application/xml",
                                 [this](size_t offset, size_t, httplib::DataSink& sink) {
                                     if (offset == 0) return sink.write("<a><p>", 6);
                                     while (!stop) std::this_thread::sleep_for(10ms);
                                     // Returning false breaks off the response, because the
                                     // announced length will not be reached.
                                     return false;
                                 });
    });
    const std::string loop = loopback.url("/loop.xml");
    for (const std::string& text : {error_of([&] { fetch_xml_text(loop, settings); }), error_of([&] {
                                        download_xml_to_file(url_source("/loop.xml"), settings);
                                    })}) {
        EXPECT_EQ(text, "XML adresi okunamadı: Yönlendirme izlenemedi (" + loop +
                            "): çok fazla yönlendirme (en fazla 10). Adresi kontrol edip yeniden deneyin.");
    }

    // The total limit is raised to 60 s so that the 200 ms stall limit is the one that runs out,
    // as the expected sentence names it.
    settings.stall_timeout = 200ms;
    settings.download_timeout = 60s;
    EXPECT_EQ(
        error_of([&] { download_xml_to_file(url_source("/stalled.xml"), settings); }),
        "XML adresi zamanında cevap vermedi. İnternet bağlantınızı kontrol edip yeniden deneyin. Ayrıntı: "
        "sunucu 200 milisaniye boyunca veri göndermedi.");
    EXPECT_TRUE(files_left().empty());
    stop = true;
}

TEST_F(FeedFetchTest, TextsAreConvertedFromTheirDeclaredEncoding) {
    const std::string text = fetch_xml_text(loopback.url("/iso.xml"), settings);
    // The search text is UTF-8 while the fixture declares ISO-8859-9, so a match proves the
    // conversion.
    EXPECT_NE(text.find("Şık Çanta ığüöçİ"), std::string::npos);
    const std::string from_file =
        load_xml_source_text({"file", std::nullopt, kFixtures + "utf8_bom.xml"}, settings);
    // The byte order mark is dropped; otherwise it would stand before "<?xml".
    EXPECT_TRUE(from_file.starts_with("<?xml"));

    XmlFeedFile local = download_xml_to_file({"file", std::nullopt, kFixtures + "utf8_bom.xml"}, settings);
    // A local feed is read in place and has no temp path. That is why remove_temp_file must leave
    // the user's own file alone.
    EXPECT_FALSE(local.temp_path);
    local.remove_temp_file();
    EXPECT_TRUE(fs::exists(kFixtures + "utf8_bom.xml"));
}

TEST_F(FeedFetchTest, TempFilesNeverFollowALinkAndRefuseAnOpenFolder) {
    const fs::path folder = private_feed_folder(base);
    // Opening the folder to group and others must make the next call refuse it.
    fs::permissions(folder, fs::perms::all);
    EXPECT_NE(error_of([&] { private_feed_folder(base); }).find("güvenli değil"), std::string::npos);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
    const fs::path elsewhere = base / "elsewhere";
    fs::create_directory(elsewhere);
    // The link's target gets owner-only permissions, so the refusal below comes from the link and
    // not from an open mode.
    fs::permissions(elsewhere, fs::perms::owner_all, fs::perm_options::replace);
    fs::remove(folder);
    fs::create_directory_symlink(elsewhere, folder);
    EXPECT_NE(error_of([&] { private_feed_folder(base); }).find("güvenli değil"), std::string::npos);
    // fs::remove deletes the link itself and leaves its target; the files created next need that
    // name free again.
    fs::remove(folder);

    TempFeedFile first, second;
    // The call returns an open descriptor that the caller must close, while first keeps the path.
    // Two files made by one process must not share a name.
    const int a = create_temp_feed_file(base, first);
    const int b = create_temp_feed_file(base, second);
    EXPECT_NE(first.path(), second.path());
    ::close(a);
    ::close(b);
}

}  // namespace
}  // namespace velmora::import
