#pragma once
// Body of `check_central_app_version`.

#include "core/app_state.hpp"
#include "core/central_api.hpp"

namespace velmora {

//! `check_central_app_version`: reads the central base URL setting from the
//! application-data directory (the folder of `app.db`) and asks the central service for
//! the current release of this build's platform. Throws velmora::Error with the answer text.
AppVersionCheck check_app_version(const AppState& state);

}  // namespace velmora
