// The HTTP client against a loopback cpp-httplib server.

#include "platform/http_client.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "fakes/loopback_server.hpp"

namespace velmora::http {
namespace {

using namespace std::chrono_literals;

using velmora::testing::LoopbackServer;

// Runs send and send_streaming against a server on the loopback address. A fixture test registers
// the handlers it needs on server, starts loopback, and only then sends; the handlers run on the
// server's threads while the test waits for the exchange. send gathers the whole body into a
// Response, send_streaming hands over the head first and then the body in chunks, and both report
// a failed exchange as TransportError, whose timed_out marks time-outs and stalls. The tests at
// the end check the text helpers and need no server.
class HttpClientTest : public ::testing::Test {
protected:
    //! Ends handlers that wait; declared first, so it outlives the server's threads.
    std::atomic<bool> stop{false};
    LoopbackServer loopback;
    // A reference into loopback, so it has to be declared after it.
    httplib::Server& server = loopback.server();
};

TEST_F(HttpClientTest, ReturnsStatusHeadersAndBodyForEachStatus) {
    for (const int status : {200, 204, 404, 500}) {
        // status is captured by value, because the handler runs after this loop has ended.
        server.Get("/s" + std::to_string(status), [status](const httplib::Request&, httplib::Response& res) {
            res.status = status;
            res.set_header("X-Answer", "yes");
            if (status != 204) res.set_content("body " + std::to_string(status), "text/plain");
        });
    }
    loopback.start();
    for (const int status : {200, 204, 404, 500}) {
        // 404 and 500 are answers like any other: send returns them and does not throw.
        const Response response = send({.url = loopback.url("/s" + std::to_string(status))});
        EXPECT_EQ(response.status, status);
        // Sent as X-Answer and asked for in lower case: header names match regardless of case.
        EXPECT_EQ(response.header("x-answer").value_or(""), "yes");
        EXPECT_EQ(response.body, status == 204 ? "" : "body " + std::to_string(status));
    }
}

TEST_F(HttpClientTest, SendsTheGivenHeadersMethodAndBody) {
    httplib::Request seen;
    server.Post("/echo", [&seen](const httplib::Request& req, httplib::Response& res) {
        // Written on the server's thread before the answer goes out and read only once send has
        // returned.
        seen = req;
        res.set_content("{}", "application/json");
    });
    loopback.start();
    Request request{.method = "POST",
                    .url = loopback.url("/echo"),
                    .headers = {{"User-Agent", "Test Agent"}, {"Accept", "application/json"}},
                    .body = R"({"a":1})"};
    request.headers.push_back({"Content-Type", "application/json"});
    const Response response = send(request);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.body, R"({"a":1})");
    EXPECT_EQ(seen.get_header_value("User-Agent"), "Test Agent");
    EXPECT_EQ(seen.get_header_value("Accept"), "application/json");
    // With an Expect header a client may wait for the server's leave before it sends the body;
    // none may be added here.
    EXPECT_FALSE(seen.has_header("Expect"));
}

TEST_F(HttpClientTest, TotalTimeOutCoversASlowBody) {
    std::atomic<bool> stop{false};
    server.Get("/slow", [&stop](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/xml", [&stop](size_t offset, httplib::DataSink& sink) {
            // Keeps data flowing, but far slower than the client's time-out allows.
            for (int i = 0; i < 50 && !stop; ++i) std::this_thread::sleep_for(20ms);
            sink.write("<a/>", 4);
            if (offset > 64 || stop) sink.done();
            return true;
        });
    });
    loopback.start();
    try {
        // The first chunk comes after 50 waits of 20 ms, about 1 s, so the 300 ms for the whole
        // exchange run out first.
        send({.url = loopback.url("/slow"), .timeout = 300ms});
        FAIL() << "expected a time-out";
    } catch (const TransportError& error) {
        EXPECT_TRUE(error.timed_out());
        EXPECT_NE(std::string(error.what()).find("/slow"), std::string::npos);
    }
    stop = true;
}

