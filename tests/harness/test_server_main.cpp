// velmora-test-server: the native side on 127.0.0.1 for browser and black-box tests.
// The same start-up as the window, the same command router behind POST /ipc/<command>,
// progress events as Server-Sent Events on GET /events, the embedded interface on GET.
//
//   velmora-test-server --data-dir DIR [--port N]
//   -> listening on http://127.0.0.1:PORT/?token=TOKEN

#include <httplib.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "core/database/lease_check.hpp"
#include "event_stream.hpp"
#include "lib/command_router.hpp"
#include "lib/restart.hpp"
#include "lib/startup.hpp"
#include "platform/credential_store.hpp"
#include "platform/error.hpp"
#include "platform/runtime.hpp"

#ifdef VELMORA_HAVE_ASSETS
#include "assets/embedded_assets.hpp"
#endif

namespace {

using velmora::harness::EventStream;

constexpr std::size_t kServerThreads = 256;

struct Options {
    std::string data_dir;
    int port = 0;
    std::string restart_executable = velmora::kSelfExecutable;  // tests point it elsewhere
    // "CODE:N": the process kills itself at the N-th removal of a credential entry of the
    // profile CODE, before it happens (crash tests of a profile deletion).
    std::string kill_at_secret_removal;
};

//! The platform's credential store, with the kill point of `--kill-at-secret-removal`.
class KillingStore : public velmora::CredentialStore {
public:
    KillingStore(std::string code, int removal) : code_(std::move(code)), removal_(removal) {}
    void write(std::string_view s, std::string_view e, std::string_view v) override { real_->write(s, e, v); }
    std::optional<std::string> read(std::string_view s, std::string_view e) override {
        return real_->read(s, e);
    }
    std::vector<std::string> entries(std::string_view s) override { return real_->entries(s); }
    void remove(std::string_view s, std::string_view e) override {
        if (velmora::is_profile_secret_entry(e, code_) && ++removals_ == removal_) ::raise(SIGKILL);
        real_->remove(s, e);
    }

private:
    std::unique_ptr<velmora::CredentialStore> real_ = velmora::make_secret_service_store();
    std::string code_;
    int removal_;
    std::atomic<int> removals_{0};
};

[[noreturn]] void usage(const std::string& problem) {
    std::fprintf(stderr, "velmora-test-server: %s\nusage: velmora-test-server --data-dir DIR [--port N]\n",
                 problem.c_str());
    std::exit(2);
}

Options parse_options(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) usage(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--data-dir") {
            options.data_dir = value();
        } else if (arg == "--port") {
            std::string text = value();
            char* end = nullptr;
            long port = std::strtol(text.c_str(), &end, 10);
            if (text.empty() || *end != '\0' || port < 0 || port > 65535) usage("bad port " + text);
            options.port = static_cast<int>(port);
        } else if (arg == "--restart-exec") {
            options.restart_executable = value();
        } else if (arg == "--kill-at-secret-removal") {
            options.kill_at_secret_removal = value();
        } else {
            usage("unknown option " + arg);
        }
    }
    if (options.data_dir.empty()) usage("--data-dir is required");
    return options;
}

std::string random_token() {
    unsigned char bytes[32];
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        std::fputs("velmora-test-server: no random bytes for the token\n", stderr);
        std::exit(1);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    for (unsigned char byte : bytes) {
        token += kHex[byte >> 4];
        token += kHex[byte & 0xf];
    }
    return token;
}

bool same_secret(const std::string& given, const std::string& token) {
    return given.size() == token.size() && CRYPTO_memcmp(given.data(), token.data(), token.size()) == 0;
}

void forbid(httplib::Response& res, const char* why) {
    res.status = 403;
    res.set_content(why, "text/plain; charset=utf-8");
}

//! Only this server's own origin, with its token where the route needs one.
httplib::Server::HandlerResponse check_request(const httplib::Request& req, httplib::Response& res,
                                               const std::string& authority, const std::string& token) {
    if (req.get_header_value("Host") != authority) {
        forbid(res, "forbidden host");
        return httplib::Server::HandlerResponse::Handled;
    }
    if (req.has_header("Origin") && req.get_header_value("Origin") != "http://" + authority) {
        forbid(res, "forbidden origin");
        return httplib::Server::HandlerResponse::Handled;
    }
    bool needs_token = req.path.rfind("/ipc/", 0) == 0 || req.path == "/events";
    if (needs_token) {
        std::string given =
            req.path == "/events" ? req.get_param_value("token") : req.get_header_value("X-Velmora-Token");
        if (!same_secret(given, token)) {
            forbid(res, "forbidden");
            return httplib::Server::HandlerResponse::Handled;
        }
    }
    return httplib::Server::HandlerResponse::Unhandled;
}

