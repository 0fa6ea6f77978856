#include "core/xml_import/item_writers.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <span>
#include <tuple>
#include <variant>

#include "core/import/variant_options.hpp"
#include "core/products/currency.hpp"
#include "core/products/variant_hand_edits.hpp"
#include "core/xml_import/import_batches.hpp"
#include "platform/json_text.hpp"
#include "platform/text.hpp"
#include "records/json_writer.hpp"

namespace velmora::xml_import {

namespace {

using import::parse_stock_text;
using import::parse_xml_price;
using import::row_value_or;

// The row's text of `key` as it stands, or none when the row lacks the key.
std::optional<std::string_view> present(const MappedRow& row, std::string_view key) {
    const auto found = row.find(key);
    if (found == row.end()) return std::nullopt;
    return std::string_view(found->second);
}

std::optional<std::int64_t> integer_of(const MappedRow& row, std::string_view key) {
    return parse_stock_text(present(row, key));
}

// An option's name, only beside its value: a variant without the option has no name of it.
std::optional<std::string> option_name(const MappedRow& row, int k) {
    static constexpr std::string_view kDefaults[] = {"Renk", "Beden", ""};
    if (!import::row_text(row, import::kOptionValueKeys[k])) return std::nullopt;
    return row_value_or(row, import::kOptionNameKeys[k], import::kOptionValueKeys[k], kDefaults[k]);
}

// A value an update writes into one column: NULL, an integer, a real or a text.
using ColumnValue = std::variant<std::monostate, std::int64_t, double, std::string_view>;

template <typename T>
ColumnValue value_of(const std::optional<T>& value) {
    if (!value) return std::monostate{};
    return ColumnValue(*value);
}

// Whether column `index` of the current row already holds `value`, type and bytes alike,
// so that writing it would leave the row as it is.
bool holds(const db::Statement& stmt, int index, const ColumnValue& value) {
    sqlite3_stmt* raw = stmt.raw();
    const int type = sqlite3_column_type(raw, index);
    switch (value.index()) {
        case 0:
            return type == SQLITE_NULL;
        case 1:
            return type == SQLITE_INTEGER && sqlite3_column_int64(raw, index) == std::get<1>(value);
        case 2:
            return type == SQLITE_FLOAT && std::bit_cast<std::uint64_t>(sqlite3_column_double(raw, index)) ==
                                               std::bit_cast<std::uint64_t>(std::get<2>(value));
        default: {
            if (type != SQLITE_TEXT) return false;
            const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(raw, index));
            return std::string_view(bytes, static_cast<std::size_t>(sqlite3_column_bytes(raw, index))) ==
                   std::get<3>(value);
        }
    }
}

// One row's update that sets only the columns whose stored value differs. `stored` is
// the lookup that read the row: its column 0 is `id`, then the columns of `columns` in
// order. The update leaves every index over an unchanged column alone; a row that
// already holds every value is not written at all.
class ChangedColumns {
public:
    ChangedColumns(std::string_view table, std::span<const std::string_view> columns)
        : table_(table), columns_(columns) {}

    //! `SELECT id, <columns>` of the table, for the lookups that feed the comparison.
    static std::string select_list(std::span<const std::string_view> columns) {
        std::string sql = R"sql(SELECT id)sql";
        for (std::string_view column : columns) {
            sql += ", ";
            sql += column;
        }
        return sql;
    }

    //! Compares the stored row with `values`; the lookup may be reset afterwards.
    void compare(const db::Statement& stored, std::span<const ColumnValue> values) {
        id_ = stored.column_int64(0);
        changed_.clear();
        for (std::size_t i = 0; i < columns_.size(); ++i)
            if (!holds(stored, static_cast<int>(i) + 1, values[i])) changed_.push_back(i);
    }

    //! Whether `compare` found column `index` changed.
    bool changes(std::size_t index) const {
        return std::find(changed_.begin(), changed_.end(), index) != changed_.end();
    }
    //! Leaves column `index` as it is stored.
    void keep_stored(std::size_t index) { std::erase(changed_, index); }