TEST_F(HttpClientTest, RefusesOtherSchemesAndBadHeaders) {
    loopback.start();
    for (const char* url : {"ftp://127.0.0.1/feed.xml", "file:///etc/passwd", "gopher://127.0.0.1/", ""}) {
        EXPECT_THROW(send({.url = url}), TransportError) << url;
    }
    // A line break in a value would start a second header on the wire, so the request is refused
    // whole.
    EXPECT_THROW(send({.url = loopback.url("/"), .headers = {{"X-Bad", "a\r\nInjected: 1"}}}),
                 TransportError);
    EXPECT_THROW(send({.url = loopback.url("/"), .headers = {{"Bad Name", "x"}}}), TransportError);
}

TEST_F(HttpClientTest, FollowsRedirectsButNotToOtherSchemesOrWithCredentialsElsewhere) {
    LoopbackServer other;
    other.server().Get("/target", [](const httplib::Request& req, httplib::Response& res) {
        // The body tells the test whether the header reached this server.
        res.set_content(req.has_header("Authorization") ? "leaked" : "other", "text/plain");
    });
    other.start();
    server.Get("/here", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("here", "text/plain");
    });
    server.Get("/same", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/here"); });
    const std::string elsewhere = other.url("/target");
    server.Get("/away",
               [elsewhere](const httplib::Request&, httplib::Response& res) { res.set_redirect(elsewhere); });
    server.Get("/ftp", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("ftp://127.0.0.1/x");
    });

    loopback.start();
    const Response same = send({.url = loopback.url("/same")});
    EXPECT_EQ(same.status, 200);
    EXPECT_EQ(same.body, "here");
    EXPECT_EQ(send({.url = loopback.url("/away")}).body, "other");
    // The same redirect that was followed just above is an error once a credential goes with it:
    // the header is neither passed on nor silently dropped.
    EXPECT_THROW(send({.url = loopback.url("/away"), .headers = {{"Authorization", "Bearer t"}}}),
                 TransportError);
    // AccessKey is no standard credential header, so the request has to name it in
    // credential_headers to have it treated like Authorization.
    EXPECT_THROW(send({.url = loopback.url("/away"),
                       .headers = {{"AccessKey", "k"}},
                       .credential_headers = {"AccessKey"}}),
                 TransportError);
    EXPECT_THROW(send({.url = loopback.url("/ftp")}), TransportError);
}

TEST_F(HttpClientTest, ARedirectChainPastTheLimitIsAnError) {
    server.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
    for (int i = 1; i <= 3; ++i) {
        // The chain runs /hop1, /hop2, /hop3, /end, which takes three redirects.
        const std::string next = i == 3 ? "/end" : "/hop" + std::to_string(i + 1);
        server.Get("/hop" + std::to_string(i),
                   [next](const httplib::Request&, httplib::Response& res) { res.set_redirect(next); });
    }
    server.Get("/end",
               [](const httplib::Request&, httplib::Response& res) { res.set_content("end", "text/plain"); });
    loopback.start();

    bool head_seen = false;
    try {
        // The assignment is also the callback's return value, so a head that did arrive would be
        // noted and the exchange would go on.
        send_streaming(
            {.url = loopback.url("/loop")}, [&](const ResponseHead&) { return head_seen = true; },
            [](std::string_view) {});
        ADD_FAILURE() << "a redirect loop was answered";
    } catch (const TransportError& error) {
        EXPECT_NE(std::string(error.what()).find("çok fazla yönlendirme"), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("/loop"), std::string::npos) << error.what();
    }
    EXPECT_FALSE(head_seen);

    // Three redirects: within a limit of three (only the final head is handed on), past a
    // limit of two; with none allowed the first redirect is the answer.
    Request request{.url = loopback.url("/hop1")};
    request.max_redirects = 3;
    std::vector<long> heads;
    std::string body;
    send_streaming(
        request,
        [&](const ResponseHead& head) {
            heads.push_back(head.status);
            return true;
        },
        [&](std::string_view chunk) { body += chunk; });
    EXPECT_EQ(heads, std::vector<long>{200});
    EXPECT_EQ(body, "end");
    request.max_redirects = 2;
    EXPECT_THROW(send(request), TransportError);
    request.max_redirects = 0;
    EXPECT_EQ(send(request).status, 302);
}

