#pragma once
// An event sink that keeps every event it is given, for tests that read a command's
// progress.

#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/event_sink.hpp"

namespace velmora::testing {

class RecordingEventSink final : public EventSink {
public:
    void emit(std::string_view event, std::string payload_json) override {
        std::lock_guard lock(mutex_);
        events_.emplace_back(std::string(event), nlohmann::json::parse(payload_json));
    }
    //! The payloads of `event`, in the order sent.
    std::vector<nlohmann::json> payloads(std::string_view event) const {
        std::lock_guard lock(mutex_);
        std::vector<nlohmann::json> out;
        for (const auto& [name, payload] : events_)
            if (name == event) out.push_back(payload);
        return out;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        events_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, nlohmann::json>> events_;
};

}  // namespace velmora::testing
