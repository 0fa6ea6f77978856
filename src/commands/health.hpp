#pragma once
// `health_check`: tells a caller that the native side answers.

#include <string>

#include "records/record.hpp"

namespace velmora {

//! The answer of `health_check`.
struct HealthStatus {
    std::string app;
    std::string status;
};
VELMORA_RECORD(HealthStatus, app, status)

//! Always {app: "velmora-desktop", status: "ok"}; never fails and needs no state.
HealthStatus health_check();

}  // namespace velmora
