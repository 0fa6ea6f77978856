#pragma once
// The part of an import's answer that tells what became of the fields the seller set by
// hand on its source's variants.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/record.hpp"

namespace velmora::xml_import {

//! A field the seller set by hand that an import overwrote with the feed's value, or kept
//! (a product's own field has no variant: its id 0).
struct XmlOverwrittenHandEdit {
    std::int64_t product_id = 0;
    std::int64_t variant_id = 0;
    std::string product_name;
    //! The variant's code, SKU or barcode as the run found it, if any.
    std::optional<std::string> variant_label;
    std::string field;
    std::string field_label;
};
VELMORA_RECORD(XmlOverwrittenHandEdit, product_id, variant_id, product_name, variant_label, field,
               field_label)

//! Hand-set fields an import met: SKUs and barcodes it kept against a differing feed
//! value, the other variant fields it overwrote (the first kListedHandEdits named), and
//! the fields it kept as the seller set them (`kept_product_fields`, the first
//! kListedHandEdits named in `kept`): the product's brand, category, name, description
//! and option names against a feed that gives another value or none, and a variant's
//! price, stock or measure while the feed gives what it gave when the seller set it.
struct XmlHandEditSummary {
    std::uint64_t kept_fields = 0;
    std::uint64_t overwritten_fields = 0;
    std::vector<XmlOverwrittenHandEdit> overwritten;
    std::optional<std::string> message;
    std::uint64_t kept_product_fields = 0;
    std::vector<XmlOverwrittenHandEdit> kept;
};
VELMORA_RECORD(XmlHandEditSummary, kept_fields, overwritten_fields, overwritten, message, kept_product_fields,
               kept)

inline constexpr std::size_t kListedHandEdits = 100;

}  // namespace velmora::xml_import
