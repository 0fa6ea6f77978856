// `update_xml_source_missing_policy`: validates and saves a source's import policies.

#include <cmath>

#include "commands/xml_import/xml_import.hpp"
#include "core/import/feed_values.hpp"
#include "core/xml_sources/source_rows.hpp"
#include "platform/clock.hpp"
#include "platform/text.hpp"

namespace velmora {

XmlSourceRow update_xml_source_missing_policy(AppState& state,
                                              const UpdateXmlSourceMissingPolicyRequest& request) {
    ensure_catalog_editable(state);
    if (request.xml_source_id < 1) throw Error("Geçerli bir XML kaynağı seçilmeli.");
    const std::string_view missing_policy = text::trim(request.missing_product_policy);
    if (missing_policy != "report_only" && missing_policy != "passive_stock_zero_after_grace") {
        throw Error("Eksik ürün politikası geçersiz.");
    }
    if (request.missing_grace_days < 0 || request.missing_grace_days > 30) {
        throw Error("Bekleme süresi 0 ile 30 gün arasında olmalı.");
    }
    const double threshold = request.missing_drop_threshold_percent;
    if (!(threshold >= 10.0 && threshold <= 95.0))
        throw Error("Ani düşüş eşiği %10 ile %95 arasında olmalı.");
    const std::string_view price_policy = text::trim(request.price_stock_update_policy);
    if (price_policy != "auto_price_stock" && price_policy != "stock_only" && price_policy != "report_only") {
        throw Error("Fiyat/stok güncelleme politikası geçersiz.");
    }
    if (request.price_stock_check_interval_minutes < 15 ||
        request.price_stock_check_interval_minutes > 10080) {
        throw Error("Fiyat/stok kontrol aralığı 15 dakika ile 7 gün arasında olmalı.");
    }
    if (request.in_stock_quantity &&
        (*request.in_stock_quantity < 0 || *request.in_stock_quantity > import::kMaxVariantStock)) {
        throw Error("\"Stokta\" yazan ürünlerin stoğu 0 ile 1000000 arasında olmalı.");
    }

    const std::string now = clock::now_rfc3339();
    const db::Pool pool = state.active_pool();
    pool.execute(
        R"sql(
            UPDATE xml_sources SET missing_product_policy = ?, missing_grace_days = ?,
            missing_drop_threshold_percent = ?, missing_send_stock_zero = ?, missing_auto_passive = ?,
            price_stock_update_policy = ?, price_stock_check_enabled = ?, price_stock_check_interval_minutes =
            ?, in_stock_quantity = COALESCE(?, in_stock_quantity),
            prices_exclude_vat = COALESCE(?, prices_exclude_vat), updated_at = ? WHERE id = ?
        )sql",
        missing_policy, request.missing_grace_days, threshold, request.missing_send_stock_zero,
        request.missing_auto_passive, price_policy, request.price_stock_check_enabled,
        request.price_stock_check_interval_minutes, request.in_stock_quantity, request.prices_exclude_vat,
        now, request.xml_source_id);
    return get_xml_source_item(pool, request.xml_source_id);
}

}  // namespace velmora
