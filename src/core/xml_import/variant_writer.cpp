#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <span>

#include "core/products/currency.hpp"
#include "core/products/variant_hand_edits.hpp"
#include "core/xml_import/item_writers.hpp"
#include "core/xml_import/row_columns.hpp"
#include "platform/error.hpp"

// The variant writer of an import: the stored variant a feed row is, found by its keys,
// updated where it changed with its price/stock change recorded, or inserted.

namespace velmora::xml_import {

namespace {

// The columns an import update of a variant writes, in the order the update sets them.
constexpr auto kVariantUpdateColumns = with_seen_columns(std::array<std::string_view, 18>{
    "sku", "barcode", "purchase_price", "sale_price", "calculated_price", "currency", "tax_rate",
    "tax_rate_unread", "stock_quantity", "stock_unknown", "weight", "desi", "option_1_name", "option_1_value",
    "option_2_name", "option_2_value", "option_3_name", "option_3_value"});

// The place of `column` among kVariantUpdateColumns, or none.
std::optional<std::size_t> variant_update_column(std::string_view column) {
    return column_place(kVariantUpdateColumns, column);
}

// The value a variant of a product with hand-set codes or option values is found by: the
// feed's own where the seller set it by hand, else the stored one.
std::string import_identity(std::string_view column) {
    return fmt::format(
        "COALESCE((SELECT h.feed_value FROM product_variant_hand_edits h WHERE h.variant_id = "
        "product_variants.id AND h.field = '{0}'), {0})",
        column);
}

// What the import does with the variant's hand-set fields: a hand-set code, SKU or
// barcode is kept, the feed's own value noted beside it; any other hand-set field is kept
// while the feed gives what it gave when the seller set it, and is the feed's again (and
// counted) once the feed changes. Option names the seller set on the product stay.
void apply_hand_edits(db::Connection& connection, ImportHandEdits& hand, std::int64_t product_id,
                      std::int64_t variant_id, const MappedRow& row, std::span<const ColumnValue> values,
                      ChangedColumns& update) {
    if (const ImportHandEdits::Product* product = hand.find_product(product_id)) {
        for (const auto& entry : product->fields)
            if (entry.first.starts_with("option_")) update.keep_stored(*variant_update_column(entry.first));
    }
    const ImportHandEdits::Variant* variant = hand.find(variant_id);
    if (!variant) return;
    const auto fields = variant->fields;  // the ledger changes the variant's entry
    for (const auto& [column, feed_value] : fields) {
        const products::HandEditField* field = products::hand_edit_field(column);
        const std::optional<std::size_t> index = variant_update_column(column);
        if (!field || !index) continue;  // the code: an update never writes it
        const bool changes = update.changes(*index);
        if (field->kept) {
            if (changes) update.keep_stored(*index);
            std::optional<std::string> feed;
            if (const auto value = present(row, column)) feed.emplace(*value);
            hand.kept(connection, variant_id, column, feed, changes && feed.has_value());
        } else if (changes && feed_value && feed_value == column_text(values[*index])) {
            update.keep_stored(*index);
            if (column == "sale_price") update.keep_stored(*variant_update_column("calculated_price"));
            hand.kept_unchanged(variant_id, column);
        } else if (changes) {
            hand.overwritten(connection, variant_id, column);
        }
    }
}

// Where the change test finds the stored price side and stock in a variant lookup.
constexpr int kStoredSalePrice = 4;
constexpr int kStoredCurrency = 6;
constexpr int kStoredTaxRate = 7;
constexpr int kStoredStock = 9;

// The row's keys, figures and options as the variant's columns take them.
struct VariantValues {
    std::optional<std::string_view> code;
    std::optional<std::string_view> sku;
    std::optional<std::string_view> barcode;
    std::optional<double> sale_price;
    std::optional<double> net_sale_price;
    // A lira name ("TL", "₺") is stored as its code, so that readiness, sends and exports
    // see one currency.
    std::string currency;
    bool currency_given = false;
    std::optional<std::int64_t> feed_stock;
    std::int64_t stock = 0;
    // Said by the feed's stock (settle_feed_stock); a row without one keeps the stored state.
    std::optional<std::string_view> stock_unknown_text;
    std::int64_t stock_unknown = 0;
    // The feed's stock was empty or unreadable: a new variant's stock is unknown.
    bool stock_unread = false;
    std::optional<double> purchase_price;
    std::optional<double> weight;
    std::optional<double> desi;
    std::optional<double> feed_tax_rate;
    // The feed's rate text that is no rate: the variant holds no rate beside it.
    std::optional<std::string_view> tax_rate_unread;
    std::optional<double> tax_rate;
    std::optional<std::string> option_1;
    std::optional<std::string> option_2;
    std::optional<std::string> option_3;
    std::optional<std::string_view> value_1;
    std::optional<std::string_view> value_2;
    std::optional<std::string_view> value_3;
    bool any_option_value = false;