// The library compresses a body whose type is exactly `application/json`, or any `text/`
// type, with Brotli at its slowest quality whenever the browser accepts it: about 0.7 s for
// the interface's script and a time that grows with every large answer. The window sends
// answers and files as they are; so does this server, by naming the charset of an answer
// and sending a file through a provider of known length (neither is compressed).
constexpr const char* kAnswerType = "application/json; charset=utf-8";

void answer(httplib::Response& res, const velmora::CommandAnswer& result) {
    res.status = 200;
    res.set_header("Cache-Control", "no-store");
    res.set_content(velmora::answer_envelope(result), kAnswerType);
}

//! Sends `body` uncompressed (see kAnswerType).
void send_uncompressed(httplib::Response& res, std::string body, const std::string& mime_type) {
    auto shared = std::make_shared<const std::string>(std::move(body));
    res.set_content_provider(shared->size(), mime_type,
                             [shared](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                 return sink.write(shared->data() + offset, length);
                             });
}

//! The request body, read as it arrives and given up once it passes the command body
//! limit (`too_large` then), whatever its framing: a length, chunks or the connection's
//! end. None when it was not read whole.
std::optional<std::string> read_body(const httplib::Request& req,
                                     const httplib::ContentReader& content_reader, bool& too_large) {
    std::string body;
    std::size_t received = 0;
    too_large = false;
    const auto take = [&](const char* data, std::size_t length, bool keep) {
        if (length > velmora::kMaxCommandBodyBytes - received) {
            too_large = true;
            return false;
        }
        received += length;
        if (keep) body.append(data, length);
        return true;
    };
    // A form's parts are counted and dropped: a command takes a JSON or bytes body.
    const bool read =
        req.is_multipart_form_data()
            ? content_reader([](const httplib::MultipartFormData&) { return true; },
                             [&](const char* data, std::size_t length) { return take(data, length, false); })
            : content_reader([&](const char* data, std::size_t length) { return take(data, length, true); });
    if (!read || too_large) return std::nullopt;
    return body;
}

void serve_ipc(const velmora::CommandRouter& router, EventStream& events, const httplib::Request& req,
               httplib::Response& res, const httplib::ContentReader& content_reader) {
    bool too_large = false;
    std::optional<std::string> body = read_body(req, content_reader, too_large);
    if (!body) {
        // What is left of the body is never read: the connection ends with this answer.
        res.set_header("Connection", "close");
        if (too_large || res.status == 413) {
            answer(res, velmora::CommandAnswer::failure(std::string(velmora::kCommandBodyTooLarge)));
        } else {
            res.status = 400;
            res.set_content("unreadable request body", "text/plain; charset=utf-8");
        }
        return;
    }
    std::string command = req.matches[1];
    bool bytes = req.get_header_value("Content-Type").rfind("application/octet-stream", 0) == 0;
    auto payload = bytes
                       ? velmora::CommandPayload::bytes(std::move(*body))
                       : velmora::CommandPayload::json(body->empty() ? std::string("{}") : std::move(*body));

    auto promise = std::make_shared<std::promise<velmora::CommandAnswer>>();
    auto future = promise->get_future();
    router.dispatch(command, std::move(payload),
                    [promise](velmora::CommandAnswer a) { promise->set_value(std::move(a)); });
    velmora::CommandAnswer result = future.get();
    // The command's events go out before its answer.
    events.wait_delivered(std::chrono::seconds(5));
    answer(res, result);
}

void serve_events(EventStream& events, httplib::Response& res) {
    std::uint64_t id = events.subscribe();
    res.set_header("Cache-Control", "no-store");
    res.set_chunked_content_provider(
        "text/event-stream",
        [&events, id, opened = false](std::size_t, httplib::DataSink& sink) mutable {
            if (!opened) {
                opened = true;
                std::string hello = ": connected\n\n";
                return sink.write(hello.data(), hello.size());
            }
            auto text = events.next(id, std::chrono::seconds(15));
            if (!text) {
                sink.done();
                return true;
            }
            // An empty text after the wait keeps the connection checked for a client gone.
            std::string chunk = text->empty() ? std::string(": keep-alive\n\n") : *text;
            if (!sink.write(chunk.data(), chunk.size())) return false;
            events.mark_written(id);
            return true;
        },
        [&events, id](bool) { events.unsubscribe(id); });
}

void serve_asset(const httplib::Request& req, httplib::Response& res) {
#ifdef VELMORA_HAVE_ASSETS
    velmora::assets::ServedAsset asset;
    switch (velmora::assets::serve_asset(req.path, asset)) {
        case velmora::assets::ServeStatus::Found:
            if (asset.start_page) {
                res.set_header("Content-Security-Policy",
                               std::string(velmora::assets::content_security_policy()));
                res.set_header("Cache-Control", "no-store");
            }
            send_uncompressed(res, std::move(asset.body), asset.mime_type);
            return;
        case velmora::assets::ServeStatus::Undecodable:
            res.status = 500;
            res.set_content("asset cannot be decoded", "text/plain; charset=utf-8");
            return;
        case velmora::assets::ServeStatus::NotFound:
            break;
    }
#endif
    res.status = 404;
    res.set_content("not found", "text/plain; charset=utf-8");
}

}  // namespace

