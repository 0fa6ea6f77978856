/*
 * Keeps the source's hand-edit rows mirrored in memory and changes row and copy together as the
 * import keeps or overwrites a field. `load` fills the maps, and `begin_chunk` reads them again
 * when another connection has committed. Before a change the old entry and counts go into `item_`;
 * `keep_item` passes that log on to `chunk_`, while `drop_item` and `rollback_chunk` play it back.
 * That restores memory only: the caller rolls back the database itself. `summary` turns the counts
 * and listed entries into the report.
 */
#include "core/xml_import/import_hand_edits.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "core/products/product_hand_edits.hpp"
#include "core/products/variant_hand_edits.hpp"

namespace velmora::xml_import {

// Two kinds of nothing: a null pointer means the field is not hand-set, a pointer to an empty
// optional means it is, but the feed gives no value. The pointer goes stale when `fields` changes.
const std::optional<std::string>* ImportHandEdits::Variant::feed_value(std::string_view field) const {
    for (const auto& [name, value] : fields) {
        if (name == field) return &value;
    }
    return nullptr;
}

namespace {

// SQLite changes this number when another connection commits, not on this connection's own writes,
// so what the run itself updates causes no new reading. Numbers from two connections cannot be
// compared.
std::int64_t data_version(db::Connection& connection) {
    db::Statement stmt = connection.prepare(R"sql(PRAGMA data_version)sql");
    return stmt.step() ? stmt.column_int64(0) : 0;
}

}  // namespace

ImportHandEdits ImportHandEdits::load(db::Connection& connection, std::int64_t source_id) {
    ImportHandEdits edits;
    edits.source_id_ = source_id;
    edits.read(connection);
    return edits;
}

void ImportHandEdits::refresh(db::Connection& connection) {
    if (data_version(connection) != data_version_) read(connection);
}

void ImportHandEdits::read(db::Connection& connection) {
    // Taken before the rows: a commit landing in between is then at worst read twice, where a
    // number taken later would hide it.
    data_version_ = data_version(connection);
    variants_.clear();
    identity_products_.clear();
    products_.clear();
    names_edited_ = false;
    db::Statement stmt = connection.prepare(R"sql(
        SELECT h.variant_id, v.product_id, p.name, COALESCE(v.external_variant_code, v.sku, v.barcode), h.field,
        h.feed_value FROM product_variant_hand_edits h JOIN product_variants v ON v.id = h.variant_id
        JOIN products p ON p.id = v.product_id WHERE p.xml_source_id = ? ORDER BY h.variant_id, h.field
    )sql");
    stmt.bind_all(source_id_);
    while (stmt.step()) {
        // Rows come one per field, so `[]` makes the entry at a variant's first row and finds it
        // again for the next: a variant with `barcode` and `sku` edited ends as one entry with two
        // fields.
        Variant& variant = variants_[stmt.column_int64(0)];
        variant.product_id = stmt.column_int64(1);
        variant.product_name = stmt.column_text(2);
        variant.label = stmt.column_optional_text(3);
        std::string field = stmt.column_text(4);
        // Looked up before `field` is moved away below. The set changes only in this method, so
        // the undo logs need not hold it, and a product stays in it until the next reading even if
        // the field is overwritten.
        const products::HandEditField* known = products::hand_edit_field(field);
        if (known && known->identity) identity_products_.insert(variant.product_id);
        variant.fields.emplace_back(std::move(field), stmt.column_optional_text(5));
    }
    db::Statement products = connection.prepare(R"sql(
        SELECT h.product_id, h.field, h.feed_value, p.name FROM product_hand_edits h
        JOIN products p ON p.id = h.product_id WHERE p.xml_source_id = ? ORDER BY h.product_id, h.field
    )sql");
    products.bind_all(source_id_);
    while (products.step()) {
        std::string field = products.column_text(1);
        if (field == "name") names_edited_ = true;
        Product& product = products_[products.column_int64(0)];
        product.name = products.column_text(3);
        product.fields.emplace_back(std::move(field), products.column_optional_text(2));
    }
}

// A found entry may have no fields left, as `overwritten` can empty `fields` but keeps the entry.
// The pointer lasts until the maps are read again.
const ImportHandEdits::Variant* ImportHandEdits::find(std::int64_t variant_id) const {
    if (variants_.empty()) return nullptr;
    const auto found = variants_.find(variant_id);
    return found == variants_.end() ? nullptr : &found->second;
}

const ImportHandEdits::Product* ImportHandEdits::find_product(std::int64_t product_id) const {
    if (products_.empty()) return nullptr;
    const auto found = products_.find(product_id);
    return found == products_.end() ? nullptr : &found->second;
}

// Must run before the change it covers. The counts are saved once per item, so they are those from
// before its first change. `at` throws for a product without an entry.
void ImportHandEdits::before_product_change(std::int64_t product_id) {
    if (!item_.counts) item_.counts = counts_;
    item_.products.emplace_back(product_id, products_.at(product_id));
}

void ImportHandEdits::kept_product(db::Connection& connection, std::int64_t product_id,
                                   std::string_view field, const std::optional<std::string>& feed_value,
                                   bool differs) {
    Product& product = products_.at(product_id);
    auto entry = std::find_if(product.fields.begin(), product.fields.end(),
                              [&](const auto& known) { return known.first == field; });
    if (entry == product.fields.end()) return;
    // Nothing to count and nothing to store. With "A" stored, feed "A" and `differs` true is
    // counted but not written; feed "B" and `differs` false is written but not counted.
    if (!differs && entry->second == feed_value) return;
    before_product_change(product_id);
    if (differs) {
        const products::ProductHandEditField* known = products::product_hand_edit_field(field);
        name_kept({.product_id = product_id,
                   .product_name = product.name,
                   .field = std::string(field),
                   .field_label = std::string(known ? known->label : field)});
    }
    if (entry->second == feed_value) return;
    connection.execute(
        R"sql(UPDATE product_hand_edits SET feed_value = ? WHERE product_id = ? AND field = ?)sql",
        feed_value, product_id, field);
    entry->second = feed_value;
}

void ImportHandEdits::before_change(std::int64_t variant_id) {
    if (!item_.counts) item_.counts = counts_;
    item_.variants.emplace_back(variant_id, variants_.at(variant_id));
}

void ImportHandEdits::kept(db::Connection& connection, std::int64_t variant_id, std::string_view field,
                           const std::optional<std::string>& feed_value, bool differs) {
    Variant& variant = variants_.at(variant_id);
    const std::optional<std::string>* known = variant.feed_value(field);
    // Unlike in kept_product, a field without an entry still goes on when it differs: it is
    // counted, and the loop at the end finds nothing to update.
    if (!differs && (!known || *known == feed_value)) return;
    before_change(variant_id);
    if (differs) {
        ++counts_.kept;
        if (counts_.codes_listed < kListedHandEdits) {
            const products::HandEditField* label = products::hand_edit_field(field);
            // An undo sets the count back but leaves the dropped entry in the vector. With 3
            // listed, a dropped fourth leaves 4 elements and a count of 3; the resize cuts it off
            // before the next is added.
            codes_listed_.resize(counts_.codes_listed);
            codes_listed_.push_back({.product_id = variant.product_id,
                                     .variant_id = variant_id,
                                     .product_name = variant.product_name,
                                     .variant_label = variant.label,
                                     .field = std::string(field),
                                     .field_label = std::string(label ? label->label : field)});
            ++counts_.codes_listed;
        }
    }
    for (auto& [name, value] : variant.fields) {
        if (name != field || value == feed_value) continue;
        connection.execute(
            R"sql(UPDATE product_variant_hand_edits SET feed_value = ? WHERE variant_id = ? AND field = ?)sql",
            feed_value, variant_id, field);
        value = feed_value;
    }
}

// No SQL here, since the stored feed value still holds. The variant is logged all the same,
// because that also saves the counts.
void ImportHandEdits::kept_unchanged(std::int64_t variant_id, std::string_view field) {
    before_change(variant_id);
    const Variant& variant = variants_.at(variant_id);
    const products::HandEditField* known = products::hand_edit_field(field);
    name_kept({.product_id = variant.product_id,
               .variant_id = variant_id,
               .product_name = variant.product_name,
               .variant_label = variant.label,
               .field = std::string(field),
               .field_label = std::string(known ? known->label : field)});
}

void ImportHandEdits::name_kept(XmlOverwrittenHandEdit entry) {
    ++counts_.kept_product;
    if (counts_.kept_listed >= kListedHandEdits) return;
    kept_listed_.resize(counts_.kept_listed);
    kept_listed_.push_back(std::move(entry));
    ++counts_.kept_listed;
}

void ImportHandEdits::overwritten(db::Connection& connection, std::int64_t variant_id,
                                  std::string_view field) {
    // Logs the variant with the field still in it, so an undo brings the field back.
    before_change(variant_id);
    connection.execute(R"sql(DELETE FROM product_variant_hand_edits WHERE variant_id = ? AND field = ?)sql",
                       variant_id, field);
    Variant& variant = variants_.at(variant_id);
    std::erase_if(variant.fields, [&](const auto& entry) { return entry.first == field; });
    ++counts_.overwritten;
    if (counts_.listed < kListedHandEdits) {
        const products::HandEditField* known = products::hand_edit_field(field);
        listed_.resize(counts_.listed);
        listed_.push_back({.product_id = variant.product_id,
                           .variant_id = variant_id,
                           .product_name = variant.product_name,
                           .variant_label = variant.label,
                           .field = std::string(field),
                           .field_label = std::string(known ? known->label : field)});
        ++counts_.listed;
    }
}

void ImportHandEdits::undo(Undo& log) {
    // Newest first, so the oldest copy is assigned last. A variant logged with {sku, price} and
    // then with {price} ends with both fields again.
    for (auto entry = log.variants.rbegin(); entry != log.variants.rend(); ++entry)
        variants_.insert_or_assign(entry->first, std::move(entry->second));
    for (auto entry = log.products.rbegin(); entry != log.products.rend(); ++entry)
        products_.insert_or_assign(entry->first, std::move(entry->second));
    if (log.counts) counts_ = *log.counts;
    // Emptied, so a second undo changes nothing; rollback_chunk may follow a drop_item.
    log = {};
}

void ImportHandEdits::keep_item() {
    // Only the first logged counts matter: if the chunk began at 4 kept and a later item at 6, a
    // rollback must return to 4.
    if (item_.counts && !chunk_.counts) chunk_.counts = item_.counts;
    std::move(item_.variants.begin(), item_.variants.end(), std::back_inserter(chunk_.variants));
    std::move(item_.products.begin(), item_.products.end(), std::back_inserter(chunk_.products));
    item_ = {};
}

void ImportHandEdits::drop_item() { undo(item_); }

void ImportHandEdits::begin_chunk(db::Connection& connection) {
    // Throws away the last chunk's log, which makes its changes final. It goes before the reading,
    // as old copies must not be put over fresh entries.
    chunk_ = {};
    refresh(connection);
}

void ImportHandEdits::rollback_chunk() {
    // The open item first: its copies are newer than the chunk's, which must have the last word.
    undo(item_);
    undo(chunk_);
}

namespace {

// "<product> (<variant>) <field>, …" of the first few entries, and how many more.
std::string named_fields(const std::vector<XmlOverwrittenHandEdit>& entries, std::uint64_t count) {
    constexpr std::size_t kNamed = 5;
    std::string named;
    for (std::size_t i = 0; i < entries.size() && i < kNamed; ++i) {
        const XmlOverwrittenHandEdit& edit = entries[i];
        if (i > 0) named += ", ";
        named += edit.variant_label
                     ? fmt::format("{} ({}) {}", edit.product_name, *edit.variant_label, edit.field_label)
                     : fmt::format("{} {}", edit.product_name, edit.field_label);
    }
    // `count` is the full number, not the length of the list: at 5 nothing is added, at 8 the text
    // says 3 more.
    if (count > kNamed) named += fmt::format(" ve {} alan daha", count - kNamed);
    return named;
}

}  // namespace

XmlHandEditSummary ImportHandEdits::summary() const {
    XmlHandEditSummary summary;
    summary.kept_fields = counts_.kept;
    summary.overwritten_fields = counts_.overwritten;
    summary.kept_product_fields = counts_.kept_product;
    // Cut to the counts, because the vectors may still end in entries of an undone item.
    summary.overwritten.assign(listed_.begin(),
                               listed_.begin() + static_cast<std::ptrdiff_t>(counts_.listed));
    summary.kept.assign(kept_listed_.begin(),
                        kept_listed_.begin() + static_cast<std::ptrdiff_t>(counts_.kept_listed));
    std::vector<std::string> lines;
    if (counts_.overwritten > 0) {
        lines.push_back(fmt::format("Elle düzeltilen {} alan feed'den güncellendi: {}.", counts_.overwritten,
                                    named_fields(summary.overwritten, counts_.overwritten)));
    }
    if (counts_.kept > 0) {
        // Kept codes are named in the message only; `summary.kept` holds the entries of name_kept.
        const std::vector<XmlOverwrittenHandEdit> codes(
            codes_listed_.begin(), codes_listed_.begin() + static_cast<std::ptrdiff_t>(counts_.codes_listed));
        lines.push_back(
            fmt::format("Elle girilen {} SKU/barkod korundu: {}; feed'deki farklı değer Varyantlar "
                        "listesinde gösteriliyor.",
                        counts_.kept, named_fields(codes, counts_.kept)));
    }
    if (counts_.kept_product > 0) {
        lines.push_back(fmt::format("{} ürün alanı elle düzeltildiği için korundu: {}.", counts_.kept_product,
                                    named_fields(summary.kept, counts_.kept_product)));
    }
    if (!lines.empty()) {
        std::string message = lines.front();
        for (std::size_t i = 1; i < lines.size(); ++i) message += " " + lines[i];
        summary.message = std::move(message);
    }
    return summary;
}

}  // namespace velmora::xml_import