    VariantValues(const MappedRow& row, const SettledPrices& prices)
        : code(present(row, "external_variant_code")),
          sku(present(row, "sku")),
          barcode(present(row, "barcode")),
          sale_price(prices.sale_price),
          net_sale_price(prices.net_sale_price),
          currency(products::canonical_currency(present(row, "currency").value_or("TRY"))),
          currency_given(present(row, "currency").has_value()),
          feed_stock(import::parse_stock_text(present(row, "stock_quantity"))),
          stock(feed_stock.value_or(0)),
          stock_unknown_text(present(row, import::kStockUnknownKey)),
          stock_unknown(stock_unknown_text == "1" ? 1 : 0),
          stock_unread(present(row, import::kStockUnreadKey) == "1"),
          purchase_price(prices.purchase_price),
          weight(import::parse_xml_measure(present(row, "weight"))),
          desi(import::parse_xml_measure(present(row, "desi"))),
          feed_tax_rate(import::parse_xml_measure(present(row, "tax_rate"))),
          tax_rate_unread(present(row, import::kTaxRateUnreadKey)),
          tax_rate(tax_rate_unread ? std::nullopt
                                   : std::optional<double>(feed_tax_rate.value_or(kDefaultTaxRate))),
          option_1(option_name(row, 0)),
          option_2(option_name(row, 1)),
          option_3(option_name(row, 2)),
          value_1(present(row, "option_1_value")),
          value_2(present(row, "option_2_value")),
          value_3(present(row, "option_3_value")),
          any_option_value(import::any_non_blank_text(import::row_value(row, "option_1_value"),
                                                      import::row_value(row, "option_2_value"),
                                                      import::row_value(row, "option_3_value"))) {}
};

// The search for the stored variant a row is, among the product's variants. Each lookup
// reads the stored values too: the change test compares the price side and the stock,
// the update writes only what changed. A found variant leaves `lookup` on its row.
class StoredVariantSearch {
public:
    StoredVariantSearch(db::Connection& connection, std::int64_t product_id, const VariantValues& values,
                        bool by_feed_identity, const FoundVariants* found)
        : connection_(connection),
          product_id_(product_id),
          v_(values),
          by_feed_identity_(by_feed_identity),
          found_(found) {}

    std::optional<db::Statement> lookup;

    //! Whether the stored variant was found; `fresh` spares the lookups of a product the
    //! item just inserted and learns the row's keys.
    bool find(NewProductVariants* fresh) {
        const bool absent = look_up_deciding_key(fresh);
        remember(fresh);
        bool hit = false;
        if (!absent) {
            if (key_column_.empty())
                hit = lookup->step();
            else
                hit = v_.barcode ? key_pick(true) || repeated() : key_pick(false);
        }
        by_former_ = !hit && !fresh && by_former_keys();
        return hit || by_former_;
    }

    //! Whether the variant was found by a key other than the deciding one.
    bool by_former() const { return by_former_; }

private:
    static const std::string& select() {
        static const std::string sql = ChangedColumns::select_list(kVariantUpdateColumns) +
                                       " FROM product_variants WHERE product_id = ? ";
        return sql;
    }

    // Without hand-set identities (nearly always) the plain columns, which their indexes serve.
    std::string identity(std::string_view column) const {
        return by_feed_identity_ ? import_identity(column) : std::string(column);
    }

    // `sql` (after the product's condition) with the row's three option values.
    void by_option_values(const std::string& sql, std::string_view tail) {
        lookup.emplace(connection_.prepare(sql + "AND COALESCE(" + identity("option_1_value") +
                                           ", '') = ? AND COALESCE(" + identity("option_2_value") +
                                           ", '') = ? AND COALESCE(" + identity("option_3_value") +
                                           ", '') = ?" + std::string(tail)));
        lookup->bind_all(product_id_, v_.value_1.value_or(""), v_.value_2.value_or(""),
                         v_.value_3.value_or(""));
    }

