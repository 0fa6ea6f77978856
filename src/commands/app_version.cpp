/*
 * Runs the central release check with the base URL setting stored beside the application database.
 */
#include "commands/app_version.hpp"

namespace velmora {

AppVersionCheck check_app_version(const AppState& state) {
    const std::optional<std::string> base_url =
        read_central_base_url_setting(state.app_db_path().parent_path());
    return check_central_app_version(base_url);
}

}  // namespace velmora
