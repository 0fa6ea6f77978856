// velmora-test-server from the outside: real HTTP over loopback on a temporary data folder.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "core/database/database.hpp"
#include "server_process.hpp"
#include "support/temp_folder.hpp"

namespace velmora {
namespace {

using nlohmann::json;
using testing::ServerProcess;
using testing::TempFolder;

//! A started server on a fresh data folder and calls to its /ipc/ route.
class TestServer : public ::testing::Test {
protected:
    // `make_unique` builds the new process object before the assignment destroys the old one, so a
    // test that calls this twice on its folder stops the first server beforehand. Extra arguments
    // follow `--data-dir`.
    void start(std::vector<std::string> extra = {}) {
        std::vector<std::string> arguments = {"--data-dir", (folder_ / "data").string()};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        server_ = std::make_unique<ServerProcess>(arguments);
        // A fatal assertion in a helper returns from the helper alone; the test body that called
        // `start()` goes on after a failure here.
        ASSERT_TRUE(server_->wait_listening()) << server_->last_line();
    }

    // A new client for each call means that concurrent callers share no connection, and the port
    // is asked of `server_` anew, whichever process it holds by then.
    httplib::Client client() const {
        httplib::Client c("127.0.0.1", server_->port());
        c.set_read_timeout(60, 0);
        return c;
    }

    //! POSTs `body` to /ipc/<command> with the token; answers the parsed envelope.
    json ipc(const std::string& command, const std::string& body = "{}",
             const std::string& content_type = "application/json") const {
        auto c = client();
        auto res = c.Post(("/ipc/" + command).c_str(), {{"X-Velmora-Token", server_->token()}}, body,
                          content_type.c_str());
        // A call without an HTTP answer becomes an object with `transport` and no `ok`. The
        // restart test looks for that key, while `value()` and `error()` both count such an object
        // as a failure.
        if (!res) return json{{"transport", httplib::to_string(res.error())}};
        // Refusals by a command also come with status 200 and are told apart by `ok` in the
        // envelope. Another status fails the test here, yet the body is still parsed.
        EXPECT_EQ(res->status, 200) << command;
        return json::parse(res->body);
    }

    //! The call's value; fails the test on an error answer.
    json value(const std::string& command, const std::string& body = "{}") const {
        json answer = ipc(command, body);
        // The default is `false`, so an answer without `ok`, such as a transport failure, is not
        // taken for a success.
        EXPECT_EQ(answer.value("ok", false), true) << command << ": " << answer.dump();
        return answer.value("value", json());
    }

    //! The call's error text; fails the test on a success.
    std::string error(const std::string& command, const std::string& body = "{}",
                      const std::string& content_type = "application/json") const {
        json answer = ipc(command, body, content_type);
        // Here the default is `true`, the reverse of `value()`: a dropped connection must not pass
        // for the refusal a test expects.
        EXPECT_EQ(answer.value("ok", true), false) << command << ": " << answer.dump();
        return answer.value("error", std::string());
    }

