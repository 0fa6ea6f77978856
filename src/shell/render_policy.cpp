/*
 * Decides whether WebKit renders with hardware acceleration and writes the outcome to the given
 * settings. apply_render_policy reads the stored setting from the application-data directory, lets
 * the environment variable override it and maps the result to ALWAYS or NEVER. A missing directory
 * or unreadable settings leave the setting absent, which counts as off.
 */
#include "shell/render_policy.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "core/central_api.hpp"
#include "lib/startup.hpp"
#include "records/record.hpp"
#include "shell/shell_trace.hpp"

namespace velmora::shell {

namespace {

struct RenderSettingsFile {
    std::optional<bool> hardware_acceleration;
};
VELMORA_RECORD(RenderSettingsFile, hardware_acceleration)

}  // namespace

// Only exactly "1" or "0" overrides the setting: "0" with a stored true gives off, while "yes" is
// ignored and the stored true stays on.
bool hardware_acceleration_wanted(const char* variable, std::optional<bool> setting) {
    if (variable != nullptr) {
        const std::string_view value(variable);
        if (value == "1") return true;
        if (value == "0") return false;
    }
    return setting.value_or(false);
}

// GCC 12 takes the engaged flag of an optional<bool> read into a value-initialised record
// for possibly uninitialised once the reader is inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
std::optional<bool> read_hardware_acceleration_setting(const std::filesystem::path& app_data_dir) {
    try {
        return read_app_settings<RenderSettingsFile>(app_data_dir).hardware_acceleration;
    } catch (const std::exception&) {
        // A failed read is treated like a setting that was never stored, so it cannot stop the
        // window from being set up.
        return std::nullopt;
    }
}
#pragma GCC diagnostic pop

void apply_render_policy(WebKitSettings* settings) {
    std::optional<bool> setting;
    try {
        setting = read_hardware_acceleration_setting(resolve_app_data_dir());
    } catch (const std::exception&) {
        // No data folder: setup says so in its dialog.
    }
    const std::string variable_name(kHardwareAccelerationVariable);
    const bool on = hardware_acceleration_wanted(std::getenv(variable_name.c_str()), setting);
    webkit_settings_set_hardware_acceleration_policy(
        settings,
        on ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    trace_line(on ? "render hardware-acceleration on" : "render hardware-acceleration off");
}

}  // namespace velmora::shell
