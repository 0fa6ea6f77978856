#pragma once
// The normalised keys of the local catalogue tables, one function per table. Every
// writer of these tables (the catalogue commands, the manual product, the XML catalogue
// decisions and the feed import) forms a row's key through the function of its table and
// looks rows up by it, so one entry never becomes two rows because two writers spelled
// its key differently.
//
// Each function takes the text as the user or the feed gave it; trimming is part of the
// key. The display text a writer stores beside the key is the trimmed text
// (`text::trim`), unchanged otherwise.

#include <string>
#include <string_view>

namespace velmora::catalog {

//! `local_brands.normalized_name`: the name trimmed of Unicode White_Space, then in
//! default Unicode full lower case (root locale: "I" gives "i", "İ" gives "i" with a
//! combining dot above; "ı", "ş", "ğ", "ü", "ö", "ç" stay). No Turkish folding, no
//! change of inner spaces or punctuation: "IŞIK" gives "işik", "Nike " gives "nike".
std::string local_brand_key(std::string_view name);

//! `local_categories.normalized_path`: the full path (levels joined by " > ") trimmed,
//! then in default Unicode full lower case, by the same rule as brand keys. Separators
//! and inner spaces stay as they are: "Giyim>Elbise" and "Giyim > Elbise" are two keys.
std::string local_category_key(std::string_view full_path);

//! `local_options.normalized_name`: the name trimmed, then Turkish-folded ("İ" and "I"
//! give "i", full lower case, then ı ğ ü ş ö ç give i g u s o c). This is the form of
//! the seeded options' keys ("Ağırlık" is keyed "agirlik"), so saving "Ağırlık",
//! "AĞIRLIK" or "Agirlik" finds the seeded row instead of adding a second one.
std::string local_option_key(std::string_view name);

//! `local_option_values.normalized_value` (unique per option): the value trimmed and
//! Turkish-folded by the rule of option keys; "Kırmızı", "KIRMIZI" and "kirmizi" are
//! one value, the seeded one.
std::string local_option_value_key(std::string_view value);

}  // namespace velmora::catalog
