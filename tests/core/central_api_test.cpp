// The application-version check against a loopback fake of the central service.

#include "core/central_api.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "commands/app_version.hpp"
#include "fakes/loopback_server.hpp"
#include "lib/startup.hpp"
#include "platform/error.hpp"
#include "support/error_of.hpp"

namespace velmora {
namespace {

using namespace std::chrono_literals;

// How long the fake stalls: well past every time-out the tests give the client.
constexpr auto kStall = 3000ms;

// The tests compare serialised text, not parsed values, so the key order and the lack of blanks in
// this literal matter.
constexpr const char* kRelease =
    R"({"id":7,"version":"0.2.0","platform":"linux","download_url":"https://example.test/v.tar.gz",)"
    R"("sha256":"ab","notes":"Yeni","is_required":1,"is_active":1,"released_at":"2026-01-02T03:04:05+00:00",)"
    R"("created_at":"2026-01-01T00:00:00+00:00"})";

// The release is passed on unchanged, in its declared key order.
constexpr const char* kReleaseAnswer = kRelease;

// A fake central service on 127.0.0.1: answers /app/version with the body and status set
// by the test and records the query it was asked.
class FakeCentral {
public:
    // The routes are registered before the server starts at the end of the constructor. The three
    // stalling routes hang under a path prefix, so a test picks one by adding "/slow", "/silent"
    // or "/stall" to the base address.
    FakeCentral() {
        server_.Get("/app/version", [this](const httplib::Request& req, httplib::Response& res) {
            // Handlers run on the server's side while the test sets replies and reads records on
            // its own thread; the lock covers both directions.
            std::lock_guard lock(mutex_);
            last_target_ = req.target;
            ++requests_;
            res.status = status_;
            res.set_content(body_, content_type_);
        });
        server_.Get("/slow/app/version", [](const httplib::Request&, httplib::Response& res) {
            // Nothing is sent before the sleep ends, not even the head, so a client with a shorter
            // time-out gives up without having seen a reply.
            std::this_thread::sleep_for(kStall);
            res.set_content(R"({"ok":true})", "application/json");
        });
        // Sends the head, then stalls before the first body byte.
        server_.Get("/silent/app/version", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/json", [](size_t, httplib::DataSink& sink) {
                std::this_thread::sleep_for(kStall);
                sink.done();
                return true;
            });
        });
        // Sends the head and a first chunk, then stalls before the rest of the body.
        server_.Get("/stall/app/version", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/json", [](size_t offset, httplib::DataSink& sink) {
                // The offset is the number of body bytes already sent: 0 on the first call, 6 on
                // the second, which then stalls. The body so far is the start of a JSON object,
                // never a complete one.
                if (offset == 0) {
                    sink.write("{\"ok\":", 6);
                    return true;
                }
                std::this_thread::sleep_for(kStall);
                sink.done();
                return true;
            });
        });
        loopback_.start();
    }
    // The reply stays in force for later requests until the next call, so it has to be set before
    // the check that should see it.
    void reply(int status, std::string body, std::string content_type = "application/json") {
        std::lock_guard lock(mutex_);
        status_ = status;
        body_ = std::move(body);
        content_type_ = std::move(content_type);
    }
    std::string base() const { return loopback_.base(); }
    // Returns a copy made under the lock, since a handler may write the member again at any time.
    std::string last_target() {
        std::lock_guard lock(mutex_);
        return last_target_;
    }
    int requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    std::mutex mutex_;
    int status_ = 200;
    std::string body_ = R"({"ok":true})";
    std::string content_type_ = "application/json";
    std::string last_target_;
    int requests_ = 0;
    // Last, so the server stops before the state its handlers use goes away.
    testing::LoopbackServer loopback_;
    // Comes after loopback_ because it refers into that object, and members are initialised in the
    // order of declaration.
    httplib::Server& server_ = loopback_.server();
};

// The answer text of a failing check.
std::string error_of(const std::string& base, std::chrono::milliseconds timeout = kCentralTimeout) {
    // The platform is fixed here because the failures under test do not depend on it; only the
    // base address and the time-out vary.
    return velmora::testing::error_of([&] { check_central_app_version(base, "linux", timeout); });
}

