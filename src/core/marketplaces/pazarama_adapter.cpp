/*
 * Supplies the request paths, message texts and demo catalogue with which the shared plain adapter
 * serves this marketplace. There is no request logic here: `PlainAdapter` reads the profile
 * through a reference, so the object has to outlive the adapters built on it.
 */
#include "core/marketplaces/pazarama_adapter.hpp"

namespace velmora::marketplace {

namespace {

// Children name their parent by id, so `pz-100` must keep its id while two entries point to it; it
// is also the only entry whose last flag is false.
MarketplaceCatalog pazarama_demo_catalog() {
    return {.categories = {{"pz-100", "Moda", "Moda", std::nullopt, false},
                           {"pz-101", "Kadın Moda", "Moda > Kadın Moda", "pz-100", true},
                           {"pz-102", "Erkek Moda", "Moda > Erkek Moda", "pz-100", true},
                           {"pz-200", "Elektronik", "Elektronik", std::nullopt, true}},
            .brands = {{"pzb-1", "Nike"}, {"pzb-2", "Adidas"}, {"pzb-3", "Apple"}, {"pzb-4", "Samsung"}}};
}

}  // namespace

// `updates_listings` is not set and stays false, so `update_product` sends an update just as it
// sends a new product.
const PlainAdapterProfile kPazaramaProfile{
    .code = "pazarama",
    .category_path = "/category/getCategoryTree",
    .brand_path = "/brand/getBrands",
    .order_path = "/order/getOrders",
    .submit_path = "/product/create",
    .price_stock_path = "/product/updateStockPrice",
    .invoice_link_path = "/order/sendInvoiceLink",
    .product_text = "Pazarama gönderim payload'u hazırlandı: ",
    .price_stock_text = "Pazarama fiyat/stok payload'u hazırlandı: ",
    .invoice_link_text = "Pazarama fatura link payload'u hazırlandı: ",
    .local_id_prefix = "pz-local-",
    .local_catalog = pazarama_demo_catalog,
};

}  // namespace velmora::marketplace
