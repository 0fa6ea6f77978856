#pragma once
// The client of the maker's central service: the application-version check.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "records/json_reader.hpp"
#include "records/record.hpp"

namespace velmora {

//! A release record as the central service sends it; passed on unchanged.
struct CentralAppVersion {
    std::int64_t id = 0;
    std::string version;
    std::string platform;
    std::optional<std::string> download_url;
    std::optional<std::string> sha256;
    std::optional<std::string> notes;
    std::int64_t is_required = 0;
    std::int64_t is_active = 0;
    std::optional<std::string> released_at;
    std::string created_at;
};
VELMORA_RECORD(CentralAppVersion, id, version, platform, download_url, sha256, notes, is_required, is_active,
               released_at, created_at)

//! The reply envelope of the central service.
struct ApiEnvelope {
    bool ok = false;
    std::optional<std::string> error;
    std::optional<CentralAppVersion> version;
};
VELMORA_RECORD(ApiEnvelope, ok, error, version)

//! The answer of `check_central_app_version`.
struct AppVersionCheck {
    std::string current_version;
    std::optional<CentralAppVersion> latest;
};
VELMORA_RECORD(AppVersionCheck, current_version, latest)

//! The program's own version, built in.
inline constexpr std::string_view kAppVersion = "0.1.0";

//! The central service used when no base URL is set.
inline constexpr std::string_view kDefaultCentralBaseUrl = "https://central.velmora.com";

//! The platform text sent to the central service: the platform of this build.
#if defined(_WIN32)
inline constexpr std::string_view kCentralPlatform = "windows";
#else
inline constexpr std::string_view kCentralPlatform = "linux";
#endif

//! Total time limit of one call to the central service.
inline constexpr std::chrono::milliseconds kCentralTimeout{20'000};

//! Name of the application-wide settings file in the application-data directory.
inline constexpr std::string_view kAppSettingsFile = "settings.json";

//! The most a settings file may hold; a larger one is damaged.
inline constexpr std::size_t kAppSettingsFileLimit = 1024 * 1024;

//! The text of the settings file in `app_data_dir`; none when there is no file, or when it
//! holds more than kAppSettingsFileLimit bytes (it is then set aside as
//! "settings.json.okunamadi"). Throws `velmora::Error` with the file system's text when it
//! cannot be read.
std::optional<std::string> read_app_settings_text(const std::filesystem::path& app_data_dir);

//! Throws the settings file's reading error with `reason`.
[[noreturn]] void fail_app_settings(const std::filesystem::path& app_data_dir, const std::string& reason);

//! The settings file read as the record `R` (keys it does not know are ignored); `R{}`
//! when there is no file. Each area reads its own keys of the one file.
template <Record R>
R read_app_settings(const std::filesystem::path& app_data_dir) {
    auto text = read_app_settings_text(app_data_dir);
    if (!text) return R{};
    try {
        return read_record_from_text<R>(*text);
    } catch (const JsonReadError& e) {
        fail_app_settings(app_data_dir, e.what());
    }
}

//! Reads the central base URL setting (`central_base_url`) from the settings file in
//! `app_data_dir`. A missing file or key, or JSON null, means not set. Throws
//! `velmora::Error` with the file system's or the JSON reader's text when the file
//! cannot be read.
std::optional<std::string> read_central_base_url_setting(const std::filesystem::path& app_data_dir);

//! The base URL to use: trimmed, trailing '/' removed; the default when absent or empty.
std::string normalize_central_base_url(const std::optional<std::string>& value);

//! The base URL (normalised again) followed by `path`; throws `velmora::Error` "Merkez
//! API adresi http veya https ile başlamalı." unless it begins with "https://" or "http://".
std::string central_api_url(std::string_view base_url, std::string_view path);

//! None when the envelope reports success, else the error text to answer.
std::optional<std::string> central_response_error(const ApiEnvelope& envelope);

//! Asks the central service for the current release of `platform` at the (not yet
//! normalised) base URL setting; one request, no retry. Throws `velmora::Error` with the
//! answer text on every failure.
AppVersionCheck check_central_app_version(const std::optional<std::string>& base_url_setting,
                                          std::string_view platform = kCentralPlatform,
                                          std::chrono::milliseconds timeout = kCentralTimeout);

//! The JSON object {current_version, latest}.
std::string serialize_app_version_check(const AppVersionCheck& check);

}  // namespace velmora