TEST(CentralApiTest, AnswersTheReleaseAndAsksForThePlatformOfTheBuild) {
    FakeCentral central;
    central.reply(200, std::string(R"({"ok":true,"version":)") + kRelease + "}");
    // Blanks around the address and both trailing slashes have to go before the path is added.
    // Otherwise the recorded target would start with more than one slash.
    const AppVersionCheck check = check_central_app_version("  " + central.base() + "// ");
    EXPECT_EQ(central.last_target(), std::string("/app/version?platform=") + std::string(kCentralPlatform));
    // The current version is written out here and in the tests below, so a new application version
    // means changing these texts too.
    EXPECT_EQ(serialize_app_version_check(check),
              std::string(R"({"current_version":"0.1.0","latest":)") + kReleaseAnswer + "}");
}

TEST(CentralApiTest, SuccessfulRepliesWithoutAReleaseOrWithIgnoredParts) {
    FakeCentral central;
    struct Case {
        int status;
        std::string body;
        std::string expected;
    };
    // The expected texts show the full shape of the answer: "latest" is always written, as null
    // when there is no release. An "error" beside a true "ok" and unknown keys such as "extra"
    // have no effect.
    const Case cases[] = {
        {200, R"({"ok":true})", R"({"current_version":"0.1.0","latest":null})"},
        {200, R"({"ok":true,"version":null,"extra":[1,2]})", R"({"current_version":"0.1.0","latest":null})"},
        {200, std::string(R"({"ok":true,"error":"yok say","version":)") + kRelease + "}",
         std::string(R"({"current_version":"0.1.0","latest":)") + kReleaseAnswer + "}"},
        // The status code is not looked at when the body is an envelope.
        {500, R"({"ok":true})", R"({"current_version":"0.1.0","latest":null})"},
        // Optional fields of the release absent: written as null.
        {200,
         R"({"ok":true,"version":{"id":1,"version":"1.0.0","platform":"linux","is_required":0,"is_active":1,)"
         R"("created_at":"c"}})",
         R"({"current_version":"0.1.0","latest":{"id":1,"version":"1.0.0","platform":"linux","download_url":null,)"
         R"("sha256":null,"notes":null,"is_required":0,"is_active":1,"released_at":null,"created_at":"c"}})"},
        // The array form of the release is read like the object.
        {200, R"({"ok":true,"version":[2,"2.0.0","linux",null,null,null,0,1,null,"c"]})",
         R"({"current_version":"0.1.0","latest":{"id":2,"version":"2.0.0","platform":"linux","download_url":null,)"
         R"("sha256":null,"notes":null,"is_required":0,"is_active":1,"released_at":null,"created_at":"c"}})"},
    };
    for (const Case& c : cases) {
        // One fake serves all the rows; setting the reply just before each check keeps a row from
        // seeing the body of the one before.
        central.reply(c.status, c.body);
        EXPECT_EQ(serialize_app_version_check(check_central_app_version(central.base())), c.expected)
            << c.body;
    }
}

TEST(CentralApiTest, RefusalsOfTheService) {
    FakeCentral central;
    struct Case {
        int status;
        std::string body;
        std::string expected;
    };
    // A missing or null error gives the general message, but an empty string is a given message
    // and is passed on as it stands. A release beside a false "ok" does not turn the refusal into
    // a success, and status 500 does not hide the service's own text.
    const Case cases[] = {
        {200, R"({"ok":false})", "Merkez API işlemi başarısız."},
        {200, R"({"ok":false,"error":null})", "Merkez API işlemi başarısız."},
        {200, R"({"ok":false,"error":""})", ""},
        {200, std::string(R"({"ok":false,"error":"Sürüm servisi kapalı.","version":)") + kRelease + "}",
         "Sürüm servisi kapalı."},
        {500, R"({"ok":false,"error":"İç hata."})", "İç hata."},
    };
    for (const Case& c : cases) {
        central.reply(c.status, c.body);
        EXPECT_EQ(error_of(central.base()), c.expected) << c.body;
    }
}