    // Rows of one item may share a code or SKU and differ in barcode: each is a variant of
    // its own, so a code or SKU takes the stored variant of the row's barcode first and
    // never one an earlier row of the item took. The key's index serves the order by id;
    // the pick among its few rows is made here, sparing a sort on every lookup.
    void by_key(std::string_view column, std::string_view value) {
        lookup.emplace(connection_.prepare(ChangedColumns::select_list(kVariantUpdateColumns) +
                                           ", COALESCE(" + identity("barcode") +
                                           ", '') = ? FROM product_variants WHERE product_id = ? AND " +
                                           identity(column) + " = ? ORDER BY id"));
        lookup->bind_all(v_.barcode.value_or(""), product_id_, value);
    }

    // Steps the key's lookup to the first of its rows (by id) that holds the row's barcode,
    // else to the first of them; with `unclaimed_only`, among those no earlier row of the
    // item took.
    bool key_pick(bool unclaimed_only) {
        constexpr int kBarcodeMatches = static_cast<int>(std::size(kVariantUpdateColumns)) + 1;
        std::optional<std::int64_t> first_other;
        while (lookup->step()) {
            const std::int64_t stored_id = lookup->column_int64(0);
            if (unclaimed_only && found_ && found_->claimed(stored_id)) continue;
            if (lookup->column_int64(kBarcodeMatches) != 0) return true;
            if (!first_other) first_other = stored_id;
        }
        if (!first_other) return false;
        lookup.emplace(connection_.prepare(select() + "AND id = ?"));
        lookup->bind_all(product_id_, *first_other);
        return lookup->step();
    }

    // The lookup of the key that decides (code, else SKU, else barcode, else the option
    // values, else any variant); answers whether the key is certainly absent.
    bool look_up_deciding_key(const NewProductVariants* fresh) {
        const auto unseen = [](const TextSet& keys, std::string_view key) { return !keys.contains(key); };
        if (v_.code) {
            key_column_ = "external_variant_code";
            if (fresh && unseen(fresh->codes, *v_.code)) return true;
            by_key(key_column_, *v_.code);
        } else if (v_.sku) {
            key_column_ = "sku";
            if (fresh && unseen(fresh->skus, *v_.sku)) return true;
            by_key(key_column_, *v_.sku);
        } else if (v_.barcode) {
            if (fresh && unseen(fresh->barcodes, *v_.barcode)) return true;
            lookup.emplace(connection_.prepare(select() + "AND " + identity("barcode") + " = ? LIMIT 1"));
            lookup->bind_all(product_id_, *v_.barcode);
        } else if (v_.any_option_value) {
            by_option_values(select(), " LIMIT 1");
        } else {
            lookup.emplace(connection_.prepare(select() + "LIMIT 1"));
            lookup->bind_all(product_id_);
        }
        return false;
    }

    void remember(NewProductVariants* fresh) const {
        if (!fresh) return;
        if (v_.code) fresh->codes.emplace(*v_.code);
        if (v_.sku) fresh->skus.emplace(*v_.sku);
        if (v_.barcode) fresh->barcodes.emplace(*v_.barcode);
    }

    // Steps the lookup to the first variant no earlier row of the item took.
    bool unclaimed() {
        while (lookup->step()) {
            const std::int64_t stored_id = lookup->column_int64(0);
            if (!found_ || !found_->claimed(stored_id)) return true;
        }
        return false;
    }

    // A row repeating one an earlier row of the item wrote (its key and barcode alike) is
    // that variant again.
    bool repeated() {
        lookup.emplace(connection_.prepare(select() + "AND " + identity(key_column_) + " = ? AND " +
                                           identity("barcode") + " = ? ORDER BY id LIMIT 1"));
        lookup->bind_all(product_id_, v_.code ? *v_.code : *v_.sku, *v_.barcode);
        return lookup->step();
    }

    // On a product stored before this item, by a key the row holds beside the deciding
    // one (a mapping added or changed since), never one an earlier row of the item took.
    bool by_former_keys() {
        const std::pair<std::string_view, std::optional<std::string_view>> keys[] = {
            {"barcode", v_.barcode}, {"external_variant_code", v_.code}, {"sku", v_.sku}};
        const std::string_view decided = v_.code      ? "external_variant_code"
                                         : v_.sku     ? "sku"
                                         : v_.barcode ? "barcode"
                                                      : "";
        if (decided.empty()) return false;
        for (const auto& [column, value] : keys) {
            if (!value || column == decided) continue;
            lookup.emplace(connection_.prepare(select() + "AND " + identity(column) + " = ?"));
            lookup->bind_all(product_id_, *value);
            if (unclaimed()) return true;
        }
        // A variant stored before any of the row's keys was mapped: by its option values.
        std::string sql = select();
        for (const auto& [column, value] : keys) {
            if (value) sql += "AND " + std::string(column) + " IS NULL ";
        }
        by_option_values(sql, "");
        return unclaimed();
    }

