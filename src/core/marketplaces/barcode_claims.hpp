#pragma once
// One barcode, one listing: within a catalogue a barcode belongs, for publication on a
// marketplace, to one product's active variant. A product that lists it there holds it;
// where none does, the oldest product that carries it. Barcodes compare as a seller reads
// them (variant_code_match_key). Every marketplace keeps this rule.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/database/connection.hpp"

namespace velmora::marketplace {

//! The product a barcode belongs to instead of the asking one.
struct BarcodeClaimant {
    std::int64_t product_id = 0;
    std::string product_name;
};

//! The other product that holds `barcode` on the marketplace (listing codes read from
//! `active`, variants from `catalog`); none when the asking product holds it or no other
//! product's active variant carries it. Products read from a marketplace for watching
//! only claim nothing.
std::optional<BarcodeClaimant> other_barcode_claimant(db::Connection& active, db::Connection& catalog,
                                                      std::int64_t marketplace_id, std::int64_t product_id,
                                                      std::string_view barcode);

//! "Barkod {barcode} \"{name}\" ürününde de var; …": what readiness and a refused send say.
std::string barcode_claim_text(std::string_view barcode, const BarcodeClaimant& claimant);

}  // namespace velmora::marketplace
