/*
 * Checks stored Trendyol catalogue settings and returns silently when they allow a refresh.
 */
#include "core/catalog/brand_import.hpp"

#include <nlohmann/json.hpp>

#include "platform/error.hpp"
#include "platform/text.hpp"

namespace velmora::catalog {

void require_trendyol_catalog_settings(const std::optional<std::string>& settings) {
    const char* missing = "Trendyol katalog ayarları bulunamadı.";
    if (!settings) throw Error(missing);
    // Parsing with exceptions off marks bad JSON as discarded, so it gets the same message as
    // absent settings.
    const nlohmann::json value = nlohmann::json::parse(*settings, nullptr, false);
    if (value.is_discarded()) throw Error(missing);
    // Types are tested before get_ref, which throws on a mismatch. "Live" fails, as does a
    // base_url of spaces.
    const auto is_live = [&] {
        if (!value.is_object()) return false;
        const auto mode = value.find("catalog_mode");
        const auto base = value.find("base_url");
        return mode != value.end() && mode->is_string() && mode->get_ref<const std::string&>() == "live" &&
               base != value.end() && base->is_string() &&
               !text::trim(base->get_ref<const std::string&>()).empty();
    };
    if (!is_live())
        throw Error("Trendyol kategori/marka güncellemesi için canlı katalog modu ve base URL gerekli.");
}

}  // namespace velmora::catalog
