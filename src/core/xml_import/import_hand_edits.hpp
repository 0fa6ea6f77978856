#pragma once
// The hand-set fields of one import run's source: read when the run begins and again in
// every chunk transaction after another connection committed (so a fix the seller saved
// while the run goes on is read in the transaction that writes its product), kept in step
// with what the run writes, and counted for its report. What an item or a chunk changed
// is taken back when its writes are rolled back.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/database/connection.hpp"
#include "core/xml_import/hand_edit_summary.hpp"

namespace velmora::xml_import {

class ImportHandEdits {
public:
    //! A variant with fields set by hand: field to the value the feed knows it by.
    struct Variant {
        std::int64_t product_id = 0;
        std::string product_name;
        std::optional<std::string> label;
        std::vector<std::pair<std::string, std::optional<std::string>>> fields;

        const std::optional<std::string>* feed_value(std::string_view field) const;
    };

    //! A product with fields set by hand: field to the value the feed last gave.
    struct Product {
        std::string name;
        std::vector<std::pair<std::string, std::optional<std::string>>> fields;
    };

    //! The hand-set fields of the source's products and of their variants.
    static ImportHandEdits load(db::Connection& connection, std::int64_t source_id);
    //! Read again when another connection committed since the last reading; runs inside
    //! the chunk transaction that has just begun.
    void refresh(db::Connection& connection);

    //! True when a variant of the product has a code or an option value set by hand: its
    //! look-ups then go by the values the feed knows its variants by.
    bool identity_edited(std::int64_t product_id) const { return identity_products_.contains(product_id); }
    //! The variant's hand-set fields, or null.
    const Variant* find(std::int64_t variant_id) const;

    //! The product's hand-set fields, or null.
    const Product* find_product(std::int64_t product_id) const;
    //! True when the seller renamed some product of the source: a product is then also
    //! found by the name the feed knows it by.
    bool names_edited() const { return names_edited_; }
    //! The import kept the product's hand-set `field` where the feed gives `feed_value`
    //! (none when it gives no value), which is stored beside it when it changed; counted
    //! when it `differs` from the hand value.
    void kept_product(db::Connection& connection, std::int64_t product_id, std::string_view field,
                      const std::optional<std::string>& feed_value, bool differs);

    //! The import kept the hand-set `field` where the feed gives `feed_value`, which is
    //! stored beside it when it changed; counted as kept when it `differs` from the hand value.
    void kept(db::Connection& connection, std::int64_t variant_id, std::string_view field,
              const std::optional<std::string>& feed_value, bool differs);
    //! The import kept the hand-set `field` (a price, stock or measure) because the feed
    //! still gives the value it gave when the seller set it; counted and named.
    void kept_unchanged(std::int64_t variant_id, std::string_view field);
    //! The import wrote the feed's value over the hand-set `field`: it is no longer hand-set.
    void overwritten(db::Connection& connection, std::int64_t variant_id, std::string_view field);

    void keep_item();
    void drop_item();
    //! A chunk transaction has begun on `connection`.
    void begin_chunk(db::Connection& connection);
    void rollback_chunk();

    //! The run's report of the fields it met.
    XmlHandEditSummary summary() const;

private:
    struct Counts {
        std::uint64_t kept = 0;
        std::uint64_t overwritten = 0;
        std::size_t listed = 0;
        std::uint64_t kept_product = 0;
        std::size_t kept_listed = 0;
        std::size_t codes_listed = 0;  // kept codes, SKUs and barcodes named
    };
    struct Undo {
        std::optional<Counts> counts;
        std::vector<std::pair<std::int64_t, Variant>> variants;  // as they were before, newest last
        std::vector<std::pair<std::int64_t, Product>> products;  // likewise
    };
    void before_change(std::int64_t variant_id);
    void before_product_change(std::int64_t product_id);
    void name_kept(XmlOverwrittenHandEdit entry);
    void undo(Undo& log);
    void read(db::Connection& connection);

    std::unordered_map<std::int64_t, Variant> variants_;
    std::unordered_set<std::int64_t> identity_products_;
    std::unordered_map<std::int64_t, Product> products_;
    bool names_edited_ = false;
    std::int64_t source_id_ = 0;
    std::int64_t data_version_ = 0;
    Counts counts_;
    std::vector<XmlOverwrittenHandEdit> listed_;
    std::vector<XmlOverwrittenHandEdit> kept_listed_;
    std::vector<XmlOverwrittenHandEdit> codes_listed_;
    Undo item_;
    Undo chunk_;
};

}  // namespace velmora::xml_import