    db::Connection& connection_;
    std::int64_t product_id_;
    const VariantValues& v_;
    bool by_feed_identity_;
    const FoundVariants* found_;
    std::string_view key_column_;  // set when a code or SKU decides
    bool by_former_ = false;
};

std::int64_t insert_variant(db::Connection& connection, std::int64_t product_id, const VariantValues& v,
                            const std::string& data_hash, const std::string& time_stamp) {
    connection
        .prepare(
            R"sql(
                INSERT INTO product_variants (product_id, external_variant_code, sku, barcode,
                purchase_price, sale_price, currency, tax_rate, tax_rate_unread, stock_quantity,
                stock_unknown, weight, desi, option_1_name, option_1_value, option_2_name, option_2_value,
                option_3_name, option_3_value, data_hash, last_seen_at, created_at, updated_at)
                VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)
            )sql")
        .bind_all(product_id, v.code, v.sku, v.barcode, v.purchase_price, v.sale_price,
                  std::string_view(v.currency), v.tax_rate, v.tax_rate_unread, v.stock,
                  std::int64_t{v.stock_unknown != 0 || v.stock_unread ? 1 : 0}, v.weight, v.desi, v.option_1,
                  v.value_1, v.option_2, v.value_2, v.option_3, v.value_3, data_hash, time_stamp, time_stamp,
                  time_stamp)
        .run();
    return connection.last_insert_rowid();
}

// The price side and stock a found variant holds.
struct StoredFigures {
    std::optional<double> price;
    std::string currency;
    std::int64_t stock = 0;
};

StoredFigures stored_figures(const db::Statement& lookup) {
    if (lookup.is_null(kStoredCurrency) || lookup.is_null(kStoredStock)) {
        throw Error(
            "error occurred while decoding column: unexpected null for a variant's currency or stock");
    }
    return {lookup.is_null(kStoredSalePrice) ? std::nullopt
                                             : std::optional<double>(lookup.column_double(kStoredSalePrice)),
            lookup.column_text(kStoredCurrency), lookup.column_int64(kStoredStock)};
}

// A pending change row when the price side or stock the variant takes differs from the
// stored one; a value the feed does not give, or the seller keeps, stays the stored one.
void record_price_stock_change(db::Connection& connection, std::int64_t product_id, std::int64_t id,
                               const VariantValues& v, const StoredFigures& stored,
                               const ChangedColumns& update, const std::string& time_stamp,
                               std::optional<std::int64_t> import_batch_id) {
    // What the update writes: a value kept by hand is not written either.
    const auto written = [&](std::string_view column) {
        return update.changes(*variant_update_column(column));
    };
    const std::optional<double> new_price =
        v.sale_price && written("sale_price") ? v.sale_price : stored.price;
    const std::int64_t new_stock = v.feed_stock && written("stock_quantity") ? v.stock : stored.stock;
    const std::string_view new_currency =
        v.currency_given && written("currency") ? std::string_view(v.currency) : stored.currency;
    const auto change = import::classify_price_stock_change(stored.price, stored.stock, stored.currency,
                                                            new_price, new_stock, new_currency);
    if (!change) return;
    connection.execute(
        R"sql(
            INSERT INTO product_changes (product_id, variant_id, change_type, old_value, new_value,
            detected_at, status, import_batch_id) VALUES (?, ?, ?, ?, ?, ?, 'pending', ?)
        )sql",
        product_id, id, *change, price_stock_value_json(stored.currency, stored.price, stored.stock),
        price_stock_value_json(new_currency, new_price, new_stock), time_stamp, import_batch_id);
}

// A VAT-exclusive price the feed gave no rate for takes the rate the found variant stores.
VariantValues with_stored_rate(const VariantValues& feed, const db::Statement& lookup) {
    VariantValues v = feed;
    if (v.net_sale_price && *v.net_sale_price > 0 && !lookup.is_null(kStoredTaxRate)) {
        const double rate = lookup.column_double(kStoredTaxRate);
        v.sale_price = std::round(*v.net_sale_price * (100.0 + rate)) / 100.0;
    }
    return v;
}

