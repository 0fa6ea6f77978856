/*
 * Every request of the five registered methods goes through one dispatcher, which records it,
 * looks up its handler by method and decoded path, and turns the handler's FakeAnswer into the
 * HTTP response. The server's threads write the record while the test reads it and scripts routes,
 * so one mutex guards the routes, the fallback and the record. start() must be called before
 * requests are served; routes may be added before or after it.
 */
#pragma once
// A loopback marketplace seller API for tests: it records every request (method, raw
// target, path, query, headers, body) and answers from a script of routes, each a
// method and an exact path with a handler. Unscripted requests get 404.

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fakes/loopback_server.hpp"

namespace velmora::testing {

//! One request as the fake received it.
struct RecordedRequest {
    std::string method;
    std::string target;  // path and query exactly as sent
    std::string path;    // decoded path
    std::multimap<std::string, std::string> query;
    std::multimap<std::string, std::string, httplib::detail::ci> headers;
    std::string body;

    // Finds the name in any casing. A missing header and an empty one both give an empty string.
    std::string header(const std::string& name) const {
        const auto found = headers.find(name);
        return found == headers.end() ? std::string() : found->second;
    }
    // Unlike header(), the name must match in case; a missing parameter gives an empty string.
    std::string param(const std::string& name) const {
        const auto found = query.find(name);
        return found == query.end() ? std::string() : found->second;
    }
};

//! A scripted answer.
struct FakeAnswer {
    explicit FakeAnswer(std::string body_ = {}, int status_ = 200,
                        std::string content_type_ = "application/json")
        : status(status_), body(std::move(body_)), content_type(std::move(content_type_)) {}

    int status;
    std::string body;
    std::string content_type;
    //! Waited before the head is sent.
    std::chrono::milliseconds delay_before_head{0};
    //! When set, the body is streamed in two halves with this pause between them.
    std::chrono::milliseconds pause_in_body{0};
    // Extra response headers, set in addition to the content type.
    std::vector<std::pair<std::string, std::string>> headers;
};

using FakeHandler = std::function<FakeAnswer(const RecordedRequest&)>;

class FakeMarketplace {
public:
    FakeMarketplace() {
        const auto dispatch = [this](const httplib::Request& req, httplib::Response& res) {
            serve(req, res);
        };
        // The pattern matches every path, so the server's own routing never turns a request away
        // and serve() can record unscripted ones too.
        server_.server().Get(".*", dispatch);
        server_.server().Post(".*", dispatch);
        server_.server().Put(".*", dispatch);
        server_.server().Patch(".*", dispatch);
        server_.server().Delete(".*", dispatch);
    }

    //! Answers `method` requests to the exact decoded `path`.
    void on(const std::string& method, const std::string& path, FakeHandler handler) {
        std::lock_guard lock(mutex_);
        // The key is the method, a space and the path, such as "GET /orders". Scripting the same
        // pair again replaces the earlier handler.
        routes_[method + " " + path] = std::move(handler);
    }
    void on(const std::string& method, const std::string& path, FakeAnswer answer) {
        // The lambda keeps its own copy and gives the same answer each time the route is asked.
        on(method, path, [answer](const RecordedRequest&) { return answer; });
    }

    //! Answers every request that no route takes.
    void otherwise(FakeHandler handler) {
        std::lock_guard lock(mutex_);
        fallback_ = std::move(handler);
    }

    void start() { server_.start(); }
    std::string base() const { return server_.base(); }

    std::vector<RecordedRequest> requests() const {
        // Returns a copy made under the lock, so the test can walk it while further requests
        // arrive.
        std::lock_guard lock(mutex_);
        return requests_;
    }
    RecordedRequest last() const {
        std::lock_guard lock(mutex_);
        // Before the first request this gives a record with empty fields.
        return requests_.empty() ? RecordedRequest{} : requests_.back();
    }
    std::size_t count() const {
        std::lock_guard lock(mutex_);
        return requests_.size();
    }

private:
    void serve(const httplib::Request& req, httplib::Response& res) {
        RecordedRequest recorded{req.method, req.target, req.path, {}, {}, req.body};
        for (const auto& [key, value] : req.params) recorded.query.emplace(key, value);
        for (const auto& [key, value] : req.headers) recorded.headers.emplace(key, value);
        FakeHandler handler;
        {
            // The lock covers only the recording and the lookup. The handler is copied out and run
            // after the lock is released, so it may take its time, or call on() or requests() on
            // this fake, without blocking other requests or deadlocking.
            std::lock_guard lock(mutex_);
            // Recorded before any answer is chosen, so requests that end in 404 or a long delay
            // are already visible to the test.
            requests_.push_back(recorded);
            const auto found = routes_.find(req.method + " " + req.path);
            // An exact route wins over the fallback; with neither, the handler stays empty and the
            // 404 below answers.
            if (found != routes_.end())
                handler = found->second;
            else if (fallback_)
                handler = fallback_;
        }
        if (!handler) {
            res.status = 404;
            res.set_content("{\"message\":\"not scripted\"}", "application/json");
            return;
        }
        const FakeAnswer answer = handler(recorded);
        // Sleeps on the thread serving this request, before anything is written to the response.
        if (answer.delay_before_head.count() > 0) std::this_thread::sleep_for(answer.delay_before_head);
        res.status = answer.status;
        for (const auto& [name, value] : answer.headers) res.set_header(name, value);
        if (answer.pause_in_body.count() > 0) {
            // Copied for the lambda, because the server calls the provider after serve() has
            // returned and the local answer is gone.
            const std::string body = answer.body;
            const auto pause = answer.pause_in_body;
            res.set_content_provider(body.size(), answer.content_type,
                                     [body, pause](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         // The provider is called again until the whole length is
                                         // written. For an 11-byte body the first call, at offset
                                         // 0, writes 5 bytes; the next, at offset 5, waits and
                                         // writes the other 6.
                                         const std::size_t half = body.size() / 2;
                                         if (offset == 0) {
                                             sink.write(body.data(), half);
                                         } else {
                                             std::this_thread::sleep_for(pause);
                                             sink.write(body.data() + offset, body.size() - offset);
                                         }
                                         return true;
                                     });
            return;
        }
        res.set_content(answer.body, answer.content_type);
    }

    LoopbackServer server_;
    // Mutable so that the const readers can lock it.
    mutable std::mutex mutex_;
    std::map<std::string, FakeHandler> routes_;
    FakeHandler fallback_;
    std::vector<RecordedRequest> requests_;
};

}  // namespace velmora::testing
