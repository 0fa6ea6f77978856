/*
 * Creates and edits single product variants that the seller enters by hand. Both commands follow
 * one path: the request's values are checked and normalised without the database, the parent
 * product or the variant is looked up, option names are settled, and the identities are tested for
 * duplicates before an immediate transaction writes. Creation only inserts, while an edit also
 * reads the old price and stock inside the transaction and hands them on with the new ones. Both
 * answer the row as read back after the commit, on the same connection.
 */
#include <fmt/format.h>

#include "commands/products/hand_price_stock_change.hpp"
#include "commands/products/products.hpp"
#include "core/database/row_queries.hpp"
#include "core/import/feed_values.hpp"
#include "core/products/product_rules.hpp"
#include "core/products/variant_hand_edits.hpp"
#include "core/products/variant_store.hpp"
#include "core/text_utils.hpp"
#include "platform/clock.hpp"

namespace velmora {

namespace {

// The checks variant creation and update share, in their order, and the values they
// store: trimmed identities and option values, normalised status and currency.
template <typename Request>
ManualVariantInput checked_variant(const Request& request) {
    if (request.sale_price < 0) throw Error("Satış fiyatı negatif olamaz.");
    // Optional numbers are tested only when present; an absent one passes here and is stored as
    // absent, apart from the tax rate, which gets a default below.
    if (request.purchase_price && *request.purchase_price < 0) throw Error("Alış fiyatı negatif olamaz.");
    if (request.tax_rate && *request.tax_rate < 0) throw Error("KDV oranı negatif olamaz.");
    if (request.stock_quantity < 0) throw Error("Stok negatif olamaz.");
    // The limit itself is still accepted; only a larger count is refused.
    if (request.stock_quantity > import::kMaxVariantStock) throw Error("Stok en fazla 1000000 olabilir.");
    if (request.weight && *request.weight < 0) throw Error("Ağırlık negatif olamaz.");
    if (request.desi && *request.desi < 0) throw Error("Desi negatif olamaz.");
    ManualVariantInput input;
    input.status = normalize_variant_status(request.status);
    input.currency = normalize_currency(request.currency);
    input.external_variant_code = non_empty_trimmed_text(request.external_variant_code);
    input.sku = non_empty_trimmed_text(request.sku);
    input.barcode = non_empty_trimmed_text(request.barcode);
    input.option_1_value = non_empty_trimmed_text(request.option_1_value);
    input.option_2_value = non_empty_trimmed_text(request.option_2_value);
    input.option_3_value = non_empty_trimmed_text(request.option_3_value);
    // One of the six values is enough. The trimmed values are tested rather than the request's, so
    // a field of blanks does not count as an identity. Option names do not count either, since a
    // name without a value tells no variant apart.
    if (variant_identity_missing(input.external_variant_code, input.sku, input.barcode, input.option_1_value,
                                 input.option_2_value, input.option_3_value)) {
        throw Error("Varyant için en az SKU, barkod, varyant kodu veya seçenek değeri girilmeli.");
    }
    input.product_id = request.product_id;
    input.purchase_price = request.purchase_price;
    input.sale_price = request.sale_price;
    // Only an absent rate becomes 20. A given 0 is a value and stays 0, so no variant written from
    // this input is left without a rate.
    input.tax_rate = request.tax_rate.value_or(20.0);
    input.stock_quantity = request.stock_quantity;
    input.weight = request.weight;
    input.desi = request.desi;
    input.image_url = image_address(request.image_url);
    return input;
}

// A variant's option names: those the request names, else the variant's own as stored,
// else the product's. A product without names (as imports leave it) never clears them.
template <typename Request>
void take_option_names(ManualVariantInput& input, const Request& request, const ProductOptionNames& stored,
                       const ProductOptionNames& product) {
    // Each of the three slots is settled on its own. With " Renk " asked the result is "Renk",
    // whatever is stored; with blanks asked and "Beden" stored it is "Beden"; with neither, the
    // product's name is taken as it is, which may be none.
    const auto pick = [](const std::optional<std::string>& asked, const std::optional<std::string>& own,
                         const std::optional<std::string>& common) {
        if (auto name = non_empty_trimmed_text(asked)) return name;
        if (own && !own->empty()) return own;
        return common;
    };
    input.option_1_name = pick(request.option_1_name, stored.option_1_name, product.option_1_name);
    input.option_2_name = pick(request.option_2_name, stored.option_2_name, product.option_2_name);
    input.option_3_name = pick(request.option_3_name, stored.option_3_name, product.option_3_name);
}

// Code, SKU and barcode are each unique among the variants of one product.
void check_identities(db::Connection& connection, const ManualVariantInput& input,
                      std::optional<std::int64_t> own_id) {
    // The order decides which duplicate is reported when several values clash. own_id is empty for
    // a new variant and the row's own id for an edit, because that row already holds values it may
    // keep.
    check_variant_identity(connection, "external_variant_code", "Varyant kodu", input.product_id,
                           input.external_variant_code, own_id);
    check_variant_identity(connection, "sku", "SKU", input.product_id, input.sku, own_id);
    check_variant_identity(connection, "barcode", "Barkod", input.product_id, input.barcode, own_id);
}

}  // namespace

ProductVariantRow create_product_variant(const AppState& state, const CreateProductVariantRequest& request) {
    const db::Pool pool = editable_catalog_pool(state);
    if (request.product_id < 1) throw Error("Geçerli bir ürün seçilmeli.");
    ManualVariantInput input = checked_variant(request);
    db::Connection connection = pool.acquire();
    // Looked up before the insert, so that an unknown product gives a text the seller understands
    // instead of a failure from the database.
    if (connection.query_int64(R"sql(SELECT COUNT(*) FROM products WHERE id = ?)sql", request.product_id) ==
        0) {
        throw Error("Ürün bulunamadı.");
    }
    // A new variant has no stored names, so the empty record makes the choice fall from the
    // request straight to the product.
    take_option_names(input, request, ProductOptionNames{},
                      load_product_option_names(connection, request.product_id));
    check_identities(connection, input, std::nullopt);

    const std::string now = clock::now_rfc3339();
    // Immediate mode takes the write lock at the start instead of at the first write.
    db::Transaction tx(connection, db::TransactionMode::Immediate);
    const std::int64_t variant_id = insert_manual_product_variant(connection, input, now);
    tx.commit();
    return load_product_variant(connection, variant_id);
}

ProductVariantRow update_product_variant(const AppState& state, const UpdateProductVariantRequest& request) {
    const db::Pool pool = editable_catalog_pool(state);
    if (request.id < 1 || request.product_id < 1) throw Error("Geçerli bir varyant seçilmeli.");
    ManualVariantInput input = checked_variant(request);
    db::Connection connection = pool.acquire();
    // Id and product must match together: a real variant sent with another product's id is
    // answered as not found. The reads below that use the variant's id alone rely on this check.
    if (connection.query_int64(
            R"sql(SELECT COUNT(*) FROM product_variants WHERE id = ? AND product_id = ?)sql", request.id,
            request.product_id) == 0) {
        throw Error("Varyant bulunamadı.");
    }
    // Read before the update, which writes all three names: a name the request leaves out would
    // otherwise be lost.
    const auto stored = db::query_one_row<ProductOptionNames>(
        connection,
        R"sql(SELECT option_1_name, option_2_name, option_3_name FROM product_variants WHERE id = ?)sql",
        request.id);
    take_option_names(input, request, stored, load_product_option_names(connection, request.product_id));
    check_identities(connection, input, request.id);

    const std::string now = clock::now_rfc3339();
    {
        db::Transaction tx(connection, db::TransactionMode::Immediate);
        // Price, stock and currency as they stand before the edit. They must be read ahead of the
        // UPDATE, for afterwards the old values are gone and the change could no longer be told.
        PriceStockSide before;
        {
            db::Statement stmt = connection.prepare(
                R"sql(SELECT sale_price, stock_quantity, currency FROM product_variants WHERE id = ?)sql");
            stmt.bind_all(request.id);
            if (stmt.step()) {
                // A null price leaves the field as PriceStockSide sets it up, so a missing price
                // is not turned into the 0 that reading a null column as a double gives.
                if (!stmt.is_null(0)) before.sale_price = stmt.column_double(0);
                before.stock_quantity = stmt.column_int64(1);
                before.currency = stmt.column_text(2);
            }
        }
        // What the seller changes here, later imports keep or report.
        products::record_variant_hand_edits(connection, request.id, input, now);
        // The hand edits are recorded above while the row still holds its old values. The sale
        // price is bound twice, as values 11 and 12, for sale_price and calculated_price. Stock is
        // the 15th value, which ?15 names outright, and the plain marks after it count on from 16
        // for weight to 21 for product_id; a column added before it shifts that number. A stock
        // entered by hand is a known one, hence stock_unknown = 0.
        connection.execute(
            R"sql(
                UPDATE product_variants SET external_variant_code = ?, sku = ?, barcode = ?, option_1_name =
                ?, option_1_value = ?, option_2_name = ?, option_2_value = ?, option_3_name = ?,
                option_3_value = ?, purchase_price = ?, sale_price = ?, calculated_price = ?, currency = ?,
                tax_rate = ?, stock_unknown = 0, stock_quantity = ?15,
                weight = ?, desi = ?, status = ?, updated_at = ? WHERE id = ? AND product_id = ?
            )sql",
            input.external_variant_code, input.sku, input.barcode, input.option_1_name, input.option_1_value,
            input.option_2_name, input.option_2_value, input.option_3_name, input.option_3_value,
            input.purchase_price, input.sale_price, input.sale_price, input.currency, input.tax_rate,
            input.stock_quantity, input.weight, input.desi, input.status, now, request.id,
            request.product_id);
        // A rate the seller gave replaces the feed's text that was no rate.
        connection.execute(
            R"sql(UPDATE product_variants SET tax_rate_unread = NULL WHERE id = ? AND tax_rate IS NOT NULL)sql",
            request.id);
        save_variant_image(connection, request.product_id, request.id, input.image_url, now);
        // A listed variant's new price or stock reaches its marketplaces as a feed's would.
        record_hand_price_stock_change(connection, request.product_id, request.id, before,
                                       {input.sale_price, input.stock_quantity, input.currency}, now);
        // The variant, its image, the hand edit record and the price and stock change are
        // committed together, so a failure in one of these steps leaves none of them behind.
        tx.commit();
    }
    return load_product_variant(connection, request.id);
}

}  // namespace velmora
