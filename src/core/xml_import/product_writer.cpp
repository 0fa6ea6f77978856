#include <algorithm>
#include <array>
#include <iterator>
#include <span>

#include "core/xml_import/item_writers.hpp"
#include "core/xml_import/row_columns.hpp"

// The product writer of an import: a product found by its keys and updated where it
// changed, or inserted.

namespace velmora::xml_import {

namespace {

// The columns an import update of a product writes, in the order the update sets them.
constexpr auto kProductUpdateColumns = with_seen_columns(std::array<std::string_view, 16>{
    "name", "description", "brand", "category_path", "local_brand_id", "local_category_id", "option_1_name",
    "option_2_name", "option_3_name", "warranty_period_months", "shipping_time_days", "cargo_company",
    "cargo_payment_type", "product_condition", "origin_country", "gtin"});

// The place of `column` among kProductUpdateColumns, or none.
std::optional<std::size_t> product_update_column(std::string_view column) {
    return column_place(kProductUpdateColumns, column);
}

// The product's hand-set fields stay as the seller set them, whatever the feed gives;
// a kept brand or category keeps its catalogue entry too.
void keep_product_hand_edits(db::Connection& connection, ImportHandEdits& hand, std::int64_t product_id,
                             std::span<const ColumnValue> values, ChangedColumns& update) {
    const ImportHandEdits::Product* product = hand.find_product(product_id);
    if (!product) return;
    const auto fields = product->fields;  // the ledger changes the product's entry
    for (const auto& [column, feed_value] : fields) {
        const std::optional<std::size_t> index = product_update_column(column);
        if (!index) continue;
        const bool changes = update.changes(*index);
        update.keep_stored(*index);
        if (column == "brand") update.keep_stored(*product_update_column("local_brand_id"));
        if (column == "category_path") update.keep_stored(*product_update_column("local_category_id"));
        hand.kept_product(connection, product_id, column, column_text(values[*index]), changes);
    }
}

// The lookups of a product, reading the stored values as well, so that the update writes
// only what changed.
const std::string& product_lookup() {
    static const std::string sql =
        ChangedColumns::select_list(kProductUpdateColumns) + " FROM products WHERE xml_source_id = ? AND ";
    return sql;
}

// The product's values as the update and the insert write them.
struct ProductValues {
    std::optional<std::string_view> description;
    std::optional<std::string_view> brand;
    std::optional<std::string_view> category_path;
    std::optional<std::int64_t> local_brand_id;
    std::optional<std::int64_t> local_category_id;
    std::optional<std::string> option_1;
    std::optional<std::string> option_2;
    std::optional<std::string> option_3;
    std::optional<std::int64_t> warranty;
    std::optional<std::int64_t> shipping;
    std::optional<std::string_view> cargo_company;
    std::optional<std::string_view> cargo_payment_type;
    std::optional<std::string_view> product_condition;
    std::optional<std::string_view> origin_country;
    std::optional<std::string_view> gtin;