    //! Writes the columns `compare` found changed, if any.
    void write(db::Connection& connection, std::span<const ColumnValue> values) const {
        if (changed_.empty()) return;
        std::string sql = "UPDATE " + std::string(table_) + " SET ";
        for (const std::size_t i : changed_) {
            if (i != changed_.front()) sql += ", ";
            sql += columns_[i];
            sql += " = ?";
        }
        sql += " WHERE id = ?";
        db::Statement update = connection.prepare(sql);
        int index = 0;
        for (const std::size_t i : changed_) {
            std::visit(
                [&](const auto& value) {
                    if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::monostate>) {
                        update.bind(++index, std::nullopt);
                    } else {
                        update.bind(++index, value);
                    }
                },
                values[i]);
        }
        update.bind(++index, id_);
        update.run();
    }

private:
    std::string_view table_;
    std::span<const std::string_view> columns_;
    std::int64_t id_ = 0;
    std::vector<std::size_t> changed_;
};

void insert_variant_image(db::Connection& connection, std::int64_t product_id, std::int64_t variant_id,
                          std::string_view url, const std::string& time_stamp) {
    connection.execute(
        R"sql(
            INSERT INTO product_images (product_id, variant_id, image_url, sort_order, status, created_at)
            VALUES (?, ?, ?, 0, 'remote', ?)
        )sql",
        product_id, variant_id, url, time_stamp);
}

// The columns an import update of a product writes, in the order the update sets them.
constexpr std::string_view kProductUpdateColumns[] = {"name",
                                                      "description",
                                                      "brand",
                                                      "category_path",
                                                      "local_brand_id",
                                                      "local_category_id",
                                                      "option_1_name",
                                                      "option_2_name",
                                                      "option_3_name",
                                                      "warranty_period_months",
                                                      "shipping_time_days",
                                                      "cargo_company",
                                                      "cargo_payment_type",
                                                      "product_condition",
                                                      "origin_country",
                                                      "gtin",
                                                      "data_hash",
                                                      "last_seen_at",
                                                      "missing_since",
                                                      "missing_count",
                                                      "missing_last_checked_at",
                                                      "updated_at"};

// The columns an import update of a variant writes, in the order the update sets them.
constexpr std::string_view kVariantUpdateColumns[] = {"sku",
                                                      "barcode",
                                                      "purchase_price",
                                                      "sale_price",
                                                      "calculated_price",
                                                      "currency",
                                                      "tax_rate",
                                                      "stock_quantity",
                                                      "stock_unknown",
                                                      "weight",
                                                      "desi",
                                                      "option_1_name",
                                                      "option_1_value",
                                                      "option_2_name",
                                                      "option_2_value",
                                                      "option_3_name",
                                                      "option_3_value",
                                                      "data_hash",
                                                      "last_seen_at",
                                                      "missing_since",
                                                      "missing_count",
                                                      "missing_last_checked_at",
                                                      "updated_at"};

// The place of `column` among kVariantUpdateColumns, or none.
std::optional<std::size_t> variant_update_column(std::string_view column) {
    const auto* found = std::find(std::begin(kVariantUpdateColumns), std::end(kVariantUpdateColumns), column);
    if (found == std::end(kVariantUpdateColumns)) return std::nullopt;
    return static_cast<std::size_t>(found - std::begin(kVariantUpdateColumns));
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
// barcode is kept, the feed's own value noted beside it; any other hand-set field the
// feed changes is the feed's again, and counted.
void apply_hand_edits(db::Connection& connection, ImportHandEdits& hand, std::int64_t variant_id,
                      const MappedRow& row, ChangedColumns& update) {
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
        } else if (changes) {
            hand.overwritten(connection, variant_id, column);
        }
    }
}

// The place of `column` among kProductUpdateColumns, or none.
std::optional<std::size_t> product_update_column(std::string_view column) {
    const auto* found = std::find(std::begin(kProductUpdateColumns), std::end(kProductUpdateColumns), column);
    if (found == std::end(kProductUpdateColumns)) return std::nullopt;
    return static_cast<std::size_t>(found - std::begin(kProductUpdateColumns));
}

