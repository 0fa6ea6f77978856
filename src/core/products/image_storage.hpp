#pragma once
// The image-storage service (Bunny Storage): the profile's settings row `bunny_storage`
// in `app_settings` (the access key itself lives in the credential store) and the upload
// of one product image, answered with its public URL under the pull zone.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/connection.hpp"
#include "records/record.hpp"
#include "records/requests/product_pool_requests.hpp"

namespace velmora {

//! The settings as stored in the row's `value`, without the access key.
struct BunnySettingsValue {
    std::string storage_zone;
    std::optional<std::string> storage_region;
    std::string pull_zone_url;
};
VELMORA_RECORD(BunnySettingsValue, storage_zone, storage_region, pull_zone_url)

//! One `app_settings` row as read.
struct AppSettingRow {
    std::optional<std::string> value;
    std::optional<std::string> secret_reference;
};
VELMORA_RECORD(AppSettingRow, value, secret_reference)

//! The answer of `get_bunny_settings` and `save_bunny_settings`.
struct BunnySettingsReply {
    std::string storage_zone;
    std::optional<std::string> storage_region;
    std::string pull_zone_url;
    bool has_access_key = false;
};
VELMORA_RECORD(BunnySettingsReply, storage_zone, storage_region, pull_zone_url, has_access_key)

//! The answer of an upload.
struct ImageUrlResult {
    std::string image_url;
};
VELMORA_RECORD(ImageUrlResult, image_url)

inline constexpr std::string_view kBunnySettingsKey = "bunny_storage";
//! The kind of a profile's access-key entry ("bunny-storage-access-key:<profile code>:1").
inline constexpr std::string_view kBunnyAccessKeyEntryKind = "bunny-storage-access-key";
//! The one entry every profile shared before the key was kept per profile.
inline constexpr std::string_view kLegacyBunnyAccessKeyEntry = "bunny-storage-access-key";

//! The credential-store entry of the profile's access key: each profile keeps its own, and
//! it goes with the profile.
std::string bunny_access_key_entry(std::string_view profile_code);

//! The `app_settings` row of `key`, or none.
std::optional<AppSettingRow> read_app_setting(db::Connection& connection, std::string_view key);

//! The stored settings with `has_access_key`; none when there is no row or its value is
//! null. Throws "Bunny ayar JSON gecersiz: {}" for a value of another shape.
std::optional<BunnySettingsReply> load_bunny_settings(db::Connection& connection);

//! Validates and stores the settings of the profile `profile_code` (a non-blank key goes to
//! the profile's entry of the credential store, a blank one keeps the stored key, moving a
//! key kept in the clear or under the shared legacy entry into the profile's entry) and
//! answers them as read back.
BunnySettingsReply save_bunny_settings(const db::Pool& pool, std::string_view profile_code,
                                       const SaveBunnySettingsRequest& request);

//! Where uploads go: the storage API's base URL (scheme and host, a region prefixing the
//! host), a developer setting that defaults to Bunny's own.
struct BunnyEndpoint {
    std::string base_url = "https://storage.bunnycdn.com";
    std::chrono::milliseconds timeout{120'000};
    std::size_t max_bytes = 20u * 1024u * 1024u;
};

//! Reads one environment variable: none when unset or not valid UTF-8.
using EnvironmentReader = std::function<std::optional<std::string>(const char* name)>;
std::optional<std::string> read_process_environment(const char* name);

//! The settings of one upload: all stored (with the profile's key), else all from the
//! environment. A key still under the legacy entry is moved into the profile's entry (and
//! the row's reference with it) the first time it is read. Throws with the user's text.
struct BunnyUploadSettings {
    std::string storage_zone;
    std::optional<std::string> storage_region;
    std::string pull_zone_url;
    std::string access_key;
};
BunnyUploadSettings resolve_bunny_upload_settings(const db::Pool& pool, std::string_view profile_code,
                                                  const EnvironmentReader& environment);

//! The PUT address of `object_path`: the endpoint's host, prefixed by the region, the
//! zone as one path segment, then the object path. Throws for a region outside
//! [a-z0-9-]+ or a blank zone.
std::string bunny_upload_url(const BunnyEndpoint& endpoint, const BunnyUploadSettings& settings,
                             std::string_view object_path);

//! "products/<milliseconds>-<stem>-<unique>.<extension>" of an upload.
std::string bunny_object_path(std::string_view file_name, const std::optional<std::string>& content_type,
                              std::int64_t epoch_milliseconds, std::string_view unique);

//! Uploads the image and answers its public URL.
ImageUrlResult upload_product_image(const db::Pool& pool, std::string_view profile_code,
                                    const UploadProductImageRequest& request, const BunnyEndpoint& endpoint,
                                    const EnvironmentReader& environment);

}  // namespace velmora
