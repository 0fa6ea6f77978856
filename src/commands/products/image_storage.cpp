/*
 * Passes the image-storage commands on to the core functions, adding what those cannot know: the
 * active profile's pool and code, and the endpoint address from the application settings file. An
 * upload resolves the endpoint first and then hands over everything in one call.
 */
#include "commands/products/products.hpp"
#include "core/central_api.hpp"
#include "core/text_utils.hpp"

namespace velmora {

namespace {

// The developer setting of the storage API's address in the application settings file
// (tests point it at a loopback fake); Bunny's own when unset.
struct BunnyEndpointSettings {
    std::optional<std::string> bunny_storage_base_url;
};
VELMORA_RECORD(BunnyEndpointSettings, bunny_storage_base_url)

BunnyEndpoint bunny_endpoint(const AppState& state) {
    BunnyEndpoint endpoint;
    const auto setting = non_empty_trimmed_text(
        read_app_settings<BunnyEndpointSettings>(state.app_db_path().parent_path()).bunny_storage_base_url);
    // A blank setting counts as unset and keeps the default address of BunnyEndpoint.
    if (setting) {
        if (!setting->starts_with("https://") && !setting->starts_with("http://")) {
            throw Error("Bunny depolama adresi http veya https ile başlamalı.");
        }
        endpoint.base_url = *setting;
    }
    return endpoint;
}

}  // namespace

std::optional<BunnySettingsReply> get_bunny_settings(const AppState& state) {
    db::Connection connection = state.active_pool().acquire();
    return load_bunny_settings(connection);
}

BunnySettingsReply save_bunny_settings(const AppState& state, const SaveBunnySettingsRequest& request) {
    // One reading supplies both pool and profile code, so a profile switch cannot pair one
    // profile's database with another's code.
    const ActiveCatalogLink active = state.active_catalog_link();
    return velmora::save_bunny_settings(active.pool, active.profile_code, request);
}

ImageUrlResult upload_product_image_to_bunny(const AppState& state,
                                             const UploadProductImageRequest& request) {
    const ActiveCatalogLink active = state.active_catalog_link();
    // bunny_endpoint runs while the arguments are built, so a bad address throws before the upload
    // begins.
    return upload_product_image(active.pool, active.profile_code, request, bunny_endpoint(state),
                                read_process_environment);
}

}  // namespace velmora
