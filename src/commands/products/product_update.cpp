/*
 * Overwrites a product's editable fields in one write transaction and carries renamed options over
 * to its variants. The order matters: the old option names are read before the product row is
 * overwritten, the hand edits are recorded next to the same values that are stored, and the
 * variant renames then compare the request with the old names. Nothing is kept unless the final
 * commit is reached.
 */
#include <fmt/format.h>

#include "commands/products/products.hpp"
#include "core/products/product_hand_edits.hpp"
#include "core/products/product_rules.hpp"
#include "core/products/variant_store.hpp"
#include "core/text_bounds.hpp"
#include "core/text_utils.hpp"
#include "platform/clock.hpp"

namespace velmora {

void update_product(const AppState& state, const UpdateProductRequest& request) {
    const db::Pool pool = editable_catalog_pool(state);
    if (request.id <= 0) throw Error("Geçerli bir ürün seçilmeli.");
    const auto name = non_empty_trimmed_text(request.name);
    if (!name) throw Error(fmt::format("{} bos olamaz.", "Ürün adı"));
    require_product_text_bounds(*name, request.brand, request.category_path, request.description);
    // Normalized before the transaction opens, along with the other text checks, so refused text
    // does not start a write.
    const std::string status = normalize_variant_status(request.status);
    const std::string now = clock::now_rfc3339();
    const auto brand = non_empty_trimmed_text(request.brand);
    const auto category = non_empty_trimmed_text(request.category_path);

    db::Transaction tx = pool.begin_write();
    db::Connection& c = tx.connection();
    // An UPDATE with an unknown id would match no row and still succeed, so the missing product is
    // reported here, before brands or categories are created for it.
    if (c.query_int64(R"sql(SELECT COUNT(*) FROM products WHERE id = ?)sql", request.id) == 0) {
        throw Error("Ürün bulunamadı.");
    }
    // Must precede the UPDATE below; read after it, the names would equal the requested ones and
    // no rename would ever reach the variants.
    const ProductOptionNames before = load_product_option_names(c, request.id);
    std::optional<std::int64_t> brand_id;
    if (brand) brand_id = find_or_create_local_brand(c, *brand, now);
    std::optional<std::int64_t> category_id;
    if (category) category_id = find_or_create_local_category(c, *category, now);
    check_marketplace_periods(request.warranty_period_months, request.shipping_time_days);
    // Trimmed once, so the recorded hand edit and the stored column get the same text.
    const auto description = non_empty_trimmed_text(request.description);
    // What the seller sets here, later imports keep.
    products::record_product_hand_edits(
        c, request.id,
        {*name, description, brand, category, non_empty_trimmed_text(request.option_1_name),
         non_empty_trimmed_text(request.option_2_name), non_empty_trimmed_text(request.option_3_name)},
        now);
    // Replaces the full set of columns: an optional field that is absent or blank in the request
    // clears the stored value, so callers must send the fields they want to keep.
    c.execute(
        R"sql(
            UPDATE products SET external_product_code = ?, group_code = ?, name = ?, description = ?, brand =
            ?, category_path = ?, option_1_name = ?, option_2_name = ?, option_3_name = ?,
            warranty_period_months = ?, shipping_time_days = ?, cargo_company = ?, cargo_payment_type = ?,
            product_condition = ?, origin_country = ?, gtin = ?, local_brand_id = ?, local_category_id = ?,
            status = ?, updated_at = ? WHERE id = ?
        )sql",
        non_empty_trimmed_text(request.external_product_code), non_empty_trimmed_text(request.group_code),
        *name, description, brand, category, non_empty_trimmed_text(request.option_1_name),
        non_empty_trimmed_text(request.option_2_name), non_empty_trimmed_text(request.option_3_name),
        request.warranty_period_months, request.shipping_time_days,
        non_empty_trimmed_text(request.cargo_company), non_empty_trimmed_text(request.cargo_payment_type),
        non_empty_trimmed_text(request.product_condition), non_empty_trimmed_text(request.origin_country),
        non_empty_trimmed_text(request.gtin), brand_id, category_id, status, now, request.id);
    // Renaming an option renames it on every variant of the product. A name left empty or
    // as it was changes no variant: imports leave the product's names empty while the
    // variants carry theirs.
    const auto rename = [&](std::string_view sql, const std::optional<std::string>& asked,
                            const std::optional<std::string>& old_name) {
        const auto name = non_empty_trimmed_text(asked);
        // Compares the trimmed name with the old one: from "Renk", a request of " Renk " does
        // nothing, while "Ton" goes on to the variants.
        if (!name || name == old_name) return;
        // The name is bound twice, as the new value and as the exclusion. IS NOT also matches
        // NULL, so a variant without a name receives it, while one that already has it keeps its
        // updated_at.
        c.execute(sql, *name, now, request.id, *name);
    };
    // Each option position is renamed separately, so changing the first leaves the second and
    // third names alone.
    rename(R"sql(
        UPDATE product_variants SET option_1_name = ?, updated_at = ? WHERE product_id = ?
        AND option_1_name IS NOT ?
    )sql",
           request.option_1_name, before.option_1_name);
    rename(R"sql(
        UPDATE product_variants SET option_2_name = ?, updated_at = ? WHERE product_id = ?
        AND option_2_name IS NOT ?
    )sql",
           request.option_2_name, before.option_2_name);
    rename(R"sql(
        UPDATE product_variants SET option_3_name = ?, updated_at = ? WHERE product_id = ?
        AND option_3_name IS NOT ?
    )sql",
           request.option_3_name, before.option_3_name);
    // Publishes the product row, the hand edits and the variant renames together.
    tx.commit();
}

}  // namespace velmora
