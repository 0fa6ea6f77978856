#pragma once
// Whether the web view composites with the GPU. The interface is forms and lists and
// needs none; software OpenGL stacks (virtual machines, remote desktops, PCs without a
// GPU driver) crash WebKit's compositor threads, so it is off unless the seller asks.

#include <webkit2/webkit2.h>

#include <filesystem>
#include <optional>
#include <string_view>

namespace velmora::shell {

//! The environment variable that turns hardware acceleration on ("1") or off ("0"); it
//! wins over the settings file.
inline constexpr std::string_view kHardwareAccelerationVariable = "VELMORA_HARDWARE_ACCELERATION";
//! The key of the settings file (`settings.json`) that turns it on (true) or off.
inline constexpr std::string_view kHardwareAccelerationSetting = "hardware_acceleration";

//! The rule: the variable's "1" or "0" first, then the setting, else off. Any other
//! value of the variable is ignored.
bool hardware_acceleration_wanted(const char* variable, std::optional<bool> setting);

//! The setting from the settings file of `app_data_dir`; none when the file, the key or
//! the folder is missing or unreadable (start-up reports an unreadable file itself).
std::optional<bool> read_hardware_acceleration_setting(const std::filesystem::path& app_data_dir);

//! Applies the rule to the view's settings (policy "never" when off) and names the
//! choice in the trace.
void apply_render_policy(WebKitSettings* settings);

}  // namespace velmora::shell
