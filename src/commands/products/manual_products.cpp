/*
 * Creates a hand-typed product together with its variants and image rows. The request is trimmed
 * and checked first, then one write transaction finds or creates the manual origin, brand and
 * category, inserts the product, and uses its new id for the variants and images. Variants come
 * either from the request's list or, failing that, from its product-level price fields. A throw at
 * any step before the commit leaves the whole product uncommitted.
 */
#include <fmt/format.h>

#include <algorithm>
#include <chrono>

#include "commands/products/products.hpp"
#include "core/import/feed_values.hpp"
#include "core/products/manual_origin.hpp"
#include "core/products/product_rules.hpp"
#include "core/products/variant_store.hpp"
#include "core/text_bounds.hpp"
#include "core/text_utils.hpp"
#include "platform/clock.hpp"

namespace velmora {

namespace {

// An absent value passes, and so does zero: only a value such as -1 throws the given text.
void check_not_negative(const auto& value, const char* text) {
    if (value && *value < 0) throw Error(text);
}

// "MAN-" and the milliseconds since the Unix epoch: the code of a product typed in
// without one.
std::string generated_group_code() {
    // Counted in whole milliseconds, so a clock at 1.5 seconds past the epoch gives "MAN-1500".
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(clock::now().time_since_epoch());
    return fmt::format("MAN-{}", ms.count());
}

// The option names trimmed once and shared by the product row and its variants, so both hold the
// same spelling.
struct ProductTexts {
    std::optional<std::string> option_1_name;
    std::optional<std::string> option_2_name;
    std::optional<std::string> option_3_name;
};

// Builds the variant from its own list entry; only the option names come from the product. Unlike
// single_variant, it does not fill a missing variant code from another field.
ManualVariantInput listed_variant(const CreateManualProductVariantRequest& item, std::int64_t product_id,
                                  const ProductTexts& names) {
    ManualVariantInput input;
    input.product_id = product_id;
    input.external_variant_code = non_empty_trimmed_text(item.external_variant_code);
    input.sku = non_empty_trimmed_text(item.sku);
    input.barcode = non_empty_trimmed_text(item.barcode);
    input.option_1_name = names.option_1_name;
    input.option_1_value = non_empty_trimmed_text(item.option_1_value);
    input.option_2_name = names.option_2_name;
    input.option_2_value = non_empty_trimmed_text(item.option_2_value);
    input.option_3_name = names.option_3_name;
    input.option_3_value = non_empty_trimmed_text(item.option_3_value);
    input.purchase_price = item.purchase_price;
    input.sale_price = item.sale_price;
    // Each listed variant carries its own currency; the product's is not inherited.
    input.currency = normalize_currency(item.currency);
    // Only an absent rate becomes 20; an explicit 0 stays 0.
    input.tax_rate = item.tax_rate.value_or(20.0);
    input.stock_quantity = item.stock_quantity;
    input.weight = item.weight;
    input.desi = item.desi;
    input.status = normalize_variant_status(item.status);
    input.image_url = image_address(item.image_url);
    return input;
}

// Builds the one variant of a request without a variant list. The caller must have checked that
// sale_price is set, since it is dereferenced here, and must pass a currency that is already
// normalized.
ManualVariantInput single_variant(const CreateManualProductRequest& request, std::int64_t product_id,
                                  const ProductTexts& names, const std::optional<std::string>& product_code,
                                  const std::string& currency) {
    ManualVariantInput input;
    input.product_id = product_id;
    input.sku = non_empty_trimmed_text(request.sku);
    // The product code wins over the SKU: "P1" with SKU "S1" gives "P1", while no product code
    // gives "S1". With neither, the code stays absent.
    input.external_variant_code = product_code ? product_code : input.sku;
    input.barcode = non_empty_trimmed_text(request.barcode);
    input.option_1_name = names.option_1_name;
    input.option_1_value = non_empty_trimmed_text(request.option_1_value);
    input.option_2_name = names.option_2_name;
    input.option_2_value = non_empty_trimmed_text(request.option_2_value);
    input.option_3_name = names.option_3_name;
    input.option_3_value = non_empty_trimmed_text(request.option_3_value);
    input.purchase_price = request.purchase_price;
    input.sale_price = *request.sale_price;
    input.currency = currency;
    input.tax_rate = request.tax_rate.value_or(20.0);
    // A price without a stock figure is accepted and stored as zero stock.
    input.stock_quantity = request.stock_quantity.value_or(0);
    input.weight = request.weight;
    input.desi = request.desi;
    input.status = "active";
    input.image_url = image_address(request.image_url);
    return input;
}

// The product-level image addresses in order: the trimmed list without blanks, with
// `image_url` in front unless the list already holds it.
std::vector<std::string> product_image_urls(const CreateManualProductRequest& request) {
    std::vector<std::string> urls;
    if (request.image_urls) {
        for (const auto& url : *request.image_urls) {
            // image_address throws on an address that is not a web one, so a single bad entry
            // stops the creation instead of being skipped.
            if (auto trimmed = image_address(url)) urls.push_back(std::move(*trimmed));
        }
    }
    if (auto first = image_address(request.image_url)) {
        // For a list of a, b: an image_url of c gives c, a, b, while an image_url of b leaves a, b
        // as it is, so b does not move to the front. Repeats within the list itself are kept.
        if (std::find(urls.begin(), urls.end(), *first) == urls.end()) urls.insert(urls.begin(), *first);
    }
    return urls;
}

}  // namespace

std::int64_t create_manual_product_record(const AppState& state, const CreateManualProductRequest& request) {
    // Taken once and used for the whole creation, so a later profile switch does not redirect the
    // writes.
    const db::Pool pool = editable_catalog_pool(state);
    const auto name = non_empty_trimmed_text(request.name);
    if (!name) throw Error(fmt::format("{} bos olamaz.", "Ürün adı"));
    require_product_text_bounds(*name, request.brand, request.category_path, request.description);
    check_not_negative(request.sale_price, "Satış fiyatı negatif olamaz.");
    check_not_negative(request.purchase_price, "Alış fiyatı negatif olamaz.");
    check_not_negative(request.tax_rate, "KDV oranı negatif olamaz.");
    check_not_negative(request.stock_quantity, "Stok negatif olamaz.");
    // The upper limit is checked for the product-level stock here; listed variants go through
    // validate_manual_variants.
    if (request.stock_quantity && *request.stock_quantity > import::kMaxVariantStock)
        throw Error("Stok en fazla 1000000 olabilir.");
    check_not_negative(request.weight, "Ağırlık negatif olamaz.");
    check_not_negative(request.desi, "Desi negatif olamaz.");
    validate_manual_variants(request);
    const std::string currency = normalize_currency(request.currency);
    // One timestamp for every row, so the product, its variants and its images share the same
    // creation time.
    const std::string now = clock::now_rfc3339();

    // The text, number and variant checks stand above this line so that a request they refuse
    // never opens a write transaction.
    db::Transaction tx = pool.begin_write();
    db::Connection& c = tx.connection();
    // Fills the supplier and source columns of the product row, which a typed-in product has no
    // import to supply.
    const ManualOrigin origin = find_or_create_manual_origin(c, now);

    const auto brand = non_empty_trimmed_text(request.brand);
    const auto category = non_empty_trimmed_text(request.category_path);
    const auto product_code = non_empty_trimmed_text(request.external_product_code);
    const ProductTexts names{non_empty_trimmed_text(request.option_1_name),
                             non_empty_trimmed_text(request.option_2_name),
                             non_empty_trimmed_text(request.option_3_name)};
    // Absent and blank both become an empty string here, which the next line reads as a request
    // for a generated code.
    std::string group_code = non_empty_trimmed_text(request.group_code).value_or(std::string());
    if (group_code.empty()) group_code = generated_group_code();

    std::optional<std::int64_t> brand_id;
    if (brand) brand_id = find_or_create_local_brand(c, *brand, now);
    std::optional<std::int64_t> category_id;
    if (category) category_id = find_or_create_local_category(c, *category, now);
    // This check runs inside the transaction, after a brand or category may have been added; its
    // throw skips the commit, so those additions are not committed either.
    check_marketplace_periods(request.warranty_period_months, request.shipping_time_days);
    c.execute(
        R"sql(
            INSERT INTO products (supplier_id, xml_source_id, external_product_code, group_code, name,
            description, brand, category_path, option_1_name, option_2_name, option_3_name,
            warranty_period_months, shipping_time_days, cargo_company, cargo_payment_type, product_condition,
            origin_country, gtin, local_brand_id, local_category_id, status, last_seen_at, created_at,
            updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'active', ?, ?, ?)
        )sql",
        origin.supplier_id, origin.source_id, product_code, group_code, *name,
        non_empty_trimmed_text(request.description), brand, category, names.option_1_name,
        names.option_2_name, names.option_3_name, request.warranty_period_months, request.shipping_time_days,
        non_empty_trimmed_text(request.cargo_company), non_empty_trimmed_text(request.cargo_payment_type),
        non_empty_trimmed_text(request.product_condition), non_empty_trimmed_text(request.origin_country),
        non_empty_trimmed_text(request.gtin), brand_id, category_id, now, now, now);
    // Kept before the variant and image inserts, which change the connection's last row id.
    const std::int64_t product_id = c.last_insert_rowid();

    // A non-empty list takes precedence, and the product-level price, stock and SKU then reach no
    // variant. Without a list, a sale price yields one variant; without either, the product is
    // stored with no variant at all.
    if (request.variants && !request.variants->empty()) {
        for (const auto& item : *request.variants) {
            insert_manual_product_variant(c, listed_variant(item, product_id, names), now);
        }
    } else if (request.sale_price) {
        insert_manual_product_variant(c, single_variant(request, product_id, names, product_code, currency),
                                      now);
    }

    const std::vector<std::string> urls = product_image_urls(request);
    // The position becomes sort_order, starting at 0, and variant_id stays NULL, so the first
    // address is the one get_primary_product_image returns.
    for (std::size_t i = 0; i < urls.size(); ++i) {
        c.execute(
            R"sql(
                INSERT INTO product_images (product_id, variant_id, image_url, sort_order, status, created_at)
                VALUES (?, NULL, ?, ?, 'remote', ?)
            )sql",
            product_id, urls[i], static_cast<std::int64_t>(i), now);
    }
    tx.commit();
    return product_id;
}

}  // namespace velmora