TEST(CentralApiTest, UnreadableReplies) {
    FakeCentral central;
    const std::string prefix = "Merkez API yanıtı okunamadı: ";
    // An empty reason_part is found in any text, so those rows rest on the prefix and on the
    // length check alone. They are the bodies whose parser wording the test does not pin.
    struct Case {
        std::string body;
        std::string reason_part;
    };
    // The rows cover bodies that are no JSON, missing and repeated keys, and wrong types. The
    // flags of a release are numbers: "is_required" as true is refused, although 1 is accepted
    // elsewhere in these tests.
    const Case cases[] = {
        {"<html><body>Bakımda</body></html>", ""},
        {R"({"version":null})", "missing field `ok`"},
        {R"({"ok":"true"})", "invalid type"},
        {R"({"ok":true,"ok":true})", "duplicate field `ok`"},
        {R"({"ok":true,"error":5})", "invalid type"},
        {std::string(R"({"ok":true,"version":)") +
             R"({"id":1,"version":"1","platform":"linux","is_required":true,"is_active":1,"created_at":"c"}})",
         "invalid type"},
        {R"({"ok":true,"version":{"id":1,"version":"1","platform":"linux","is_active":1,"created_at":"c"}})",
         "missing field `is_required`"},
        {"", ""},
    };
    for (const Case& c : cases) {
        // The body is sent as text/html on purpose: the reasons name fields of the envelope, so
        // the client parses the body whatever its content type says.
        central.reply(200, c.body, "text/html");
        const std::string error = error_of(central.base());
        EXPECT_TRUE(error.starts_with(prefix)) << c.body << " -> " << error;
        // Something has to follow the prefix, so that the message also carries a reason.
        EXPECT_GT(error.size(), prefix.size()) << c.body;
        EXPECT_NE(error.find(c.reason_part), std::string::npos) << c.body << " -> " << error;
    }
}

// What decides the message is whether the head has arrived when the time-out ends. With 800 ms
// against a stall of 3000 ms, "/slow" has sent nothing and counts as a failed connection, while
// "/stall" and "/silent" have sent the head and count as an unreadable reply.
TEST(CentralApiTest, TimeOutBeforeTheReplyIsAConnectionFailureAfterItAReadFailure) {
    FakeCentral central;
    // The time-out leaves room for the head to arrive on a busy machine; the stall outlasts it.
    EXPECT_TRUE(error_of(central.base() + "/slow", 800ms).starts_with("Merkez API bağlantı hatası: "));
    EXPECT_TRUE(error_of(central.base() + "/stall", 800ms).starts_with("Merkez API yanıtı okunamadı: "));
    EXPECT_TRUE(error_of(central.base() + "/silent", 800ms).starts_with("Merkez API yanıtı okunamadı: "));
}

TEST(CentralApiTest, ConnectionRefusedIsAConnectionFailure) {
    // Port 1 on loopback has no listener here.
    EXPECT_TRUE(error_of("http://127.0.0.1:1", 2000ms).starts_with("Merkez API bağlantı hatası: "));
}

TEST(CentralApiTest, BaseUrlNormalisationAndSchemeCheck) {
    EXPECT_EQ(normalize_central_base_url(std::nullopt), kDefaultCentralBaseUrl);
    EXPECT_EQ(normalize_central_base_url(std::string("")), kDefaultCentralBaseUrl);
    // Blanks alone, the no-break space among them, mean the same as no setting and lead to the
    // default address.
    EXPECT_EQ(normalize_central_base_url(std::string(" \t\u00a0")), kDefaultCentralBaseUrl);
    // Shows the order of the steps: blanks are trimmed first, then slashes are taken off the end,
    // and blanks are not trimmed again. "/ /" loses its last slash and keeps the blank before it.
    EXPECT_EQ(normalize_central_base_url(std::string("/ /")), "/ ");
    EXPECT_EQ(normalize_central_base_url(std::string(" https://c.test// ")), "https://c.test");
    // central_api_url normalises the base itself, so callers can hand it the raw setting.
    EXPECT_EQ(central_api_url(" https://c.test// ", "/app/version?platform=linux"),
              "https://c.test/app/version?platform=linux");
    EXPECT_TRUE(kDefaultCentralBaseUrl.starts_with("https://"));

    for (const char* base : {"http://", "HTTPS://c.test", "ftp://c.test", "c.test"}) {
        EXPECT_EQ(error_of(base), "Merkez API adresi http veya https ile başlamalı.") << base;
    }
}

TEST(CentralApiTest, EnvelopeErrorOnlyWhenNotOk) {
    // With ok true the error text is ignored. With ok false there is always a message: the
    // service's own if it sent one, else the general one.
    EXPECT_EQ(central_response_error({.ok = true, .error = "x", .version = {}}), std::nullopt);
    EXPECT_EQ(central_response_error({.ok = false, .error = {}, .version = {}}),
              "Merkez API işlemi başarısız.");
    EXPECT_EQ(central_response_error({.ok = false, .error = "x", .version = {}}), "x");
}

