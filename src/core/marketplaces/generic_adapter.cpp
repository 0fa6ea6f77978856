/*
 * Supplies the constants that GenericAdapter hands to PlainAdapter: default paths, message
 * openings and a small built-in catalogue.
 */
#include "core/marketplaces/generic_adapter.hpp"

namespace velmora::marketplace {

namespace {

MarketplaceCatalog generic_catalog() {
    return {.categories = {{"generic-100", "Genel Kategori", "Genel Kategori", std::nullopt, true}},
            .brands = {{"generic-brand", "Genel Marka"}}};
}

}  // namespace

// The header's extern declaration gives this const object external linkage; without it the name
// would be local to this source. local_catalog receives the function itself, not a catalogue built
// here.
const PlainAdapterProfile kGenericProfile{
    .code = "generic",
    .category_path = {},
    .brand_path = {},
    .order_path = "/orders",
    .submit_path = "/products",
    .price_stock_path = "/products/price-stock",
    .invoice_link_path = "/orders/invoice-link",
    .product_text = "Generic gönderim payload'u hazırlandı: ",
    .price_stock_text = "Generic fiyat/stok payload'u hazırlandı: ",
    .invoice_link_text = "Generic fatura link payload'u hazırlandı: ",
    .local_id_prefix = "generic-local-",
    .local_catalog = generic_catalog,
    .updates_listings = true,
};

}  // namespace velmora::marketplace
