#pragma once
// Gathers what a marketplace needs to create the listing of one product: the product
// with its mapped category and approved brand, its active variants, the attributes its
// mappings derive, up to 8 images and the account's product defaults. Reads only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/app_state.hpp"
#include "core/marketplaces/marketplace_records.hpp"

namespace velmora::marketplace {

//! The publish payload of a product for a marketplace. Throws the row-not-found text
//! when the product, its active category mapping or its approved brand mapping is
//! missing; "SKU eksik.", "Barkod eksik." or "Satış fiyatı geçersiz." for the first
//! incomplete variant; the defaults text for unreadable account settings.
//! Reads the catalogue of `link`'s profile and the account defaults from that profile's
//! own database, so a profile activated meanwhile changes nothing.
MarketplaceProductPayload build_marketplace_product_payload(const AppState& state,
                                                            const ActiveCatalogLink& link,
                                                            std::int64_t product_id,
                                                            std::int64_t marketplace_id);

//! The same on the profile active now.
MarketplaceProductPayload build_marketplace_product_payload(const AppState& state, std::int64_t product_id,
                                                            std::int64_t marketplace_id);
//! The same in the profile of `link`, whatever profile is active meanwhile.
MarketplaceProductPayload build_marketplace_product_payload(const AppState& state,
                                                            const ActiveCatalogLink& link,
                                                            std::int64_t product_id,
                                                            std::int64_t marketplace_id);

//! The trimmed text, else throws "{label} eksik.".
std::string require_text(const std::optional<std::string>& value, std::string_view label);

//! Throws "Para birimi "{}" tanınmıyor; TRY, USD veya EUR olmalı." unless `currency` is
//! a known code: a price in any other is never sent.
void require_known_currency(std::string_view currency);

}  // namespace velmora::marketplace
