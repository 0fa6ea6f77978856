/*
 * Compares a product form's values with the stored product and updates the product's rows in
 * `product_hand_edits` field by field. The stored values are read first, then the fields already
 * marked, and only then is each changed field deleted, updated or inserted. The field table, the
 * SELECT's columns and the form's values are matched by position alone. Once the product row held
 * the new values, no difference would be left to find.
 */
#include "core/products/product_hand_edits.hpp"

#include <map>

namespace velmora::products {

// The pointer leads into the constant table, so the caller never frees it; an unknown column gives
// null.
const ProductHandEditField* product_hand_edit_field(std::string_view column) {
    for (const ProductHandEditField& field : kProductHandEditFields) {
        if (field.column == column) return &field;
    }
    return nullptr;
}

void record_product_hand_edits(db::Connection& connection, std::int64_t product_id,
                               const ProductFormValues& values, const std::string& now) {
    std::optional<std::string> was[std::size(kProductHandEditFields)];
    {
        // An import leaves a product's option names empty while its variants carry them:
        // the name the form showed is the variants'.
        db::Statement stored = connection.prepare(R"sql(
            SELECT name, description, brand, category_path,
            COALESCE(option_1_name, (SELECT MIN(option_1_name) FROM product_variants WHERE product_id = p.id)),
            COALESCE(option_2_name, (SELECT MIN(option_2_name) FROM product_variants WHERE product_id = p.id)),
            COALESCE(option_3_name, (SELECT MIN(option_3_name) FROM product_variants WHERE product_id = p.id))
            FROM products p WHERE id = ? AND xml_source_id IS NOT NULL
        )sql");
        stored.bind_all(product_id);
        // No row means a missing product or one without an XML source.
        if (!stored.step()) return;
        for (std::size_t i = 0; i < std::size(was); ++i)
            was[i] = stored.column_optional_text(static_cast<int>(i));
    }
    const std::optional<std::string> now_values[] = {
        values.name,          values.description,   values.brand,        values.category_path,
        values.option_1_name, values.option_2_name, values.option_3_name};
    // Checks the count only: a swapped order would still compile and record values under the wrong
    // field.
    static_assert(std::size(now_values) == std::size(kProductHandEditFields));
    std::map<std::string, bool, std::less<>> marked;
    {
        db::Statement stmt =
            connection.prepare(R"sql(SELECT field FROM product_hand_edits WHERE product_id = ?)sql");
        stmt.bind_all(product_id);
        while (stmt.step()) marked.emplace(stmt.column_text(0), true);
    }
    for (std::size_t i = 0; i < std::size(kProductHandEditFields); ++i) {
        const std::string_view column = kProductHandEditFields[i].column;
        // Two absent values are equal, so a field left blank is skipped.
        if (was[i] == now_values[i]) continue;
        const bool edited_before = marked.contains(column);
        if (!now_values[i]) {
            // Cleared: the feed's value again from the next import on.
            connection.execute(R"sql(DELETE FROM product_hand_edits WHERE product_id = ? AND field = ?)sql",
                               product_id, column);
        } else if (edited_before) {
            // `feed_value` stays as first noted: with brand A stored, saving B inserts A, and
            // saving C later changes only `edited_at`.
            connection.execute(
                R"sql(UPDATE product_hand_edits SET edited_at = ? WHERE product_id = ? AND field = ?)sql",
                now, product_id, column);
        } else {
            // The stored value is what the last import wrote: the feed's own.
            connection.execute(R"sql(
                INSERT INTO product_hand_edits (product_id, field, feed_value, edited_at) VALUES (?, ?, ?, ?)
            )sql",
                               product_id, column, was[i], now);
        }
    }
}

}  // namespace velmora::products