int main(int argc, char** argv) {
    Options options = parse_options(argc, argv);

    // Signals are taken by one waiting thread; every other thread keeps them blocked.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    // A command that asks a pool for a second connection while it holds one, or calls a
    // peer inside a write transaction, fails the browser test that reaches it.
    velmora::db::refuse_nested_leases(true);
    velmora::db::refuse_blocking_calls_in_write_transactions(true);

    std::unique_ptr<KillingStore> killing_store;
    std::optional<velmora::ScopedCredentialStore> scoped_store;
    if (const std::string& kill = options.kill_at_secret_removal; !kill.empty()) {
        const std::size_t colon = kill.rfind(':');
        if (colon == std::string::npos) usage("bad --kill-at-secret-removal " + kill);
        killing_store =
            std::make_unique<KillingStore>(kill.substr(0, colon), std::stoi(kill.substr(colon + 1)));
        scoped_store.emplace(*killing_store);
    }

    EventStream events;
    std::unique_ptr<velmora::AppState> state;
    try {
        state = velmora::start_up(options.data_dir);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", velmora::setup_failure_message(e.what()).c_str());
        return 1;
    }

    velmora::TaskPool pool;
    // The test server shows no folder: the command answers what it would open.
    velmora::CommandRouter router(
        {*state, events, pool, velmora::make_restart(options.restart_executable), [](const std::string&) {}});

    httplib::Server server;
    // One thread per open connection: a browser keeps several alive per page and the
    // suite runs pages side by side, and a client that sends its request slowly holds its
    // thread until the read time-out; calls must not queue behind them.
    server.new_task_queue = [] { return new httplib::ThreadPool(kServerThreads); };
    // Small answers on a kept-alive connection go out at once instead of waiting for the
    // client's delayed acknowledgement.
    server.set_tcp_nodelay(true);
    // The library listens with a backlog of 5; a burst of callers (the concurrent
    // tests, a browser opening its connections) would see refused connections.
    int listening_socket = -1;
    server.set_socket_options([&listening_socket](socket_t sock) {
        httplib::default_socket_options(sock);
        listening_socket = sock;
    });
    int port = options.port == 0 ? server.bind_to_any_port("127.0.0.1")
                                 : (server.bind_to_port("127.0.0.1", options.port) ? options.port : -1);
    if (port <= 0) {
        std::fprintf(stderr, "velmora-test-server: cannot listen on 127.0.0.1:%d\n", options.port);
        return 1;
    }
    if (listening_socket >= 0) ::listen(listening_socket, SOMAXCONN);
    const std::string authority = "127.0.0.1:" + std::to_string(port);
    const std::string token = random_token();

    // A body above the limit is refused from its Content-Length, before it is read; a
    // chunked one as it arrives (read_body).
    server.set_payload_max_length(velmora::kMaxCommandBodyBytes);
    server.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request& req, httplib::Response& res) {
            if (res.status != 413 || req.path.rfind("/ipc/", 0) != 0)
                return httplib::Server::HandlerResponse::Unhandled;
            answer(res, velmora::CommandAnswer::failure(std::string(velmora::kCommandBodyTooLarge)));
            return httplib::Server::HandlerResponse::Handled;
        }));
    server.set_pre_routing_handler([&](const httplib::Request& req, httplib::Response& res) {
        return check_request(req, res, authority, token);
    });
    server.Post(R"(/ipc/(.*))", [&](const httplib::Request& req, httplib::Response& res,
                                    const httplib::ContentReader& content_reader) {
        serve_ipc(router, events, req, res, content_reader);
    });
    server.Get("/events",
               [&](const httplib::Request&, httplib::Response& res) { serve_events(events, res); });
    server.Get(R"(/.*)", serve_asset);

    std::atomic<bool> signalled{false};
    std::atomic<bool> listener_ended{false};
    std::thread stopper([&] {
        int signal_number = 0;
        sigwait(&stop_signals, &signal_number);
        signalled = true;
        // Long work (a deletion of many products) ends at its next safe point.
        velmora::request_process_stop();
        events.close();
        // A stop before the listener runs is lost (the library ignores it and then listens
        // for ever): a signal sent as soon as the address is printed waits for it.
        while (!server.is_running() && !listener_ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        server.stop();
    });

    std::cout << "listening on http://" << authority << "/?token=" << token << std::endl;
    bool listened = server.listen_after_bind();
    listener_ended = true;
    // The listener ended on its own: wake the stopper so it can be joined.
    if (!signalled) ::kill(::getpid(), SIGTERM);
    stopper.join();
    events.close();
    pool.shutdown();
    return listened ? 0 : 1;
}
