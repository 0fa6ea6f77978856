#include "lib/command_table.hpp"

#include <array>

#include "lib/entries/entries.hpp"

namespace velmora {

namespace {

// name, entry (lib/entries/<area>_entries.cpp), how it runs
constexpr std::array kTable = {
    // application core
    CommandRoute{"health_check", entries::health_check},
    CommandRoute{"restart_app", entries::restart_app, CommandMode::Synchronous},
    CommandRoute{"check_central_app_version", entries::check_central_app_version},
    // storage and profiles
    CommandRoute{"database_status", entries::database_status},
    CommandRoute{"list_profiles", entries::list_profiles},
    CommandRoute{"create_profile", entries::create_profile},
    CommandRoute{"activate_profile", entries::activate_profile},
    CommandRoute{"delete_profile", entries::delete_profile},
    CommandRoute{"update_profile_theme", entries::update_profile_theme},
};

}  // namespace

std::span<const CommandRoute> command_table() { return kTable; }

}  // namespace velmora