// Overwrites the found variant where it differs: what the feed does not give and what
// the seller keeps by hand stay as stored; a change of price side or stock is recorded.
std::int64_t update_variant(db::Connection& connection, std::int64_t product_id, StoredVariantSearch& search,
                            const MappedRow& row, const VariantValues& feed, const std::string& data_hash,
                            const std::string& time_stamp, ImportHandEdits* hand,
                            std::optional<std::int64_t> import_batch_id) {
    db::Statement& lookup = *search.lookup;
    const std::int64_t id = lookup.column_int64(0);
    const StoredFigures stored = stored_figures(lookup);
    const VariantValues v = with_stored_rate(feed, lookup);
    const auto values = with_seen_values(
        std::array<ColumnValue, 18>{
            value_of(v.sku), value_of(v.barcode), value_of(v.purchase_price), value_of(v.sale_price),
            value_of(v.sale_price), std::string_view(v.currency), value_of(v.tax_rate),
            value_of(v.tax_rate_unread), v.stock, v.stock_unknown, value_of(v.weight), value_of(v.desi),
            value_of(v.option_1), value_of(v.value_1), value_of(v.option_2), value_of(v.value_2),
            value_of(v.option_3), value_of(v.value_3)},
        data_hash, time_stamp);
    ChangedColumns update("product_variants", kVariantUpdateColumns);
    update.compare(lookup, values);
    search.lookup.reset();
    // Found by another key: the code the feed now gives is its code (unless set by hand).
    if (search.by_former() && v.code) {
        const ImportHandEdits::Variant* edited = hand ? hand->find(id) : nullptr;
        if (!edited || !edited->feed_value("external_variant_code")) {
            connection.execute(
                R"sql(UPDATE product_variants SET external_variant_code = ? WHERE id = ? AND external_variant_code IS NOT ?)sql",
                *v.code, id, *v.code);
        }
    }
    // A value the feed does not give keeps the stored one: a price fixed by hand survives
    // an item without a price.
    const auto keep_unless_given = [&](std::string_view column, bool given) {
        if (!given) update.keep_stored(*variant_update_column(column));
    };
    keep_unless_given("sku", v.sku.has_value());
    keep_unless_given("barcode", v.barcode.has_value());
    keep_unless_given("purchase_price", v.purchase_price.has_value());
    keep_unless_given("sale_price", v.sale_price.has_value());
    keep_unless_given("calculated_price", v.sale_price.has_value());
    keep_unless_given("currency", v.currency_given);
    // A rate read replaces the stored one; a text that is no rate keeps it, beside the text
    // readiness names until a feed or the seller gives a rate.
    keep_unless_given("tax_rate", v.feed_tax_rate.has_value());
    keep_unless_given("tax_rate_unread", v.feed_tax_rate.has_value() || v.tax_rate_unread.has_value());
    // An unknown stock stores no figure (0 beside the mark) and is no stock change.
    keep_unless_given("stock_quantity", v.feed_stock.has_value() || v.stock_unknown != 0);
    keep_unless_given("stock_unknown", v.stock_unknown_text.has_value());
    keep_unless_given("weight", v.weight.has_value());
    keep_unless_given("desi", v.desi.has_value());
    if (hand) apply_hand_edits(connection, *hand, product_id, id, row, values, update);
    record_price_stock_change(connection, product_id, id, v, stored, update, time_stamp, import_batch_id);
    update.write(connection, values);
    return id;
}

}  // namespace

WrittenRow upsert_import_variant(db::Connection& connection, std::int64_t product_id, const MappedRow& row,
                                 const std::string& data_hash, const std::string& time_stamp,
                                 NewProductVariants* fresh, ImportHandEdits* hand,
                                 std::optional<std::int64_t> import_batch_id, FoundVariants* found,
                                 const SettledPrices* prices) {
    const VariantValues values(
        row, prices ? *prices
                    : SettledPrices{import::parse_xml_price(present(row, "sale_price")),
                                    import::parse_xml_price(present(row, "purchase_price"))});
    StoredVariantSearch search(connection, product_id, values, hand && hand->identity_edited(product_id),
                               found);
    if (!search.find(fresh)) {
        search.lookup.reset();
        const std::int64_t id = insert_variant(connection, product_id, values, data_hash, time_stamp);
        if (found) found->ids.push_back(id);
        return {id, true};
    }
    const std::int64_t id = update_variant(connection, product_id, search, row, values, data_hash, time_stamp,
                                           hand, import_batch_id);
    if (found) found->ids.push_back(id);
    return {id, false};
}

}  // namespace velmora::xml_import