TEST_F(HttpClientTest, StreamsTheBodyAfterTheHead) {
    const std::string big(200000, 'x');
    server.Get("/big",
               [&big](const httplib::Request&, httplib::Response& res) { res.set_content(big, "text/xml"); });
    loopback.start();
    std::vector<std::string> order;
    std::size_t received = 0;
    const ResponseHead head = send_streaming(
        {.url = loopback.url("/big")},
        [&](const ResponseHead& h) {
            order.push_back("head " + std::to_string(h.status));
            return true;
        },
        [&](std::string_view chunk) {
            // Only the first chunk is noted, since the 200000 bytes may come in more than one
            // piece.
            if (received == 0) order.push_back("body");
            received += chunk.size();
        });
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(received, big.size());
    EXPECT_EQ(order, (std::vector<std::string>{"head 200", "body"}));
}

TEST_F(HttpClientTest, RefusesABodyBeyondItsLimitAfterTheHead) {
    server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(3 * 1024 * 1024, 'x'), "text/plain");
    });
    loopback.start();
    Request request{.url = loopback.url("/big")};
    request.max_body_bytes = 3 * 1024 * 1024;
    EXPECT_EQ(send(request).body.size(), 3u * 1024 * 1024);  // exactly the limit is read
    request.max_body_bytes = 2 * 1024 * 1024;
    bool head_seen = false;
    try {
        send_streaming(
            request, [&](const ResponseHead&) { return head_seen = true; }, [](std::string_view) {});
        ADD_FAILURE() << "no refusal";
    } catch (const TransportError& e) {
        // A limit of whole MiB is written in MiB, 2 * 1024 * 1024 as 2 MiB; the 1000 below is no
        // such multiple and is written in bytes.
        EXPECT_STREQ(e.what(), "Yanıt gövdesi 2 MiB sınırını aşıyor.");
    }
    // The head was handed on before the refusal, so a caller of send_streaming may have acted on
    // it already when the exception comes.
    EXPECT_TRUE(head_seen);
    EXPECT_EQ(body_limit_text(1000), "Yanıt gövdesi 1000 bayt sınırını aşıyor.");
}

TEST_F(HttpClientTest, HandsTheHeadOnBeforeABodyThatNeverComes) {
    std::atomic<bool> stop{false};
    server.Get("/stalled", [&stop](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/json", [&stop](size_t, httplib::DataSink& sink) {
            // No byte of the body is sent for about 1 s, well past the 300 ms time-out.
            for (int i = 0; i < 50 && !stop; ++i) std::this_thread::sleep_for(20ms);
            sink.done();
            return true;
        });
    });
    loopback.start();
    // Empty until the head callback runs, so it also shows a head that was not handed on.
    std::optional<long> head_status;
    try {
        send_streaming(
            {.url = loopback.url("/stalled"), .timeout = 300ms},
            [&](const ResponseHead& h) {
                head_status = h.status;
                return true;
            },
            [](std::string_view) {});
        FAIL() << "expected a time-out";
    } catch (const TransportError& error) {
        EXPECT_TRUE(error.timed_out());
    }
    EXPECT_EQ(head_status, 200);
    stop = true;
}

TEST_F(HttpClientTest, AStalledServerEndsTheExchange) {
    // A head that promises 2 GB, a few bytes, then nothing; and a server that never answers.
    server.Get("/lying", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(std::size_t{2} << 30, "application/xml",
                                 [this](size_t offset, size_t, httplib::DataSink& sink) {
                                     // The first call has offset 0 and sends 3 bytes; the next has
                                     // offset 3 and waits until stop is set.
                                     if (offset == 0) return sink.write("<a>", 3);
                                     while (!stop) std::this_thread::sleep_for(10ms);
                                     return false;
                                 });
    });
    server.Get("/silent", [this](const httplib::Request&, httplib::Response& res) {
        while (!stop) std::this_thread::sleep_for(10ms);
        res.set_content("late", "text/plain");
    });
    loopback.start();
    for (const std::string path : {"/lying", "/silent"}) {
        std::size_t received = 0;
        try {
            // The total time-out of 60 s is far off, so it is the 300 ms without data that has to
            // end the exchange.
            send_streaming(
                {.url = loopback.url(path), .timeout = 60s, .stall_timeout = 300ms},
                [](const ResponseHead&) { return true; },
                [&](std::string_view chunk) { received += chunk.size(); });
            ADD_FAILURE() << path << ": no stall reported";
        } catch (const TransportError& error) {
            EXPECT_TRUE(error.timed_out()) << path;
            EXPECT_STREQ(error.what(), ("Sunucu 300 milisaniye boyunca veri göndermedi; bağlantı kesildi (" +
                                        loopback.url(path) + ").")
                                           .c_str());
        }
        // Bytes that came before the stall were still handed on: three from /lying, none from
        // /silent.
        EXPECT_EQ(received, path == "/lying" ? 3u : 0u);
    }
    // Lets the waiting handlers return, so that the server's threads can end.
    stop = true;
}