// The product's hand-set fields stay as the seller set them, whatever the feed gives;
// a kept brand or category keeps its catalogue entry too.
void keep_product_hand_edits(db::Connection& connection, ImportHandEdits& hand, std::int64_t product_id,
                             const MappedRow& row, const std::string& name, ChangedColumns& update) {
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
        std::optional<std::string> feed;
        if (column == "name") {
            feed = name;
        } else if (const auto value = present(row, column)) {
            feed.emplace(*value);
        }
        hand.kept_product(connection, product_id, column, feed, changes);
    }
}

// Where the change test finds the stored price side and stock in a variant lookup.
constexpr int kStoredSalePrice = 4;
constexpr int kStoredCurrency = 6;
constexpr int kStoredStock = 8;

// Appends `text` as a JSON string, as json_text::append_string does; printable ASCII with
// nothing to escape (every key, most values) is copied whole.
void append_json_string(std::string& out, std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x80 || byte == '"' || byte == '\\') {
            json_text::append_string(out, text);
            return;
        }
    }
    out.push_back('"');
    out.append(text);
    out.push_back('"');
}

}  // namespace

std::string mapped_row_hash(const MappedRow& row) {
    thread_local std::string json;  // its buffer reused from row to row
    json.clear();
    json.push_back('{');
    bool first = true;
    for (const auto& [key, value] : row) {
        if (!first) json.push_back(',');
        first = false;
        append_json_string(json, key);
        json.push_back(':');
        append_json_string(json, value);
    }
    json.push_back('}');
    return sha256_digest(json);
}

std::string price_stock_value_json(std::string_view currency, std::optional<double> sale_price,
                                   std::int64_t stock_quantity) {
    std::string json = "{\"currency\":";
    json_text::append_string(json, currency);
    json += ",\"sale_price\":";
    if (sale_price) {
        append_json(json, *sale_price);
    } else {
        json += "null";
    }
    json += ",\"stock_quantity\":";
    json += std::to_string(stock_quantity);
    json.push_back('}');
    return json;
}

namespace {

// Two independent indexes per key from one 64-bit hash (SplitMix64's finaliser).
std::uint64_t mixed_hash(NewSourceProducts::Key kind, std::string_view key) {
    std::uint64_t h = std::hash<std::string_view>{}(key) ^ (static_cast<std::uint64_t>(kind) << 56);
    h ^= h >> 30;
    h *= 0xBF58476D1CE4E5B9ULL;
    h ^= h >> 27;
    h *= 0x94D049BB133111EBULL;
    return h ^ (h >> 31);
}

}  // namespace

