#pragma once
// A loopback fake of the Bunny Storage API's upload: PUT /{storageZone}/{path} with the
// header AccessKey and the file as the body, answered 201 {"HttpCode":201,"Message":
// "File uploaded."} or with the status and body a test sets.

#include <mutex>
#include <string>
#include <vector>

#include "fakes/loopback_server.hpp"

namespace velmora::testing {

class FakeBunnyStorage {
public:
    struct Upload {
        std::string path;
        std::string access_key;
        std::string content_type;
        std::string body;
    };

    FakeBunnyStorage() {
        server_.server().Put(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            uploads_.push_back({req.path, req.get_header_value("AccessKey"),
                                req.get_header_value("Content-Type"), req.body});
            res.status = status_;
            res.set_content(body_, "application/json");
        });
        server_.start();
    }

    //! The answer of every later upload.
    void answer(int status, std::string body) {
        std::lock_guard lock(mutex_);
        status_ = status;
        body_ = std::move(body);
    }

    std::vector<Upload> uploads() {
        std::lock_guard lock(mutex_);
        return uploads_;
    }
    std::string base() const { return server_.base(); }

private:
    LoopbackServer server_;
    std::mutex mutex_;
    int status_ = 201;
    std::string body_ = R"({"HttpCode":201,"Message":"File uploaded."})";
    std::vector<Upload> uploads_;
};

}  // namespace velmora::testing