TEST_F(HttpClientTest, ASlowButSteadyBodyIsNoStall) {
    server.Get("/steady", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/xml", [](size_t offset, httplib::DataSink& sink) {
            std::this_thread::sleep_for(100ms);
            sink.write("<p/>", 4);
            // Offsets run 0, 4, 8 up to 20, so the sixth write is the last and 6 * 4 = 24 bytes
            // arrive. The pauses of 100 ms stay far below the 1500 ms stall limit.
            if (offset >= 20) sink.done();
            return true;
        });
    });
    loopback.start();
    EXPECT_EQ(send({.url = loopback.url("/steady"), .stall_timeout = 1500ms}).body.size(), 24u);
}

TEST(HttpTexts, WebAddressesAreHttpAndHttpsOnly) {
    // Scheme and host may be in upper case, and a space inside the path is let through.
    for (const std::string_view url : {"https://cdn.example.com/a.jpg", "http://127.0.0.1:8080/x.png",
                                       "HTTPS://CDN.EXAMPLE.COM/A.JPG", "https://cdn/a b.jpg?w=1"}) {
        EXPECT_TRUE(is_web_url(url)) << url;
    }
    for (const std::string_view url :
         {"javascript:alert(1)", "JavaScript://cdn/%0Aalert(1)", "file:///etc/passwd",
          "data:image/png;base64,AA", "ftp://cdn/a.jpg", "//cdn/a.jpg", "/images/a.jpg", "a.jpg", "https://",
          "https:///a.jpg", "http:/a.jpg", "https://cdn/a.jpg\n", "", " https://cdn/a.jpg"}) {
        EXPECT_FALSE(is_web_url(url)) << url;
    }
}

TEST(HttpTexts, StatusErrorAndRedaction) {
    // The user name and password before the host are cut out, so the text can be shown without
    // them. 404 reads as a client error, 500 as a server error.
    EXPECT_EQ(status_error_text(404, "http://u:p@h/x"),
              "HTTP status client error (404 Not Found) for url (http://h/x)");
    EXPECT_EQ(status_error_text(500, "http://h/"),
              "HTTP status server error (500 Internal Server Error) for url (http://h/)");
    // A status without a known phrase gives an empty text and not an error.
    EXPECT_EQ(reason_phrase(299), "");
    // The slash is encoded too, as it would otherwise split the segment, and the last letter
    // becomes its two UTF-8 bytes C3 and A7.
    EXPECT_EQ(encode_path_segment("a b/ç"), "a%20b%2F%C3%A7");
}

TEST(HttpTexts, RetryAfterInSecondsOrAsAnHttpDate) {
    constexpr std::int64_t kNow = 1'445'412'480;  // Wed, 21 Oct 2015 07:28:00 GMT
    // A date gives its distance from kNow, 07:30:00 less 07:28:00 being 120 s, and a past one
    // gives 0. The oversized number is cut to 999999999, and an empty text, a negative number or a
    // plain word gives no value.
    const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
        {"5", 5},
        {" 120 ", 120},
        {"0", 0},
        {"Wed, 21 Oct 2015 07:30:00 GMT", 120},     // IMF-fixdate
        {"Wednesday, 21-Oct-15 07:29:00 GMT", 60},  // RFC 850
        {"Wed Oct 21 07:28:30 2015", 30},           // asctime
        {"Wed, 21 Oct 2015 07:00:00 GMT", 0},       // already past
        {"12345678901234", 999'999'999},
        {"", std::nullopt},
        {"-5", std::nullopt},
        {"bald", std::nullopt},
    };
    for (const auto& [value, seconds] : cases) EXPECT_EQ(retry_after_seconds(value, kNow), seconds) << value;
}

}  // namespace
}  // namespace velmora::http