void NewSourceProducts::add(Key kind, std::string_view key) {
    const std::uint64_t h = mixed_hash(kind, key);
    const std::uint64_t step = (h >> 32) | 1;
    for (int i = 0; i < kProbes; ++i) {
        const std::uint64_t bit = (h + static_cast<std::uint64_t>(i) * step) % kBits;
        bits_[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
}

bool NewSourceProducts::may_hold(Key kind, std::string_view key) const {
    const std::uint64_t h = mixed_hash(kind, key);
    const std::uint64_t step = (h >> 32) | 1;
    for (int i = 0; i < kProbes; ++i) {
        const std::uint64_t bit = (h + static_cast<std::uint64_t>(i) * step) % kBits;
        if ((bits_[bit / 64] & (std::uint64_t{1} << (bit % 64))) == 0) return false;
    }
    return true;
}

WrittenRow upsert_import_product(db::Connection& connection, const ProductTarget& target,
                                 const MappedRow& row, const std::string& name, const std::string& data_hash,
                                 const std::string& time_stamp, NewSourceProducts* fresh,
                                 ImportHandEdits* hand) {
    // The lookup also reads the stored values, so that the update writes only what changed.
    static const std::string kLookup =
        ChangedColumns::select_list(kProductUpdateColumns) + " FROM products WHERE xml_source_id = ? AND ";
    static const std::string kByGroupCode = kLookup + "group_code = ? LIMIT 1";
    static const std::string kByCode = kLookup + "external_product_code = ? LIMIT 1";
    static const std::string kByName = kLookup + "name = ? LIMIT 1";
    // A product the seller renamed is found by the name its feed knows it by too.
    static const std::string kByNameOrFeedName = kLookup +
                                                 "(name = ?2 OR id IN (SELECT product_id FROM "
                                                 "product_hand_edits WHERE field = 'name' AND feed_value = "
                                                 "?2)) ORDER BY name = ?2 DESC, id LIMIT 1";
    const auto group_code = present(row, "group_code");
    const auto code = present(row, "external_product_code");
    std::optional<db::Statement> lookup;
    bool absent = false;
    using Key = NewSourceProducts::Key;
    const auto look_up = [&](const std::string& sql, Key kind, std::string_view key) {
        absent = fresh && !fresh->may_hold(kind, key);
        if (absent) return;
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

    const auto description = present(row, "description");
    const auto brand = present(row, "brand");
    const auto category_path = present(row, "category_path");
    const auto local_brand_id = integer_of(row, "local_brand_id");
    const auto local_category_id = integer_of(row, "local_category_id");
    const auto option_1 = option_name(row, 0);
    const auto option_2 = option_name(row, 1);
    const auto option_3 = option_name(row, 2);
    const auto warranty = integer_of(row, "warranty_period_months");
    const auto shipping = integer_of(row, "shipping_time_days");
    const auto cargo_company = present(row, "cargo_company");
    const auto cargo_payment_type = present(row, "cargo_payment_type");
    const auto product_condition = present(row, "product_condition");
    const auto origin_country = present(row, "origin_country");
    const auto gtin = present(row, "gtin");

    bool hit = !absent && lookup->step();
    // A product whose group code was cleared is still the product of its code, or of its
    // variants' codes; only one without a group code of its own is taken so.
    static const std::string kUngroupedByCode =
        kLookup + "group_code IS NULL AND external_product_code = ? LIMIT 1";
    static const std::string kUngroupedByVariant = kLookup +
                                                   "group_code IS NULL AND id IN (SELECT product_id FROM "
                                                   "product_variants WHERE sku = ?2 OR barcode = ?3) LIMIT 1";
    if (!hit && group_code && !fresh) {
        const auto sku = present(row, "sku");
        const auto barcode = present(row, "barcode");
        if (code) {
            lookup.emplace(connection.prepare(kUngroupedByCode));
            lookup->bind_all(target.source_id, *code);
            hit = lookup->step();
        }
        if (!hit && (sku || barcode)) {
            lookup.emplace(connection.prepare(kUngroupedByVariant));
            lookup->bind_all(target.source_id, sku, barcode);
            hit = lookup->step();
        }
    }
    if (hit) {
        const std::int64_t id = lookup->column_int64(0);
        const ColumnValue values[] = {std::string_view(name),
                                      value_of(description),
                                      value_of(brand),
                                      value_of(category_path),
                                      value_of(local_brand_id),
                                      value_of(local_category_id),
                                      value_of(option_1),
                                      value_of(option_2),
                                      value_of(option_3),
                                      value_of(warranty),
                                      value_of(shipping),
                                      value_of(cargo_company),
                                      value_of(cargo_payment_type),
                                      value_of(product_condition),
                                      value_of(origin_country),
                                      value_of(gtin),
                                      std::string_view(data_hash),
                                      std::string_view(time_stamp),
                                      std::monostate{},
                                      std::int64_t{0},
                                      std::monostate{},
                                      std::string_view(time_stamp)};
        static_assert(std::size(values) == std::size(kProductUpdateColumns));
        ChangedColumns update("products", kProductUpdateColumns);
        update.compare(*lookup, values);
        lookup.reset();
        if (hand) keep_product_hand_edits(connection, *hand, id, row, name, update);
        update.write(connection, values);
        return {id, false};
    }
    lookup.reset();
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
                  present(row, "group_code"), name, description, brand, category_path, local_brand_id,
                  local_category_id, option_1, option_2, option_3, warranty, shipping, cargo_company,
                  cargo_payment_type, product_condition, origin_country, gtin, data_hash, time_stamp,
                  time_stamp, time_stamp)
        .run();
    return {connection.last_insert_rowid(), true};
}

StoredProductImages StoredProductImages::load(db::Connection& connection, std::int64_t product_id) {
    StoredProductImages stored;
    db::Statement stmt = connection.prepare(
        R"sql(
            SELECT id, variant_id, image_url, status, sort_order FROM product_images WHERE product_id = ?
            ORDER BY sort_order ASC, id ASC
        )sql");
    stmt.bind_all(product_id);
    while (stmt.step()) {
        stored.images.push_back({stmt.column_int64(0),
                                 stmt.is_null(1) ? std::nullopt : std::optional(stmt.column_int64(1)),
                                 stmt.column_text(2), stmt.column_text(3), stmt.column_int64(4)});
    }
    return stored;
}

namespace {

// `stored` when given, else the product's images as the database holds them.
StoredProductImages& images_of(db::Connection& connection, std::int64_t product_id,
                               StoredProductImages* stored, std::optional<StoredProductImages>& loaded) {
    if (stored) return *stored;
    return loaded.emplace(StoredProductImages::load(connection, product_id));
}

// Whether the product-level images are `urls` as remote images in list order.
bool holds_product_images(const std::vector<StoredProductImages::Image>& images,
                          const std::vector<std::string>& urls) {
    std::size_t next = 0;
    for (const StoredProductImages::Image& image : images) {
        if (image.variant_id) continue;
        if (next == urls.size() || image.image_url != urls[next] || image.status != "remote" ||
            image.sort_order != static_cast<std::int64_t>(next))
            return false;
        ++next;
    }
    return next == urls.size();
}

}  // namespace

void replace_product_images(db::Connection& connection, std::int64_t product_id,
                            const std::vector<std::string>& urls, const std::string& time_stamp,
                            StoredProductImages* stored) {
    if (urls.empty()) return;
    std::optional<StoredProductImages> loaded;
    std::vector<StoredProductImages::Image>& images =
        images_of(connection, product_id, stored, loaded).images;
    if (holds_product_images(images, urls)) return;
    const auto product_level = [](const StoredProductImages::Image& image) { return !image.variant_id; };
    if (std::any_of(images.begin(), images.end(), product_level)) {
        connection.execute(R"sql(DELETE FROM product_images WHERE product_id = ? AND variant_id IS NULL)sql",
                           product_id);
        std::erase_if(images, product_level);
    }
    std::int64_t sort_order = 0;
    for (const std::string& url : urls) {
        connection.execute(
            R"sql(
                INSERT INTO product_images (product_id, variant_id, image_url, sort_order, status, created_at)
                VALUES (?, NULL, ?, ?, 'remote', ?)
            )sql",
            product_id, url, sort_order, time_stamp);
        images.push_back({connection.last_insert_rowid(), std::nullopt, url, "remote", sort_order++});
    }
}

void set_primary_variant_image(db::Connection& connection, std::int64_t product_id, std::int64_t variant_id,
                               std::optional<std::string_view> url, const std::string& time_stamp,
                               StoredProductImages* stored) {
    if (!url) return;
    const std::string_view trimmed = text::trim(*url);
    if (trimmed.empty()) return;
    std::optional<StoredProductImages> loaded;
    std::vector<StoredProductImages::Image>& images =
        images_of(connection, product_id, stored, loaded).images;
    StoredProductImages::Image* first = nullptr;
    for (StoredProductImages::Image& image : images) {
        if (image.variant_id != variant_id) continue;
        if (!first || std::tie(image.sort_order, image.id) < std::tie(first->sort_order, first->id))
            first = &image;
    }
    if (first) {
        // A row that already holds the URL as remote is left as it is.
        if (first->image_url == trimmed && first->status == "remote") return;
        connection.execute(R"sql(UPDATE product_images SET image_url = ?, status = 'remote' WHERE id = ?)sql",
                           trimmed, first->id);
        first->image_url = trimmed;
        first->status = "remote";
        return;
    }
    insert_variant_image(connection, product_id, variant_id, trimmed, time_stamp);
    images.push_back({connection.last_insert_rowid(), variant_id, std::string(trimmed), "remote", 0});
}

WrittenRow upsert_import_variant(db::Connection& connection, std::int64_t product_id, const MappedRow& row,
                                 const std::string& data_hash, const std::string& time_stamp,
                                 NewProductVariants* fresh, ImportHandEdits* hand,
                                 std::optional<std::int64_t> import_batch_id, FoundVariants* found) {
    // The lookup also reads the stored values: the change test compares the price side and
    // the stock, the update writes only what changed.
    static const std::string kLookup =
        ChangedColumns::select_list(kVariantUpdateColumns) + " FROM product_variants WHERE product_id = ? ";
    std::optional<db::Statement> lookup;
    const auto by_column = [&](const std::string& condition, std::string_view value) {
        lookup.emplace(connection.prepare(kLookup + condition));
        lookup->bind_all(product_id, value);
    };
    const auto unseen = [](const TextSet& keys, std::string_view key) { return !keys.contains(key); };
    const auto code = present(row, "external_variant_code");
    const auto sku = present(row, "sku");
    const auto barcode = present(row, "barcode");
    const auto remember = [&] {
        if (!fresh) return;
        if (code) fresh->codes.emplace(*code);
        if (sku) fresh->skus.emplace(*sku);
        if (barcode) fresh->barcodes.emplace(*barcode);
    };
    // Without hand-set identities (nearly always) the plain columns, which their indexes serve.
    const bool by_feed_identity = hand && hand->identity_edited(product_id);
    const auto identity = [&](std::string_view column) {
        return by_feed_identity ? import_identity(column) : std::string(column);
    };
    // Rows of one item may share a code or SKU and differ in barcode: each is a variant of its
    // own, so a code or SKU takes the stored variant of the row's barcode first and never one
    // an earlier row of the item took.
    const auto by_key = [&](std::string_view column, std::string_view value) {
        lookup.emplace(connection.prepare(kLookup + "AND " + identity(column) + " = ? ORDER BY (COALESCE(" +
                                          identity("barcode") + ", '') = ?) DESC, id"));
        lookup->bind_all(product_id, value, barcode.value_or(""));
    };
    std::string_view key_column;  // set when a code or SKU decides
    bool absent = false;
    if (code) {
        absent = fresh && unseen(fresh->codes, *code);
        key_column = "external_variant_code";
        if (!absent) by_key(key_column, *code);
    } else if (sku) {
        absent = fresh && unseen(fresh->skus, *sku);
        key_column = "sku";
        if (!absent) by_key(key_column, *sku);
    } else if (barcode) {
        absent = fresh && unseen(fresh->barcodes, *barcode);
        if (!absent) by_column("AND " + identity("barcode") + " = ? LIMIT 1", *barcode);
    } else if (import::any_non_blank_text(import::row_value(row, "option_1_value"),
                                          import::row_value(row, "option_2_value"),
                                          import::row_value(row, "option_3_value"))) {
        lookup.emplace(connection.prepare(kLookup + "AND COALESCE(" + identity("option_1_value") +
                                          ", '') = ? AND COALESCE(" + identity("option_2_value") +
                                          ", '') = ? AND COALESCE(" + identity("option_3_value") +
                                          ", '') = ? LIMIT 1"));
        lookup->bind_all(product_id, present(row, "option_1_value").value_or(""),
                         present(row, "option_2_value").value_or(""),
                         present(row, "option_3_value").value_or(""));
    } else {
        lookup.emplace(connection.prepare(kLookup + "LIMIT 1"));
        lookup->bind_all(product_id);
    }

    const std::optional<double> sale_price = parse_xml_price(present(row, "sale_price"));
    // A lira name ("TL", "₺") is stored as its code, so that readiness, sends and exports
    // see one currency.
    const std::string currency_code = products::canonical_currency(present(row, "currency").value_or("TRY"));
    const std::string_view currency = currency_code;
    const std::optional<std::int64_t> feed_stock = parse_stock_text(present(row, "stock_quantity"));
    const std::int64_t stock = feed_stock.value_or(0);
    // Said by the feed's stock (settle_feed_stock); a row without one keeps the stored state.
    const std::optional<std::string_view> stock_unknown_text = present(row, import::kStockUnknownKey);
    const std::int64_t stock_unknown = stock_unknown_text == "1" ? 1 : 0;
    const std::optional<double> purchase_price = parse_xml_price(present(row, "purchase_price"));
    const std::optional<double> weight = import::parse_xml_measure(present(row, "weight"));
    const std::optional<double> desi = import::parse_xml_measure(present(row, "desi"));
    const std::optional<double> feed_tax_rate = import::parse_xml_measure(present(row, "tax_rate"));
    const double tax_rate = feed_tax_rate.value_or(kDefaultTaxRate);
    const auto option_1 = option_name(row, 0);
    const auto option_2 = option_name(row, 1);
    const auto option_3 = option_name(row, 2);
    const auto value_1 = present(row, "option_1_value");
    const auto value_2 = present(row, "option_2_value");
    const auto value_3 = present(row, "option_3_value");

    remember();
    // The stored variant this row is: by the key that decides, else, on a product stored
    // before this item, by a key the row holds beside it (a mapping added or changed since),
    // never one an earlier row of the item took.
    const auto unclaimed = [&] {
        while (lookup->step()) {
            const std::int64_t stored_id = lookup->column_int64(0);
            if (!found || !found->claimed(stored_id)) return true;
        }
        return false;
    };
    const auto by_former_keys = [&] {
        const std::pair<std::string_view, std::optional<std::string_view>> keys[] = {
            {"barcode", barcode}, {"external_variant_code", code}, {"sku", sku}};
        const std::string_view decided = code      ? "external_variant_code"
                                         : sku     ? "sku"
                                         : barcode ? "barcode"
                                                   : "";
        if (decided.empty()) return false;
        for (const auto& [column, value] : keys) {
            if (!value || column == decided) continue;
            lookup.emplace(connection.prepare(kLookup + "AND " + identity(column) + " = ?"));
            lookup->bind_all(product_id, *value);
            if (unclaimed()) return true;
        }
        // A variant stored before any of the row's keys was mapped: by its option values.
        std::string sql = kLookup;
        for (const auto& [column, value] : keys) {
            if (value) sql += "AND " + std::string(column) + " IS NULL ";
        }
        lookup.emplace(connection.prepare(sql + "AND COALESCE(" + identity("option_1_value") +
                                          ", '') = ? AND COALESCE(" + identity("option_2_value") +
                                          ", '') = ? AND COALESCE(" + identity("option_3_value") +
                                          ", '') = ?"));
        lookup->bind_all(product_id, present(row, "option_1_value").value_or(""),
                         present(row, "option_2_value").value_or(""),
                         present(row, "option_3_value").value_or(""));
        return unclaimed();
    };
    // A row repeating one an earlier row of the item wrote (its key and barcode alike) is
    // that variant again.
    const auto repeated = [&] {
        lookup.emplace(connection.prepare(kLookup + "AND " + identity(key_column) + " = ? AND " +
                                          identity("barcode") + " = ? ORDER BY id LIMIT 1"));
        lookup->bind_all(product_id, code ? *code : *sku, *barcode);
        return lookup->step();
    };
    bool hit = false;
    if (!absent) {
        hit = key_column.empty() || !barcode ? lookup->step() : unclaimed() || repeated();
    }
    const bool by_former = !hit && !fresh && by_former_keys();
    hit = hit || by_former;
    if (!hit) {
        lookup.reset();
        connection
            .prepare(
                R"sql(
                    INSERT INTO product_variants (product_id, external_variant_code, sku, barcode,
                    purchase_price, sale_price, currency, tax_rate, stock_quantity, stock_unknown, weight,
                    desi, option_1_name, option_1_value, option_2_name, option_2_value, option_3_name,
                    option_3_value, data_hash, last_seen_at, created_at, updated_at)
                    VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)
                )sql")
            .bind_all(product_id, present(row, "external_variant_code"), sku, barcode, purchase_price,
                      sale_price, currency, tax_rate, stock, stock_unknown, weight, desi, option_1, value_1,
                      option_2, value_2, option_3, value_3, data_hash, time_stamp, time_stamp, time_stamp)
            .run();
        if (found) found->ids.push_back(connection.last_insert_rowid());
        return {connection.last_insert_rowid(), true};
    }

    const std::int64_t id = lookup->column_int64(0);
    if (found) found->ids.push_back(id);
    const std::optional<double> stored_price =
        lookup->is_null(kStoredSalePrice) ? std::nullopt
                                          : std::optional<double>(lookup->column_double(kStoredSalePrice));
    if (lookup->is_null(kStoredCurrency) || lookup->is_null(kStoredStock)) {
        throw Error(
            "error occurred while decoding column: unexpected null for a variant's currency or stock");
    }
    const std::string stored_currency = lookup->column_text(kStoredCurrency);
    const std::int64_t stored_stock = lookup->column_int64(kStoredStock);
    const ColumnValue values[] = {value_of(sku),
                                  value_of(barcode),
                                  value_of(purchase_price),
                                  value_of(sale_price),
                                  value_of(sale_price),
                                  currency,
                                  tax_rate,
                                  stock,
                                  stock_unknown,
                                  value_of(weight),
                                  value_of(desi),
                                  value_of(option_1),
                                  value_of(value_1),
                                  value_of(option_2),
                                  value_of(value_2),
                                  value_of(option_3),
                                  value_of(value_3),
                                  std::string_view(data_hash),
                                  std::string_view(time_stamp),
                                  std::monostate{},
                                  std::int64_t{0},
                                  std::monostate{},
                                  std::string_view(time_stamp)};
    static_assert(std::size(values) == std::size(kVariantUpdateColumns));
    ChangedColumns update("product_variants", kVariantUpdateColumns);
    update.compare(*lookup, values);
    lookup.reset();
    // Found by another key: the code the feed now gives is its code (unless set by hand).
    if (by_former && code) {
        const ImportHandEdits::Variant* edited = hand ? hand->find(id) : nullptr;
        if (!edited || !edited->feed_value("external_variant_code")) {
            connection.execute(
                R"sql(UPDATE product_variants SET external_variant_code = ? WHERE id = ? AND external_variant_code IS NOT ?)sql",
                *code, id, *code);
        }
    }
    // A value the feed does not give keeps the stored one: a price fixed by hand survives
    // an item without a price.
    const auto keep_unless_given = [&](std::string_view column, bool given) {
        if (!given) update.keep_stored(*variant_update_column(column));
    };
    keep_unless_given("sku", sku.has_value());
    keep_unless_given("barcode", barcode.has_value());
    keep_unless_given("purchase_price", purchase_price.has_value());
    keep_unless_given("sale_price", sale_price.has_value());
    keep_unless_given("calculated_price", sale_price.has_value());
    keep_unless_given("currency", present(row, "currency").has_value());
    keep_unless_given("tax_rate", feed_tax_rate.has_value());
    // An unknown stock stores no figure (0 beside the mark) and is no stock change.
    keep_unless_given("stock_quantity", feed_stock.has_value() || stock_unknown != 0);
    keep_unless_given("stock_unknown", stock_unknown_text.has_value());
    keep_unless_given("weight", weight.has_value());
    keep_unless_given("desi", desi.has_value());
    if (hand) apply_hand_edits(connection, *hand, id, row, update);

    const std::optional<double> new_price = sale_price ? sale_price : stored_price;
    const std::int64_t new_stock = feed_stock ? stock : stored_stock;
    const std::string_view new_currency =
        present(row, "currency") ? currency : std::string_view(stored_currency);
    if (const auto change = import::classify_price_stock_change(stored_price, stored_stock, stored_currency,
                                                                new_price, new_stock, new_currency)) {
        connection.execute(
            R"sql(
                INSERT INTO product_changes (product_id, variant_id, change_type, old_value, new_value,
                detected_at, status, import_batch_id) VALUES (?, ?, ?, ?, ?, ?, 'pending', ?)
            )sql",
            product_id, id, *change, price_stock_value_json(stored_currency, stored_price, stored_stock),
            price_stock_value_json(new_currency, new_price, new_stock), time_stamp, import_batch_id);
    }
    update.write(connection, values);
    return {id, false};
}

}  // namespace velmora::xml_import
