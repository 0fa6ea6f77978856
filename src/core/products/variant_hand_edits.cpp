/*
 * Compares a variant's stored values with those of the form and keeps one mark per field that the
 * seller changed. A mark holds the value the feed knows the field by, taken from the stored row
 * when the mark is first made, so the comparison has to run before the variant is updated. The
 * loop over kHandEditFields then adds a mark, refreshes its time, or deletes it when a code or
 * option value returns to the feed's own. The feed_value_text functions give numbers one written
 * form for these marks.
 */
#include "core/products/variant_hand_edits.hpp"

#include <fmt/format.h>

#include <map>

#include "core/database/row_queries.hpp"

namespace velmora::products {

namespace {

// The stored side of the comparison. The data_hash is not compared; its presence tells that an
// import wrote the variant.
struct StoredVariantValues {
    std::optional<std::string> external_variant_code;
    std::optional<std::string> sku;
    std::optional<std::string> barcode;
    std::optional<std::string> option_1_value;
    std::optional<std::string> option_2_value;
    std::optional<std::string> option_3_value;
    std::optional<double> purchase_price;
    std::optional<double> sale_price;
    std::string currency;
    std::optional<double> tax_rate;
    std::int64_t stock_quantity = 0;
    std::optional<double> weight;
    std::optional<double> desi;
    std::optional<std::string> data_hash;
};
VELMORA_RECORD(StoredVariantValues, external_variant_code, sku, barcode, option_1_value, option_2_value,
               option_3_value, purchase_price, sale_price, currency, tax_rate, stock_quantity, weight, desi,
               data_hash)

std::optional<std::string> number_text(const std::optional<double>& value) {
    // An absent number stays absent, so it is not recorded as a zero.
    if (!value) return std::nullopt;
    return feed_value_text(*value);
}

// A field's stored and new value, and the stored value's text.
struct Compared {
    bool changed = false;
    std::optional<std::string> stored_text;
    std::optional<std::string> new_text;
};

// Picks the pair of values by column name. The last return takes whatever no branch has matched,
// so a column added to kHandEditFields needs its own branch here or it would be compared as desi.
Compared compare(std::string_view column, const StoredVariantValues& stored,
                 const ManualVariantInput& input) {
    // Compares the optionals themselves: two absent values are equal, while an absent value and an
    // empty string count as a change.
    const auto texts = [](const std::optional<std::string>& was, const std::optional<std::string>& now) {
        return Compared{was != now, was, now};
    };
    // Leaves new_text empty, because only identity fields are checked against the feed's value,
    // and those are all texts.
    const auto numbers = [](const std::optional<double>& was, const std::optional<double>& now) {
        return Compared{was != now, number_text(was), std::nullopt};
    };
    if (column == "external_variant_code")
        return texts(stored.external_variant_code, input.external_variant_code);
    if (column == "sku") return texts(stored.sku, input.sku);
    if (column == "barcode") return texts(stored.barcode, input.barcode);
    if (column == "option_1_value") return texts(stored.option_1_value, input.option_1_value);
    if (column == "option_2_value") return texts(stored.option_2_value, input.option_2_value);
    if (column == "option_3_value") return texts(stored.option_3_value, input.option_3_value);
    if (column == "purchase_price") return numbers(stored.purchase_price, input.purchase_price);
    if (column == "sale_price") return numbers(stored.sale_price, input.sale_price);
    if (column == "currency") return {stored.currency != input.currency, stored.currency, std::nullopt};
    // A rate the database holds no value for is the default rate both writers store.
    if (column == "tax_rate") return numbers(stored.tax_rate.value_or(20.0), input.tax_rate);
    if (column == "stock_quantity")
        return {stored.stock_quantity != input.stock_quantity, feed_value_text(stored.stock_quantity),
                std::nullopt};
    if (column == "weight") return numbers(stored.weight, input.weight);
    return numbers(stored.desi, input.desi);
}

}  // namespace

std::string feed_value_text(double value) { return fmt::format("{}", value); }
std::string feed_value_text(std::int64_t value) { return fmt::format("{}", value); }

// The pointer leads into the constant table, so it stays valid for the whole run and must not be
// freed. An unknown column gives nullptr.
const HandEditField* hand_edit_field(std::string_view column) {
    for (const HandEditField& field : kHandEditFields) {
        if (field.column == column) return &field;
    }
    return nullptr;
}

void record_variant_hand_edits(db::Connection& connection, std::int64_t variant_id,
                               const ManualVariantInput& input, const std::string& now) {
    const auto stored = db::query_first_row<StoredVariantValues>(connection, R"sql(
        SELECT external_variant_code, sku, barcode, option_1_value, option_2_value, option_3_value,
        purchase_price, sale_price, currency, tax_rate, stock_quantity, weight, desi, data_hash
        FROM product_variants WHERE id = ?
    )sql",
                                                                 variant_id);
    if (!stored) return;
    // The fields set by hand before, with the values the feed knows them by.
    std::map<std::string, std::optional<std::string>, std::less<>> marked;
    {
        // The marks are read in full, and the statement closed, before the loop below changes the
        // same table.
        db::Statement stmt = connection.prepare(
            R"sql(SELECT field, feed_value FROM product_variant_hand_edits WHERE variant_id = ?)sql");
        stmt.bind_all(variant_id);
        while (stmt.step()) marked.emplace(stmt.column_text(0), stmt.column_optional_text(1));
    }
    // Only a variant an import wrote has a value its feed knows it by.
    const bool imported = stored->data_hash.has_value();
    for (const HandEditField& field : kHandEditFields) {
        const Compared compared = compare(field.column, *stored, input);
        // A field saved with its old value gets no mark, and an existing mark keeps its time.
        if (!compared.changed) continue;
        const auto mark = marked.find(field.column);
        if (mark != marked.end()) {
            // With a feed value of A1 and a hand-set B2, entering A1 again deletes the mark. A
            // mark without a feed value never matches here and stays, as does a mark on a field
            // that is no identity.
            if (field.identity && mark->second && mark->second == compared.new_text) {
                connection.execute(
                    R"sql(DELETE FROM product_variant_hand_edits WHERE variant_id = ? AND field = ?)sql",
                    variant_id, field.column);
            } else {
                // Only the time moves. After A1, B2 and then C3 the feed value is still A1; taking
                // the stored B2 instead would lose the value the feed uses.
                connection.execute(
                    R"sql(UPDATE product_variant_hand_edits SET edited_at = ? WHERE variant_id = ? AND field = ?)sql",
                    now, variant_id, field.column);
            }
            continue;
        }
        // What the last import wrote is the feed's own value: an identity is found by it, any
        // other field kept while the feed still gives it.
        const std::optional<std::string> feed_value = imported ? compared.stored_text : std::nullopt;
        connection.execute(R"sql(
            INSERT INTO product_variant_hand_edits (variant_id, field, feed_value, edited_at) VALUES (?, ?, ?, ?)
        )sql",
                           variant_id, field.column, feed_value, now);
    }
}

}  // namespace velmora::products
