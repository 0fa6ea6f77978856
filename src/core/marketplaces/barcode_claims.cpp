#include "core/marketplaces/barcode_claims.hpp"

#include <fmt/format.h>

#include <vector>

#include "core/database/row_queries.hpp"
#include "core/marketplaces/published_product_keys.hpp"
#include "platform/text.hpp"
#include "records/record.hpp"

namespace velmora::marketplace {

namespace {

struct CarrierRow {
    std::int64_t product_id = 0;
    std::string product_name;
};
VELMORA_RECORD(CarrierRow, product_id, product_name)

// Whether the product's listing on the marketplace carries the barcode (key).
bool listed_with(db::Connection& active, std::int64_t marketplace_id, std::int64_t product_id,
                 const std::string& key) {
    return active.query_int64(R"sql(
        SELECT EXISTS (SELECT 1 FROM marketplace_listing_codes WHERE marketplace_id = ? AND product_id = ?
        AND ltrim(lower(trim(barcode)), '0') = ?)
    )sql",
                              marketplace_id, product_id, key) != 0;
}

}  // namespace

std::optional<BarcodeClaimant> other_barcode_claimant(db::Connection& active, db::Connection& catalog,
                                                      std::int64_t marketplace_id, std::int64_t product_id,
                                                      std::string_view barcode) {
    const auto key = variant_code_match_key(std::string(barcode));
    if (!key) return std::nullopt;
    const std::vector<CarrierRow> others = db::query_rows<CarrierRow>(catalog, R"sql(
        SELECT DISTINCT p.id AS product_id, p.name AS product_name FROM product_variants v
        JOIN products p ON p.id = v.product_id LEFT JOIN xml_sources s ON s.id = p.xml_source_id
        WHERE ltrim(lower(trim(v.barcode)), '0') = ? AND v.product_id <> ? AND v.status = 'active'
        AND COALESCE(s.source_type, '') <> 'marketplace' ORDER BY p.id
    )sql",
                                                                      *key, product_id);
    if (others.empty()) return std::nullopt;
    // The oldest of the products listed with it; where none is, the oldest of all.
    const bool self_listed = listed_with(active, marketplace_id, product_id, *key);
    const CarrierRow* holder = nullptr;
    for (const CarrierRow& other : others) {
        if (holder && holder->product_id < other.product_id) break;
        if (listed_with(active, marketplace_id, other.product_id, *key)) holder = &other;
    }
    if (holder && (!self_listed || holder->product_id < product_id))
        return BarcodeClaimant{holder->product_id, holder->product_name};
    if (holder || self_listed) return std::nullopt;
    if (others.front().product_id < product_id)
        return BarcodeClaimant{others.front().product_id, others.front().product_name};
    return std::nullopt;
}

std::string barcode_claim_text(std::string_view barcode, const BarcodeClaimant& claimant) {
    return fmt::format(
        "Barkod {} \"{}\" ürününde de var; bir barkod pazaryerinde yalnız bir ürünle yayınlanır.",
        text::trim(barcode), claimant.product_name);
}

}  // namespace velmora::marketplace
