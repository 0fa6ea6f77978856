/*
 * Lets a product through to publishing only when its newest stored readiness check says `ready`,
 * and otherwise throws with that check's stored reasons.
 */
#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "core/readiness/readiness.hpp"
#include "platform/error.hpp"

namespace velmora::readiness {

// Absent or empty lists give the general sentence at the end; text that is not a JSON list is
// returned as stored.
std::string missing_fields_text(const std::optional<std::string>& missing_fields) {
    nlohmann::json list;
    try {
        list = nlohmann::json::parse(missing_fields.value_or("[]"));
    } catch (const nlohmann::json::exception&) {
        return missing_fields.value_or("");
    }
    if (!list.is_array()) return missing_fields.value_or("");
    std::string text;
    for (const nlohmann::json& entry : list) {
        if (!entry.is_string()) continue;
        std::string sentence = entry.get<std::string>();
        if (sentence.empty()) continue;
        // Closes each reason so that the joined text reads as sentences: ["Marka yok", "Görsel
        // yok!"] becomes "Marka yok. Görsel yok!".
        if (sentence.back() != '.' && sentence.back() != '!' && sentence.back() != '?') sentence += '.';
        if (!text.empty()) text += ' ';
        text += sentence;
    }
    return text.empty() ? std::string("Hazırlık kontrolü geçmedi.") : text;
}

void ensure_product_ready(db::Connection& active, std::int64_t product_id, std::int64_t marketplace_id,
                          ReasonForm form) {
    // Only the newest check counts, so an older `ready` does not help after a later `blocked`.
    // Equal times are settled by the greater id.
    db::Statement stmt = active.prepare(
        R"sql(
            SELECT status, missing_fields FROM product_marketplace_readiness WHERE product_id = ?
            AND marketplace_id = ? ORDER BY checked_at DESC, id DESC LIMIT 1
        )sql");
    stmt.bind_all(product_id, marketplace_id);
    // A product never checked for this marketplace is refused too, with its own message.
    if (!stmt.step()) throw Error("Önce ürün hazırlık kontrolü çalıştırılmalı.");
    if (stmt.column_text(0) == kReady) return;
    const std::optional<std::string> missing = stmt.column_optional_text(1);
    throw Error(fmt::format("Ürün gönderime hazır değil: {}", form == ReasonForm::sentences
                                                                  ? missing_fields_text(missing)
                                                                  : missing.value_or("[]")));
}

}  // namespace velmora::readiness