class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the folder name, so tests of this fixture running side by
        // side do not share a settings file.
        dir = std::filesystem::temp_directory_path() /
              ("velmora-settings-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The same name can come up again in a later run, so leftovers of one that ended early are
        // cleared before the folder is made.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // The temporary stream closes at the end of the statement, so the content is on disk before
    // the next line reads it. Opening it also empties the file, so each call replaces the earlier
    // content.
    void write(const std::string& content) { std::ofstream(dir / "settings.json") << content; }
    std::filesystem::path dir;
};

TEST_F(SettingsFileTest, MissingFileKeyOrNullMeansNotSet) {
    EXPECT_EQ(read_central_base_url_setting(dir), std::nullopt);
    write(R"({"other":1})");
    EXPECT_EQ(read_central_base_url_setting(dir), std::nullopt);
    write(R"({"central_base_url":null})");
    EXPECT_EQ(read_central_base_url_setting(dir), std::nullopt);
    write(R"({"central_base_url":" https://c.test/ "})");
    // The value comes back with its blanks and slash, as written; normalising is left to the code
    // that builds the address.
    EXPECT_EQ(read_central_base_url_setting(dir), " https://c.test/ ");
}

TEST_F(SettingsFileTest, UnreadableFileIsAnError) {
    // A cut-off object, a value of the wrong type and an empty file. The last one matters most: an
    // empty file is an error, while a missing one only means not set.
    for (const char* content : {"{", R"({"central_base_url":5})", ""}) {
        write(content);
        try {
            read_central_base_url_setting(dir);
            // Records the failure without leaving the test, so the remaining contents are still
            // tried.
            ADD_FAILURE() << content;
        } catch (const Error& e) {
            EXPECT_TRUE(std::string(e.what()).starts_with("Uygulama ayar dosyası okunamadı")) << e.what();
        }
    }
}

// A settings file far larger than any settings (a sparse 2 GB one) is not read whole: it is
// set aside as damaged, and the settings read as unset.
TEST_F(SettingsFileTest, AHugeFileIsSetAsideUnread) {
    write(R"({"central_base_url":"https://c.test"})");
    // The valid JSON is stretched to 2 GiB, so only the size can be the reason for refusing it.
    // The operand is std::uintmax_t because 2 << 30 does not fit a 32-bit int.
    std::filesystem::resize_file(dir / "settings.json", std::uintmax_t{2} << 30);
    EXPECT_EQ(read_central_base_url_setting(dir), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(dir / "settings.json"));
    // The file set aside keeps its full size, so its content is moved under the new name rather
    // than cut or deleted.
    EXPECT_EQ(std::filesystem::file_size(dir / "settings.json.okunamadi"), std::uintmax_t{2} << 30);
    // One at the bound is read.
    write(R"({"central_base_url":"https://c.test"})" + std::string(kAppSettingsFileLimit - 37, ' '));
    // The JSON text is 37 bytes long, so the padding brings the file to exactly the limit, which
    // is still accepted. Blanks after the object are valid JSON white space; a longer address in
    // the text would need a new count.
    EXPECT_EQ(std::filesystem::file_size(dir / "settings.json"), kAppSettingsFileLimit);
    EXPECT_EQ(read_central_base_url_setting(dir), "https://c.test");
}

TEST_F(SettingsFileTest, TheCommandUsesTheBaseUrlOfTheApplicationDataDirectory) {
    FakeCentral central;
    central.reply(200, std::string(R"({"ok":true,"version":)") + kRelease + "}");
    // The application starts before the settings file is written, so the check below passes only
    // if the command reads the setting when it is called, not at start-up.
    const std::unique_ptr<AppState> state = start_up(dir);
    write(R"({"central_base_url":")" + central.base() + R"(/"})");
    EXPECT_EQ(serialize_app_version_check(check_app_version(*state)),
              std::string(R"({"current_version":"0.1.0","latest":)") + kReleaseAnswer + "}");
    // The fake must have been asked exactly once, which shows that the answer came from the
    // configured address and without a repeated request.
    EXPECT_EQ(central.requests(), 1);

    // The same running state picks up the rewritten file on its next check, here with a scheme
    // that is refused.
    write(R"({"central_base_url":"ftp://c.test"})");
    try {
        check_app_version(*state);
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Merkez API adresi http veya https ile başlamalı.");
    }
}

}  // namespace
}  // namespace velmora