    // Declared before `server_` and therefore destroyed after it: the process object goes first,
    // then the folder its server works in.
    TempFolder folder_;
    std::unique_ptr<ServerProcess> server_;
};

TEST_F(TestServer, AnswersHealthCheckAndRefusesForeignCallers) {
    start();
    EXPECT_EQ(ipc("health_check"),
              json::parse(R"({"ok":true,"value":{"app":"velmora-desktop","status":"ok"}})"));
    // An empty body counts as no arguments and gives the same answer as `{}`.
    EXPECT_EQ(ipc("health_check", ""), ipc("health_check"));

    // Gives the bare HTTP status for chosen headers, which `ipc()` can't do because it adds the
    // right token itself. Paths under /ipc/ are posted, others fetched; -1 means that no answer
    // came and can't be mistaken for a status.
    auto status = [&](const httplib::Headers& headers, const std::string& path = "/ipc/health_check") {
        auto c = client();
        auto res = path.starts_with("/ipc/") ? c.Post(path.c_str(), headers, "{}", "application/json")
                                             : c.Get(path.c_str(), headers);
        return res ? res->status : -1;
    };
    const std::string origin = "http://127.0.0.1:" + std::to_string(server_->port());
    EXPECT_EQ(status({}), 403);
    EXPECT_EQ(status({{"X-Velmora-Token", "wrong"}}), 403);
    // The right token with one character added: a comparison of the beginning alone would let it
    // through.
    EXPECT_EQ(status({{"X-Velmora-Token", server_->token() + "0"}}), 403);
    EXPECT_EQ(status({{"X-Velmora-Token", server_->token()}, {"Origin", "http://evil.example"}}), 403);
    EXPECT_EQ(status({{"X-Velmora-Token", server_->token()},
                      {"Origin", "http://localhost:" + std::to_string(server_->port())}}),
              403);
    // The Host header is held to the same rule, apart from Origin: this request carries the right
    // token and no Origin at all.
    EXPECT_EQ(status({{"X-Velmora-Token", server_->token()},
                      {"Host", "localhost:" + std::to_string(server_->port())}}),
              403);
    // The counterpart to the refusals above: the server's own origin with the token passes, so an
    // Origin header as such is no ground for a 403.
    EXPECT_EQ(status({{"X-Velmora-Token", server_->token()}, {"Origin", origin}}), 200);
    EXPECT_EQ(status({}, "/events"), 403);
    EXPECT_EQ(status({}, "/events?token=wrong"), 403);
    // The start page needs no token, but a foreign Host is refused there too.
    EXPECT_EQ(status({{"Host", "evil.example"}}, "/"), 403);
}

// The start page of the embedded interface comes with its Content-Security-Policy.
TEST_F(TestServer, ServesTheStartPageWithoutTheTokenButWithItsPolicy) {
    start();
    auto c = client();
    auto res = c.Get("/?token=" + server_->token());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_TRUE(res->get_header_value("Content-Type").starts_with("text/html"));
    EXPECT_FALSE(res->get_header_value("Content-Security-Policy").empty());
    // The same page without a token in the address must load as well; only the routes behind it
    // ask for one.
    auto plain = c.Get("/");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->status, 200);
}

TEST_F(TestServer, RoutesNamesExactlyAndTakesOctetStreamAsBytes) {
    start();
    // `%20` is decoded to a space and kept as part of the name, hence the two spaces in the
    // expected text: one from the name, one from the message.
    EXPECT_EQ(error("list_jobs%20"), "Command list_jobs  not found");
    EXPECT_EQ(error("List_jobs"), "Command List_jobs not found");
    // The bytes would parse as JSON, but the content type decides: as an octet stream they reach
    // the command as raw data, and a `request` can't be read from that.
    EXPECT_EQ(error("create_profile", R"({"request":{"name":"x"}})", "application/octet-stream"),
              "`create_profile` komutunun bilgileri geçersiz: `request` bilgisi JSON olarak gelmeli, ham "
              "veri (bytes) "
              "olarak geldi.");
    EXPECT_TRUE(
        error("create_profile", "{not json").starts_with("`create_profile` komutunun bilgileri okunamadı: "));
    EXPECT_EQ(value("health_check")["status"], "ok");
}

TEST_F(TestServer, RunsTheProfileCommandsOnItsDataFolder) {
    start();
    const auto data = folder_ / "data";
    json overview = value("list_profiles");
    // A fresh data folder already holds one profile, `default`, with id 1. The ids used further
    // down rely on this.
    ASSERT_EQ(overview["profiles"].size(), 1u);
    EXPECT_EQ(overview["active_profile"]["code"], "default");
    EXPECT_EQ(value("database_status")["app_db_path"], (data / "app.db").string());

    overview = value("create_profile", R"({"request":{"name":"Kış Sezonu"}})");
    ASSERT_EQ(overview["profiles"].size(), 2u);
    // The code is derived from the name: "Kış Sezonu" is lowercased, `ı` and `ş` become `i` and
    // `s`, and the space becomes a dash. The profile's folder carries this code.
    EXPECT_EQ(overview["profiles"][1]["code"], "kis-sezonu");
    EXPECT_TRUE(std::filesystem::exists(data / "profiles" / "kis-sezonu" / "quorrin.sqlite"));

    json activated = value("activate_profile", R"({"request":{"profile_id":2}})");
    EXPECT_EQ(activated["profile"]["is_active"], 1);
    // The reported database path follows the activation at once, without a restart.
    EXPECT_EQ(value("database_status")["path"],
              (data / "profiles" / "kis-sezonu" / "quorrin.sqlite").string());

    // Changes the theme of profile 1 while profile 2 is active; the active profile must stay the
    // same.
    overview = value("update_profile_theme", R"({"request":{"profile_id":1,"theme_key":"cyan"}})");
    EXPECT_EQ(overview["active_profile"]["id"], 2);
    EXPECT_EQ(error("update_profile_theme", R"({"request":{"profile_id":1,"theme_key":"yok"}})"),
              "Seçilen profil teması desteklenmiyor.");

    // Profile 2 is active at this point, so its deletion is refused. The same request succeeds
    // below, once profile 1 is active again.
    EXPECT_EQ(error("delete_profile", R"({"request":{"profile_id":2}})"),
              "Şu an kullanılan profil silinemez. Önce başka bir profile geçin.");
    // A request may also be an array with its fields in order: `[1]` is read as `profile_id` 1.
    // The deletion that follows would be refused if this had not switched profiles.
    value("activate_profile", R"({"request":[1]})");
    overview = value("delete_profile", R"({"request":{"profile_id":2}})");
    ASSERT_EQ(overview["profiles"].size(), 1u);
    // Still `cyan`: the refused theme `yok` did not overwrite the earlier choice.
    EXPECT_EQ(overview["profiles"][0]["theme_key"], "cyan");
    EXPECT_FALSE(std::filesystem::exists(data / "profiles" / "kis-sezonu"));
}

TEST_F(TestServer, ManyConcurrentCallsEachGetTheirOwnAnswer) {
    start();
    std::atomic<int> right{0};
    std::vector<std::thread> callers;
    // 32 threads with 8 calls each make 256 calls. The parity of `t + i` alternates the two
    // commands within a thread and between neighbouring threads, so both kinds are under way
    // together.
    for (int t = 0; t < 32; ++t) {
        callers.emplace_back([&, t] {
            for (int i = 0; i < 8; ++i) {
                json answer = (t + i) % 2 == 0 ? ipc("health_check") : ipc("list_profiles");
                // An answer meant for another caller lacks the looked-up field and isn't counted.
                // A transport failure yields a null value, which compares unequal or has size 0,
                // so it isn't counted either.
                bool ok = (t + i) % 2 == 0 ? answer.value("value", json())["status"] == "ok"
                                           : answer.value("value", json())["profiles"].size() == 1u;
                if (ok) right++;
            }
        });
    }
    for (auto& caller : callers) caller.join();
    EXPECT_EQ(right.load(), 32 * 8);
}

TEST_F(TestServer, OpensTheEventStreamWithTheToken) {
    start();
    auto c = client();
    std::string received;
    // The receiver gathers pieces until a blank line ends the first message, then returns false,
    // which makes the client cancel the request. `res` therefore reports an error even on success,
    // and the test judges by `received` instead.
    auto res = c.Get(("/events?token=" + server_->token()).c_str(), [&](const char* data, size_t length) {
        received.append(data, length);
        return received.find("\n\n") == std::string::npos;  // stop after the first message
    });
    EXPECT_EQ(received, ": connected\n\n");
    EXPECT_EQ(value("health_check")["status"], "ok");  // a closed stream leaves the server fine
}

TEST_F(TestServer, AFailedRestartStaysUpAndAnswersTheError) {
    // The restart is pointed at a program that does not exist in the temporary folder, so starting
    // it fails with the system's own error text.
    start({"--restart-exec", (folder_ / "missing-program").string()});
    EXPECT_EQ(error("restart_app"), "No such file or directory");
    // A command that reads the database, not just the health check, shows that the failed restart
    // left the server able to work.
    EXPECT_EQ(value("list_profiles")["profiles"].size(), 1u);
}

TEST_F(TestServer, RestartReplacesTheProcessAndOpensTheActivatedProfile) {
    start();
    value("create_profile", R"({"request":{"name":"Yeni"}})");
    value("activate_profile", R"({"request":{"profile_id":2}})");
    int old_port = server_->port();
    std::string old_token = server_->token();

    // A restart that works replaces the process before it answers, so the connection ends without
    // a response and `ipc()` returns its `transport` object.
    json answer = ipc("restart_app");
    EXPECT_TRUE(answer.contains("transport")) << "restart answered: " << answer.dump();
    ASSERT_TRUE(server_->wait_listening()) << server_->last_line();
    // Each start has its own token; calls made from here on take the new one from `server_`, and
    // the old one is of no more use.
    EXPECT_NE(server_->token(), old_token);
    (void)old_port;

    json overview = value("list_profiles");
    // The new process must find the activation that the old one stored: `yeni`, not `default`, is
    // open.
    EXPECT_EQ(overview["active_profile"]["code"], "yeni");
    EXPECT_EQ(value("database_status")["path"],
              (folder_ / "data" / "profiles" / "yeni" / "quorrin.sqlite").string());
    EXPECT_EQ(server_->stop(SIGTERM), 0);
}

TEST_F(TestServer, ExitsCleanlyOnTermAndInt) {
    for (int signal_number : {SIGTERM, SIGINT}) {
        // The second round starts on the folder the first one left, so an exit after SIGTERM must
        // also leave data that a new server can open.
        start();
        // An open event stream must not hold the shutdown up.
        std::thread listener([port = server_->port(), token = server_->token()] {
            // The thread has its own client and its own copies of port and token, so it doesn't
            // touch `server_` while the main thread stops it.
            httplib::Client c("127.0.0.1", port);
            // The receiver never asks to stop, so this call returns only when the stream ends from
            // the other side; the `join()` below depends on the shutdown closing it.
            c.Get(("/events?token=" + token).c_str(), [](const char*, size_t) { return true; });
        });
        EXPECT_EQ(value("health_check")["status"], "ok");
        EXPECT_EQ(server_->stop(signal_number), 0) << signal_number;
        listener.join();
    }
}

TEST_F(TestServer, StopsOnASignalSentAsSoonAsItListens) {
    // The listening line is printed just before the listener runs; a stop in between
    // must not be lost.
    for (int round = 0; round < 10; ++round) {
        start();
        // The exit must come within ten seconds and with code 0. A lost signal would leave the
        // server running, which the time limit turns into a failure instead of a hang.
        EXPECT_EQ(server_->stop_within(SIGTERM, std::chrono::seconds(10)), std::optional<int>(0)) << round;
    }
}

TEST_F(TestServer, LongProfileNamesAnswerAndTheServerStillStops) {
    start();
    const std::string name(250, 'a');  // the longest name a profile may have
    const std::string body = R"({"request":{"name":")" + name + R"("}})";
    json overview = value("create_profile", body);
    ASSERT_EQ(overview["profiles"].size(), 2u);
    // The same name a second time is accepted: names may repeat, while codes must differ.
    overview = value("create_profile", body);
    std::vector<std::string> codes;
    for (const auto& profile : overview["profiles"]) codes.push_back(profile["code"]);
    // Sorted so that the check doesn't depend on the order in which profiles are listed.
    std::sort(codes.begin(), codes.end());
    // The 250 letters are cut to 200 for the code, and the suffix is added after the cut, so the
    // second code has 202 characters.
    EXPECT_EQ(codes,
              (std::vector<std::string>{std::string(200, 'a'), std::string(200, 'a') + "-2", "default"}));
    // Default, the two long names and this one make four: the long codes do not stand in the way
    // of a further profile.
    EXPECT_EQ(value("create_profile", R"({"request":{"name":"Sonraki"}})")["profiles"].size(), 4u);
    EXPECT_EQ(server_->stop(SIGTERM), 0);
}

TEST_F(TestServer, RefusesABodyAbove256MiBBeforeReadingIt) {
    start();
    const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(server_->port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Only the head is sent: an answer proves the body was never waited for.
    const std::string head =
        "POST /ipc/health_check HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server_->port()) +
        "\r\nX-Velmora-Token: " + server_->token() +
        "\r\nContent-Type: application/json\r\nContent-Length: " +
        std::to_string((std::size_t{256} << 20) + 1) + "\r\n\r\n";
    // The announced length is 256 × 1048576 + 1 = 268435457 bytes, one above the limit.
    // MSG_NOSIGNAL turns a closed connection into a failed send instead of a SIGPIPE that would
    // end the test program.
    ASSERT_EQ(::send(sock, head.data(), head.size(), MSG_NOSIGNAL), static_cast<ssize_t>(head.size()));
    std::string answer;
    char buffer[4096];
    pollfd ready{sock, POLLIN, 0};
    // The envelope is a flat object, so the first closing brace marks its end. The loop also ends
    // after 30 seconds of silence, or when the connection closes or fails.
    while (answer.find("}") == std::string::npos && ::poll(&ready, 1, 30000) > 0) {
        const ssize_t got = ::recv(sock, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        answer.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(sock);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200")) << answer;
    EXPECT_NE(
        answer.find(R"({"ok":false,"error":"Komut argümanları 256 MiB sınırını aşıyor; istek okunmadı."})"),
        std::string::npos)
        << answer;
    EXPECT_EQ(value("health_check")["status"], "ok");
}

//! A raw connection to the server, for requests a client library would not send.
int connect_to(int port) {
    // Returns a connected socket that the caller must close, or -1 when it could not be created or
    // connected; in that case nothing is left open.
    const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    if (sock < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(sock);
        return -1;
    }
    return sock;
}

TEST_F(TestServer, RefusesAChunkedBodyOnceItPasses256MiB) {
    start();
    const int sock = connect_to(server_->port());
    ASSERT_GE(sock, 0);
    const std::string head =
        "POST /ipc/health_check HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server_->port()) +
        "\r\nX-Velmora-Token: " + server_->token() +
        "\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
    // 300 chunks of 1 MiB, sent while the answer is read; the server stops reading early.
    std::thread sender([&] {
        // Sending runs in its own thread because `send` blocks once the server stops reading and
        // the buffers are full. A short or failed send is an expected end here, so the thread just
        // returns.
        if (::send(sock, head.data(), head.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(head.size())) return;
        // Chunk sizes are hexadecimal: 100000 is 1048576 bytes, 1 MiB. No total is announced, so
        // the server can notice the excess only by counting; 300 chunks pass the limit by 44 MiB.
        const std::string chunk = "100000\r\n" + std::string(std::size_t{1} << 20, ' ') + "\r\n";
        for (int i = 0; i < 300; ++i) {
            if (::send(sock, chunk.data(), chunk.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(chunk.size()))
                return;
        }
        ::send(sock, "0\r\n\r\n", 5, MSG_NOSIGNAL);
    });
    std::string answer;
    char buffer[4096];
    pollfd ready{sock, POLLIN, 0};
    while (answer.find("}") == std::string::npos && ::poll(&ready, 1, 60000) > 0) {
        const ssize_t got = ::recv(sock, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        answer.append(buffer, static_cast<std::size_t>(got));
    }
    ::shutdown(sock, SHUT_RDWR);
    // The shutdown before this wakes a `send` that is still blocked, without which the join could
    // wait forever. The descriptor is closed only afterwards, while no thread uses it any more.
    sender.join();
    ::close(sock);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200")) << answer.substr(0, 200);
    EXPECT_NE(
        answer.find(R"({"ok":false,"error":"Komut argümanları 256 MiB sınırını aşıyor; istek okunmadı."})"),
        std::string::npos)
        << answer.substr(0, 400);
    EXPECT_EQ(value("health_check")["status"], "ok");
}

TEST_F(TestServer, ClientsThatSendTheirRequestSlowlyDoNotHoldUpACall) {
    start();
    // Each sends half a request head and then nothing, holding its connection open until
    // the server's read time-out.
    std::vector<int> slow;
    // The blank line that ends a request head is left out, so the server can't regard any of these
    // requests as complete.
    const std::string partial =
        "POST /ipc/health_check HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server_->port()) + "\r\n";
    for (int i = 0; i < 80; ++i) {
        const int sock = connect_to(server_->port());
        ASSERT_GE(sock, 0);
        ASSERT_EQ(::send(sock, partial.data(), partial.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(partial.size()));
        slow.push_back(sock);
    }
    EXPECT_EQ(value("health_check")["status"], "ok");
    // Answered while every slow client still holds its connection: the call did not wait
    // for a thread that one of them held.
    int still_open = 0;
    for (const int sock : slow) {
        char byte = 0;
        // A non-blocking read that fails with EAGAIN means the connection is open and silent. If
        // the server had closed it, the read would give 0; if it had answered, 1 byte. Neither is
        // counted.
        if (::recv(sock, &byte, 1, MSG_DONTWAIT) < 0 && errno == EAGAIN) ++still_open;
        ::close(sock);
    }
    EXPECT_EQ(still_open, 80);
}

TEST(TestServerStartUp, AFailedStartUpEndsWithTheSetupMessage) {
    TempFolder folder;
    // A regular file stands where a folder is needed, so `file/data` can't be created beneath it
    // and the start-up fails with "Not a directory".
    std::ofstream(folder / "file") << "x";
    ServerProcess server({"--data-dir", (folder / "file" / "data").string()});
    EXPECT_FALSE(server.wait_listening());
    EXPECT_EQ(server.wait_exit(), 1);
    EXPECT_EQ(server.error_text(),
              "Failed to setup app: error encountered during setup hook: Not a directory\n");
}

TEST_F(TestServer, ASecondServerOnTheSameDataFolderIsRefusedWhileTheFirstRuns) {
    start();
    EXPECT_EQ(value("list_profiles")["profiles"].size(), 1u);
    {
        // Lives in its own block, so the refused process object is gone before the first server is
        // checked again.
        ServerProcess second({"--data-dir", (folder_ / "data").string()});
        EXPECT_FALSE(second.wait_listening());
        EXPECT_EQ(second.wait_exit(), 1);
        EXPECT_EQ(
            second.error_text(),
            "Failed to setup app: error encountered during setup hook: Velmora Desktop bu veri klasörüyle "
            "zaten açık. Açık olan pencereyi kullanın; yeniden başlatmak için önce onu kapatın.\n");
    }
    // The first goes on undisturbed; once it ended, however, the folder is free again.
    EXPECT_EQ(value("list_profiles")["profiles"].size(), 1u);
    // SIGKILL leaves the server no chance to tidy up, and `stop` reports -1 instead of an exit
    // code. The start that follows shows that the hold on the folder ends with the process itself.
    EXPECT_EQ(server_->stop(SIGKILL), -1);
    start();
    EXPECT_EQ(value("list_profiles")["profiles"].size(), 1u);
}

// A count read from the server's profile database from outside, read-only.
std::int64_t count_in(const std::filesystem::path& database, const char* query) {
    sqlite3* db = nullptr;
    // Stays -1 if opening, preparing or stepping fails, so a failure is never mistaken for a count
    // of zero.
    std::int64_t value = -1;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        // The server may be writing to the same file, so a locked database is retried for up to
        // five seconds before the query fails.
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, query, -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            value = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
    }
    // Runs after a failed open as well, since SQLite usually hands out a handle even then and it
    // has to be released.
    sqlite3_close(db);
    return value;
}

TEST_F(TestServer, StopsWithinSecondsDuringALargeDeletionAndTheNextStartFinishesIt) {
    start();
    // This first run only creates the default profile's database; the server is stopped before the
    // test fills the file directly.
    ASSERT_EQ(server_->stop(SIGTERM), 0);
    const auto database = folder_ / "data" / "profiles" / "default" / "quorrin.sqlite";
    {
        // The block closes the pool before the server is started on the same file.
        db::Pool pool = db::open_profile_database(database);
        db::Transaction tx = pool.begin_write();
        tx.execute(
            R"sql(INSERT INTO suppliers (id, name, created_at, updated_at) VALUES (1, 'S', 't', 't'))sql");
        tx.execute(R"sql(
            INSERT INTO xml_sources (id, supplier_id, name, source_type, created_at, updated_at)
            VALUES (1, 1, 'Büyük', 'url', 't', 't')
        )sql");
        // The counter runs from 1 to 150000: the last step adds 1 to 149999. This many products
        // make the deletion last long enough to be interrupted twice.
        tx.execute(R"sql(
            WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 150000)
            INSERT INTO products (id, supplier_id, xml_source_id, name, created_at, updated_at)
            SELECT i, 1, 1, 'Ürün ' || i, 't', 't' FROM n
        )sql");
        // One variant for each product, so the final check can show that the rows depending on a
        // product went with it.
        tx.execute(R"sql(
            INSERT INTO product_variants (product_id, sku, sale_price, currency, stock_quantity, created_at,
            updated_at) SELECT id, 'S-' || id, 10, 'TRY', 1, 't', 't' FROM products
        )sql");
        tx.commit();
    }
    constexpr const char* kProducts = "SELECT COUNT(*) FROM products";
    // What the deletion job still has to delete: its resume marker.
    constexpr const char* kQueued =
        "SELECT COUNT(*) FROM product_deletion_queue q JOIN jobs j ON j.id = q.job_id "
        "WHERE j.job_type = 'delete_products'";
    constexpr const char* kJobsNotDone =
        "SELECT COUNT(*) FROM jobs WHERE job_type = 'delete_products' AND status <> 'success'";
    start();
    // The call runs in a thread because it would otherwise hold the test until the deletion ended.
    // Its result is ignored, as the stop may cut the connection.
    std::thread caller(
        [this] { ipc("delete_products_by_xml_source", R"({"request":{"xml_source_id":1}})"); });
    // Waits for the job's row, so that the signal comes after the deletion has been recorded; 2000
    // rounds of 5 ms give it about ten seconds.
    for (int i = 0; i < 2000; ++i) {
        if (count_in(database, "SELECT COUNT(*) FROM jobs WHERE job_type = 'delete_products'") > 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(server_->stop_within(SIGTERM, std::chrono::seconds(10)), std::optional<int>(0));
    // Joined before the next `start()`, because the thread reads `server_` and that call replaces
    // it.
    caller.join();
    // The stop cut the run short: products are left, the job is not done, and its queue
    // names exactly the products left, for the next start to take up.
    const std::int64_t after_stop = count_in(database, kProducts);
    ASSERT_GT(after_stop, 0) << "the deletion ended before the stop";
    EXPECT_EQ(count_in(database, kJobsNotDone), 1);
    EXPECT_EQ(count_in(database, kQueued), after_stop);

    // The next start takes up what is left, as a job; stopped again while the job runner
    // deletes, the job is due again at once at the start after.
    start();
    const std::int64_t left = count_in(database, kProducts);
    std::thread runner([this] { ipc("run_due_jobs", R"({"limit":5})"); });
    // Waits until the number of products falls, which shows from outside that the runner has
    // committed a first part of its work.
    for (int i = 0; i < 4000 && count_in(database, kProducts) == left; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(server_->stop_within(SIGTERM, std::chrono::seconds(10)), std::optional<int>(0));
    runner.join();
    const std::int64_t after_second_stop = count_in(database, kProducts);
    ASSERT_GT(after_second_stop, 0) << "the job ended before the stop";
    EXPECT_LT(after_second_stop, left) << "the job deleted nothing before the stop";
    EXPECT_EQ(count_in(database, kJobsNotDone), 1);
    EXPECT_EQ(count_in(database, kQueued), after_second_stop);
    start();
    // The interrupted job must be due immediately: a message that no job is waiting would mean it
    // was left as running or put off.
    const json first = value("run_due_jobs", R"({"limit":5})");
    EXPECT_NE(first["message"], "Bekleyen job yok.") << first.dump();
    EXPECT_GE(first["processed_count"].get<int>(), 1) << first.dump();
    // One run may not delete everything, so up to 20 more follow. `value()` fails the test if one
    // of them answers with an error.
    for (int i = 0; i < 20 && count_in(database, kProducts) > 0; ++i) value("run_due_jobs", R"({"limit":5})");
    // The next start finished it: nothing left, nothing queued, the job done.
    EXPECT_EQ(count_in(database, kProducts), 0);
    EXPECT_EQ(count_in(database, "SELECT COUNT(*) FROM product_variants"), 0);
    EXPECT_EQ(count_in(database, kQueued), 0);
    EXPECT_EQ(count_in(database, kJobsNotDone), 0);
    // Still one row after two interruptions: the work was resumed under the same job instead of
    // being queued as a new one.
    EXPECT_EQ(count_in(database, "SELECT COUNT(*) FROM jobs WHERE job_type = 'delete_products'"), 1);
    EXPECT_EQ(server_->stop(SIGTERM), 0);
}

}  // namespace
}  // namespace velmora