    explicit ProductValues(const MappedRow& row)
        : description(present(row, "description")),
          brand(present(row, "brand")),
          category_path(present(row, "category_path")),
          local_brand_id(integer_of(row, "local_brand_id")),
          local_category_id(integer_of(row, "local_category_id")),
          option_1(option_name(row, 0)),
          option_2(option_name(row, 1)),
          option_3(option_name(row, 2)),
          warranty(integer_of(row, "warranty_period_months")),
          shipping(integer_of(row, "shipping_time_days")),
          cargo_company(present(row, "cargo_company")),
          cargo_payment_type(present(row, "cargo_payment_type")),
          product_condition(present(row, "product_condition")),
          origin_country(present(row, "origin_country")),
          gtin(present(row, "gtin")) {}
};

// The source's product of the row's deciding key (group code, else code, else name), the
// lookup left on its row; none when nothing holds the key. `fresh` answers for certain
// that a key the run never wrote finds nothing, and learns the row's keys.
std::optional<db::Statement> find_by_deciding_key(db::Connection& connection, const ProductTarget& target,
                                                  const MappedRow& row, const std::string& name,
                                                  NewSourceProducts* fresh, const ImportHandEdits* hand) {
    static const std::string kByGroupCode = product_lookup() + "group_code = ? LIMIT 1";
    static const std::string kByCode = product_lookup() + "external_product_code = ? LIMIT 1";
    static const std::string kByName = product_lookup() + "name = ? LIMIT 1";
    // A product the seller renamed is found by the name its feed knows it by too.
    static const std::string kByNameOrFeedName = product_lookup() +
                                                 "(name = ?2 OR id IN (SELECT product_id FROM "
                                                 "product_hand_edits WHERE field = 'name' AND feed_value = "
                                                 "?2)) ORDER BY name = ?2 DESC, id LIMIT 1";
    const auto group_code = present(row, "group_code");
    const auto code = present(row, "external_product_code");
    using Key = NewSourceProducts::Key;
    std::optional<db::Statement> lookup;
    const auto look_up = [&](const std::string& sql, Key kind, std::string_view key) {
        if (fresh && !fresh->may_hold(kind, key)) return;
        lookup.emplace(connection.prepare(sql));
        lookup->bind_all(target.source_id, key);
    };
    if (group_code) {
        look_up(kByGroupCode, Key::group_code, *group_code);
    } else if (code) {
        look_up(kByCode, Key::code, *code);
    } else {
        look_up(hand && hand->names_edited() ? kByNameOrFeedName : kByName, Key::name, name);
    }
    if (fresh) {
        // Every key the product holds once written: a filter that holds too many only runs
        // a look-up that finds nothing.
        if (group_code) fresh->add(Key::group_code, *group_code);
        if (code) fresh->add(Key::code, *code);
        fresh->add(Key::name, name);
    }
    if (lookup && !lookup->step()) lookup.reset();
    return lookup;
}

// A product whose group code was cleared is still the product of its code, or of its
// variants' codes; only one without a group code of its own is taken so. A found product
// leaves `lookup` on its row.
bool find_ungrouped(db::Connection& connection, const ProductTarget& target, const MappedRow& row,
                    std::optional<db::Statement>& lookup) {
    static const std::string kUngroupedByCode =
        product_lookup() + "group_code IS NULL AND external_product_code = ? LIMIT 1";
    static const std::string kUngroupedByVariant = product_lookup() +
                                                   "group_code IS NULL AND id IN (SELECT product_id FROM "
                                                   "product_variants WHERE sku = ?2 OR barcode = ?3) LIMIT 1";
    const auto code = present(row, "external_product_code");
    const auto sku = present(row, "sku");
    const auto barcode = present(row, "barcode");
    if (code) {
        lookup.emplace(connection.prepare(kUngroupedByCode));
        lookup->bind_all(target.source_id, *code);
        if (lookup->step()) return true;
    }
    if (sku || barcode) {
        lookup.emplace(connection.prepare(kUngroupedByVariant));
        lookup->bind_all(target.source_id, sku, barcode);
        if (lookup->step()) return true;
    }
    lookup.reset();
    return false;
}

// Overwrites the stored product the lookup stands on where it differs, hand-set fields
// kept; answers its id.
std::int64_t update_product(db::Connection& connection, std::optional<db::Statement>& lookup,
                            const MappedRow& row, const ProductValues& v, const std::string& name,
                            const std::string& data_hash, const std::string& time_stamp,
                            ImportHandEdits* hand) {
    const std::int64_t id = lookup->column_int64(0);
    const auto values = with_seen_values(
        std::array<ColumnValue, 16>{
            std::string_view(name), value_of(v.description), value_of(v.brand), value_of(v.category_path),
            value_of(v.local_brand_id), value_of(v.local_category_id), value_of(v.option_1),
            value_of(v.option_2), value_of(v.option_3), value_of(v.warranty), value_of(v.shipping),
            value_of(v.cargo_company), value_of(v.cargo_payment_type), value_of(v.product_condition),
            value_of(v.origin_country), value_of(v.gtin)},
        data_hash, time_stamp);
    ChangedColumns update("products", kProductUpdateColumns);
    update.compare(*lookup, values);
    lookup.reset();
    if (hand) keep_product_hand_edits(connection, *hand, id, values, update);
    update.write(connection, values);
    return id;
}

std::int64_t insert_product(db::Connection& connection, const ProductTarget& target, const MappedRow& row,
                            const ProductValues& v, const std::string& name, const std::string& data_hash,
                            const std::string& time_stamp) {
    connection
        .prepare(
            R"sql(
                INSERT INTO products (supplier_id, xml_source_id, external_product_code, group_code, name,
                description, brand, category_path, local_brand_id, local_category_id, option_1_name,
                option_2_name, option_3_name, warranty_period_months, shipping_time_days, cargo_company,
                cargo_payment_type, product_condition, origin_country, gtin, data_hash, last_seen_at,
                created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?,
                ?, ?, ?)
            )sql")
        .bind_all(target.supplier_id, target.source_id, present(row, "external_product_code"),
                  present(row, "group_code"), name, v.description, v.brand, v.category_path, v.local_brand_id,
                  v.local_category_id, v.option_1, v.option_2, v.option_3, v.warranty, v.shipping,
                  v.cargo_company, v.cargo_payment_type, v.product_condition, v.origin_country, v.gtin,
                  data_hash, time_stamp, time_stamp, time_stamp)
        .run();
    return connection.last_insert_rowid();
}

}  // namespace

WrittenRow upsert_import_product(db::Connection& connection, const ProductTarget& target,
                                 const MappedRow& row, const std::string& name, const std::string& data_hash,
                                 const std::string& time_stamp, NewSourceProducts* fresh,
                                 ImportHandEdits* hand) {
    std::optional<db::Statement> stored = find_by_deciding_key(connection, target, row, name, fresh, hand);
    if (!stored && present(row, "group_code") && !fresh) find_ungrouped(connection, target, row, stored);
    const ProductValues values(row);
    if (stored)
        return {update_product(connection, stored, row, values, name, data_hash, time_stamp, hand), false};
    return {insert_product(connection, target, row, values, name, data_hash, time_stamp), true};
}

}  // namespace velmora::xml_import
