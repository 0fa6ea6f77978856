/*
 * Guesses the structure of an XML feed: which element is a product, which fields it offers and how
 * variants are laid out. A first pass over the text gathers path statistics, from which repeating
 * elements are scored as product nodes; a second pass reads the first product at the best path for
 * samples and attributes. Fields told apart by an attribute value are then split up, and the
 * variant mode is chosen from the variant scores or the product's own fields. Name comparisons go
 * through `normalize_field_name`, and the scores are fixed points added per clue, so changing one
 * weight shifts the thresholds and confidences that depend on it.
 */
#include "core/import/xml_analysis.hpp"

#include <algorithm>
#include <unordered_map>

#include "core/import/product_node_reader.hpp"
#include "core/import/xml_analysis_passes.hpp"
#include "core/import/xml_reader.hpp"
#include "platform/text.hpp"

namespace velmora::import {
namespace {

using namespace analysis;

// One kind of product field: the label reported in `matched_fields` and the names that count as a
// sign of it.
struct AliasGroup {
    std::string_view label;
    std::vector<std::string_view> aliases;
};

// Built once on first use and shared afterwards. Each group adds to a candidate's score once,
// however many fields match it, so splitting a group in two raises the possible score by 25.
const std::vector<AliasGroup>& product_field_aliases() {
    static const std::vector<AliasGroup> groups = {
        {"Ürün adı", {"name", "productname", "product_name", "urunadi", "urun_adi", "title"}},
        {"Fiyat", {"price", "saleprice", "sale_price", "fiyat", "satisfiyati", "kdvlifiyat"}},
        {"Stok", {"stock", "quantity", "qty", "stok", "stokmiktari", "stock_quantity"}},
        {"Barkod", {"barcode", "barkod", "gtin", "ean"}},
        {"SKU", {"sku", "stockcode", "stok_kodu", "stokkodu", "model"}},
        {"Marka", {"brand", "marka", "manufacturer"}},
        {"Kategori", {"category", "categorypath", "kategori", "kategoriadi"}},
        {"Görsel", {"image", "imageurl", "img", "resim", "resimurl", "picture", "photo", "foto", "gorsel"}},
        {"Grup kodu", {"groupcode", "group_code", "grupkodu", "parentcode"}},
    };
    return groups;
}

// Compared as whole words with the normalised last segment, unlike the alias lists, which match
// inside a name: "urun" counts here, "urunler" does not.
constexpr std::string_view kProductLikeSegments[] = {"urun",    "item",    "stock",
                                                     "product", "variant", "products"};
// Matched anywhere inside the last segment, so a name such as "UrunVaryantlari" counts through
// "varyant".
constexpr std::string_view kVariantContainerNames[] = {"variant",    "variants", "varyant",
                                                       "varyantlar", "option",   "options"};
constexpr std::string_view kVariantIdentityAliases[] = {
    "variantcode", "variant_code", "varyantkodu", "varyant_kodu", "barcode", "barkod", "sku", "stokkodu"};
constexpr std::string_view kVariantPriceStockAliases[] = {"price", "saleprice", "fiyat", "stock",
                                                          "stok",  "quantity",  "qty"};
constexpr std::string_view kGroupCodeAliases[] = {"groupcode",   "group_code",     "grupkodu",
                                                  "grup_kodu",   "parentcode",     "parent_code",
                                                  "anaurunkodu", "mainproductcode"};
// Matched inside the field's path below the element in question, so a field in a nested "variant"
// group counts as an option field through the group's name.
constexpr std::string_view kOptionFieldWords[] = {
    "color",    "colour",   "renk",  "size",   "beden",   "numara",  "boy",     "boyut",    "uzunluk",
    "material", "materyal", "desen", "option", "secenek", "varyant", "variant", "attribute"};

// Applied after sorting, so the best candidates are the ones kept.
constexpr std::size_t kMaxNodeCandidates = 20;

// Counts the non-empty segments without allocating: "/a//b/" has depth 2.
std::uint64_t depth_of(std::string_view path) {
    std::uint64_t depth = 0;
    bool in_segment = false;
    for (const char c : path) {
        if (c == '/') {
            in_segment = false;
        } else if (!in_segment) {
            in_segment = true;
            ++depth;
        }
    }
    return depth;
}

// True for words of only a-z and 0-9, which `normalize_field_name` would return unchanged;
// `contains_any` uses this to skip that work.
bool is_normalised(std::string_view word) {
    return std::all_of(word.begin(), word.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

// Searches for each word inside the name rather than comparing the two, so "brandname" matches
// both "name" and "brand". `normalised` must already be normalised; list words with an underscore
// are normalised here, "urun_adi" becoming "urunadi".
bool contains_any(std::string_view normalised, std::span<const std::string_view> words) {
    for (const std::string_view word : words) {
        const bool found = is_normalised(word)
                               ? normalised.find(word) != std::string_view::npos
                               : normalised.find(normalize_field_name(word)) != std::string_view::npos;
        if (found) return true;
    }
    return false;
}

// <attribute name="Beden">M</attribute>): each value of that attribute is a field of its own.
struct KeyedElement {
    // Plain path of the element, without any attribute condition.
    std::string path;
    std::string attribute;
    // Each offered value with the texts its elements held, in document order.
    std::vector<std::pair<std::string, std::vector<std::string>>> values;
};

// Compared with the normalised attribute name as a whole, so "Name" counts and "filename" does
// not.
constexpr std::string_view kNameLikeAttributes[] = {"name", "ad", "adi", "isim", "key"};

// The path of the field that one attribute value names; absent for a value that the path
// form cannot carry.
std::optional<std::string> keyed_field_path(std::string_view element, std::string_view attribute,
                                            std::string_view value) {
    // A slash would split the path at the wrong place, and brackets would blur where the condition
    // ends.
    if (value.find_first_of("/[]") != std::string_view::npos) return std::nullopt;
    // Single quotes are the default; a value containing one is put in double quotes, and a value
    // with both kinds cannot be written. Value "Beden" of attribute "name" on "/u/urun/ozellik"
    // gives "/u/urun/ozellik[@name='Beden']".
    const bool single = value.find('\'') != std::string_view::npos;
    if (single && value.find('"') != std::string_view::npos) return std::nullopt;
    const char quote = single ? '"' : '\'';
    std::string path(element);
    path += "[@";
    path += attribute;
    path += '=';
    path += quote;
    path += value;
    path += quote;
    path += ']';
    return path;
}

// Elements of the first product that repeat under one parent with a distinguishing attribute:
// one present on every occurrence, whose values differ among the siblings of each parent
// and recur over the feed (so an id is never one). A name-like attribute is preferred;
// otherwise the first one that qualifies.
std::vector<KeyedElement> keyed_elements(const std::vector<AttributedElement>& attributed,
                                         const PathStatistics& stats) {
    // The map has no order of its own, so `order` keeps the paths as they first appear, which
    // makes the result the same on each run.
    std::vector<std::string> order;
    std::unordered_map<std::string, std::vector<const AttributedElement*>> by_path;
    for (const AttributedElement& element : attributed) {
        auto& list = by_path[element.path];
        if (list.empty()) order.push_back(element.path);
        // Points into `attributed`, which must stay unchanged while the map is in use.
        list.push_back(&element);
    }
    std::vector<KeyedElement> keyed;
    for (const std::string& path : order) {
        const auto& occurrences = by_path[path];
        // An element seen once has no sibling to be told apart from, and one without any text
        // would offer no field.
        if (occurrences.size() < 2) continue;
        if (std::none_of(occurrences.begin(), occurrences.end(), [](auto* e) { return e->text.has_value(); }))
            continue;
        const auto value_of = [](const AttributedElement& element,
                                 std::string_view name) -> std::optional<std::string_view> {
            for (const auto& [key, value] : element.attributes) {
                if (key == name) return value;
            }
            return std::nullopt;
        };
        // Tests an attribute in two ways: its values must recur over the feed according to the
        // first pass, and in the first product it must be present on each occurrence without
        // repeating a value among siblings.
        const auto distinguishes = [&](const std::string& name) {
            const auto values = stats.attribute_values.find(path + "/@" + name);
            if (values == stats.attribute_values.end() || !values->second.recurs()) return false;
            std::unordered_map<std::uint64_t, std::vector<std::string_view>> seen;
            bool repeated = false;
            for (const AttributedElement* element : occurrences) {
                const auto value = value_of(*element, name);
                if (!value) return false;
                // Values are compared per parent, so "Beden" may appear once under each of two
                // parents but not twice under the same one.
                auto& siblings = seen[element->parent];
                if (std::find(siblings.begin(), siblings.end(), *value) != siblings.end()) return false;
                siblings.push_back(*value);
                repeated = repeated || siblings.size() > 1;
            }
            // At least one parent must hold two or more of the elements; with a single one under
            // each parent there is nothing to distinguish.
            return repeated;
        };
        std::optional<std::string> chosen;
        // Looking at the first occurrence's attributes is enough, since one that qualifies must be
        // on them all. A name-like attribute ends the search; otherwise the first that qualified
        // stays chosen.
        for (const auto& [name, value] : occurrences.front()->attributes) {
            if (!distinguishes(name)) continue;
            const std::string folded = normalize_field_name(name);
            if (std::find(std::begin(kNameLikeAttributes), std::end(kNameLikeAttributes), folded) !=
                std::end(kNameLikeAttributes)) {
                chosen = name;
                break;
            }
            if (!chosen) chosen = name;
        }
        if (!chosen) continue;
        KeyedElement element{path, *chosen, {}};
        for (const AttributedElement* occurrence : occurrences) {
            // Safe to dereference, because `distinguishes` accepted the attribute only after
            // finding it on each occurrence.
            const std::string value(*value_of(*occurrence, *chosen));
            auto found = std::find_if(element.values.begin(), element.values.end(),
                                      [&](const auto& entry) { return entry.first == value; });
            if (found == element.values.end()) {
                element.values.emplace_back(value, std::vector<std::string>{});
                // The insertion may have moved the vector's storage, so the iterator is taken
                // afresh.
                found = std::prev(element.values.end());
            }
            if (occurrence->text) found->second.push_back(*occurrence->text);
        }
        // Later steps rely on this: each value left has at least one text and a path that can be
        // written, so they take the first text and the path without checking.
        std::erase_if(element.values, [&](const auto& entry) {
            return entry.second.empty() || !keyed_field_path(path, *chosen, entry.first);
        });
        if (!element.values.empty()) keyed.push_back(std::move(element));
    }
    return keyed;
}

// The fields of the product element: its attributes and leaf elements, each element with a
// text beside its attributes or children, and a keyed element once per attribute value in
// place of its text and its distinguishing attribute.
std::vector<XmlFieldCandidate> product_fields(std::string_view product_path, const PathStatistics& stats,
                                              const std::vector<KeyedElement>& keyed) {
    // An element with attributes or children is not a leaf in this list, so its own text is
    // missing until the text paths are added below.
    std::vector<XmlFieldCandidate> fields = child_fields_of_path(product_path, stats.all_paths);
    // Skips the product path and the slash after it, which leaves the field's name relative to the
    // product.
    const std::size_t prefix = product_path.size() + 1;
    for (const std::string& path : stats.text_paths) {
        if (!is_below(path, product_path)) continue;
        const bool listed = std::any_of(fields.begin(), fields.end(),
                                        [&](const XmlFieldCandidate& field) { return field.path == path; });
        if (!listed) fields.push_back({path, path.substr(prefix), 1});
    }
    for (const KeyedElement& element : keyed) {
        const std::string attribute_path = element.path + "/@" + element.attribute;
        // The keyed fields replace the element's plain text and the attribute that tells them
        // apart; its other attributes stay in the list. With values "Renk" and "Beden", one field
        // gives way to two.
        std::erase_if(fields, [&](const XmlFieldCandidate& field) {
            return field.path == element.path || field.path == attribute_path;
        });
        for (const auto& [value, texts] : element.values) {
            const std::string path = *keyed_field_path(element.path, element.attribute, value);
            fields.push_back({path, path.substr(prefix), 1});
        }
    }
    // Additions were appended at the end, so sorting brings them into path order; the later cut to
    // `kMaxFields` follows this order as well.
    std::sort(fields.begin(), fields.end(),
              [](const XmlFieldCandidate& a, const XmlFieldCandidate& b) { return a.path < b.path; });
    return fields;
}

// The samples with each keyed value's texts right after the sample of its element.
std::vector<XmlSampleField> with_keyed_samples(std::vector<XmlSampleField> samples,
                                               const std::vector<KeyedElement>& keyed) {
    for (const KeyedElement& element : keyed) {
        std::vector<XmlSampleField> added;
        for (const auto& [value, texts] : element.values) {
            const std::string path = *keyed_field_path(element.path, element.attribute, value);
            added.push_back({path, std::string(last_segment(path)), texts.front(), texts, texts.size()});
        }
        // The element's own sample stays and the keyed ones go right behind it. If it has no
        // sample, they are appended at the end.
        auto at = std::find_if(samples.begin(), samples.end(),
                               [&](const XmlSampleField& sample) { return sample.path == element.path; });
        if (at != samples.end()) ++at;
        samples.insert(at, std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    }
    // Cut only after all insertions, so keyed samples can push later ones off the end.
    if (samples.size() > kMaxFields) samples.resize(kMaxFields);
    return samples;
}

std::vector<XmlNodeCandidate> score_node_candidates(const PathStatistics& stats) {
    std::vector<XmlNodeCandidate> candidates;
    for (const auto& [path, count] : stats.counts) {
        const std::uint64_t depth = depth_of(path);
        // A product node must repeat and cannot be the root, so a feed with a single product
        // yields no candidate from its product element.
        if (count < 2 || depth < 2) continue;
        const std::vector<XmlFieldCandidate> fields = child_fields_of_path(path, stats.all_paths);
        std::vector<std::string> names;
        names.reserve(fields.size());
        for (const XmlFieldCandidate& field : fields) names.push_back(normalize_field_name(field.name));
        XmlNodeCandidate candidate{path, count, depth, 0, {}};
        for (const AliasGroup& group : product_field_aliases()) {
            const bool matched = std::any_of(names.begin(), names.end(), [&](const std::string& name) {
                return contains_any(name, group.aliases);
            });
            if (matched) candidate.matched_fields.emplace_back(group.label);
        }
        // The count is capped at 100, so sheer repetition cannot outweigh four matched field
        // groups. A node "item" seen 250 times at depth 3 with four groups gets 100 + 100 + 35 =
        // 235.
        std::int64_t score = static_cast<std::int64_t>(std::min<std::uint64_t>(count, 100)) +
                             25 * static_cast<std::int64_t>(candidate.matched_fields.size());
        const std::string segment = normalize_field_name(last_segment(path));
        if (std::find(std::begin(kProductLikeSegments), std::end(kProductLikeSegments), segment) !=
            std::end(kProductLikeSegments)) {
            score += 35;
        }
        // Takes off 6 points at depth 7, 12 at depth 8 and so on, so a very deep node can end up
        // with a negative score.
        if (depth >= 7) score += 36 - 6 * static_cast<std::int64_t>(depth);
        candidate.score = score;
        candidates.push_back(std::move(candidate));
    }
    // Equal scores are settled by the higher count, then the shallower path, then the path itself.
    // As paths are unique, the order is fully determined.
    std::sort(candidates.begin(), candidates.end(), [](const XmlNodeCandidate& a, const XmlNodeCandidate& b) {
        if (a.score != b.score) return a.score > b.score;
        if (a.count != b.count) return a.count > b.count;
        if (a.depth != b.depth) return a.depth < b.depth;
        return a.path < b.path;
    });
    if (candidates.size() > kMaxNodeCandidates) candidates.resize(kMaxNodeCandidates);
    return candidates;
}

struct XmlVariantCandidate {
    std::string path;
    std::uint64_t score = 0;
};

// Looks for elements below the product that occur more often than it does. For 10 products and 40
// "varyant" elements holding "renk" and "barkod", the score is 25 for the surplus, 25 for the
// option field, 45 for the name and 25 for the identity: 120.
std::vector<XmlVariantCandidate> score_variant_candidates(const PathStatistics& stats,
                                                          std::string_view product_path,
                                                          std::uint64_t product_count) {
    std::vector<XmlVariantCandidate> candidates;
    for (const auto& [path, count] : stats.counts) {
        // The count check also keeps the unsigned subtraction below from wrapping, and guarantees
        // a surplus of at least 1.
        if (!is_below(path, product_path) || count <= product_count) continue;
        const std::vector<XmlFieldCandidate> fields = child_fields_of_path(path, stats.all_paths);
        std::uint64_t score =
            std::min<std::uint64_t>(count - product_count, 25) + 25 * count_option_fields(fields);
        if (contains_any(normalize_field_name(last_segment(path)), kVariantContainerNames)) score += 45;
        if (has_alias_field(fields, kVariantIdentityAliases)) score += 25;
        if (has_alias_field(fields, kVariantPriceStockAliases)) score += 20;
        // With a surplus of at least 1, a container name alone passes, as does an identity field
        // together with a price or stock field. One option field without other clues needs a
        // surplus of 20.
        if (score >= 45) candidates.push_back({path, score});
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const XmlVariantCandidate& a, const XmlVariantCandidate& b) {
                  if (a.score != b.score) return a.score > b.score;
                  return a.path < b.path;
              });
    return candidates;
}

}  // namespace

// Reduces a name to a-z and 0-9 so that spellings can be compared: "Stock_Code" becomes
// "stockcode" and "ürün adı" becomes "urunadi". A name with no such characters becomes empty.
std::string normalize_field_name(std::string_view input) {
    std::string out;
    out.reserve(input.size());
    bool ascii = true;
    for (const char c : input) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            ascii = false;
            break;
        }
    }
    // Plain ASCII names take this short way, without decoding or building a lowered copy.
    if (ascii) {
        for (char c : input) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
            if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) out.push_back(c);
        }
        return out;
    }
    // Invalid UTF-8 is dealt with before lowering, so the loop below reads well-formed text.
    const std::string lower = text::to_lower(text::lossy_utf8(input));
    std::size_t pos = 0;
    while (pos < lower.size()) {
        const char32_t cp = text::next_code_point(lower, pos);
        if ((cp >= U'a' && cp <= U'z') || (cp >= U'0' && cp <= U'9')) {
            out.push_back(static_cast<char>(cp));
        } else if (cp == U'ı') {
            out.push_back('i');
        } else if (cp == U'ğ') {
            out.push_back('g');
        } else if (cp == U'ü') {
            out.push_back('u');
        } else if (cp == U'ş') {
            out.push_back('s');
        } else if (cp == U'ö') {
            out.push_back('o');
        } else if (cp == U'ç') {
            out.push_back('c');
        }
    }
    return out;
}

std::vector<XmlFieldCandidate> child_fields_of_path(std::string_view path, const XmlPathSet& all_paths) {
    std::vector<XmlFieldCandidate> fields;
    std::string prefix(path);
    prefix += '/';
    std::string below;
    // The set is sorted, so the paths below the element stand in one run starting at the prefix.
    // The trailing slash keeps a sibling such as "/u/urun2" out when the element is "/u/urun".
    for (auto it = all_paths.lower_bound(prefix); it != all_paths.end() && it->starts_with(prefix); ++it) {
        const std::string& candidate = *it;
        // Attributes are always fields; an element is one only if nothing lies below it.
        bool field = last_segment(candidate).starts_with('@');
        if (!field) {
            below.assign(candidate);
            below += '/';
            // Looking at the next entry in the set would not do: '-' and '.' sort before '/', so
            // "/p/a-b" stands between "/p/a" and "/p/a/c". A search for "/p/a/" finds the child
            // regardless.
            const auto next = all_paths.lower_bound(below);
            field = next == all_paths.end() || !next->starts_with(below);
        }
        if (field) fields.push_back({candidate, candidate.substr(prefix.size()), 1});
    }
    return fields;
}

bool has_alias_field(std::span<const XmlFieldCandidate> fields, std::span<const std::string_view> aliases) {
    for (const XmlFieldCandidate& field : fields) {
        if (contains_any(normalize_field_name(field.name), aliases)) return true;
        // The full path includes the segments above the field, so an alias in the name of an
        // enclosing element counts as well.
        if (contains_any(normalize_field_name(field.path), aliases)) return true;
    }
    return false;
}

std::size_t count_option_fields(std::span<const XmlFieldCandidate> fields) {
    std::size_t count = 0;
    for (const XmlFieldCandidate& field : fields) {
        // Only the name relative to the element is tested, not the full path; otherwise each field
        // of an element called "variant" would count as an option. A field counts once, even if
        // several words match.
        if (contains_any(normalize_field_name(field.name), kOptionFieldWords)) ++count;
    }
    return count;
}

XmlStructureAnalysis analyze_xml_structure(std::string_view text) {
    XmlStructureAnalysis result;
    result.sample_bytes = text.size();
    const PathStatistics stats = first_pass(text);
    // A broken document does not end the analysis: what was read before the error is still scored,
    // and the warning tells the user so.
    if (stats.error) {
        result.warning = "XML belgesi eksik veya bozuk (" + stats.error->describe() +
                         "); öneriler yalnızca hatadan önce okunan kısma dayanıyor.";
    }
    std::vector<XmlNodeCandidate> candidates = score_node_candidates(stats);
    // Nothing repeated deeply enough, so the result goes back with only the byte count and a
    // possible warning set.
    if (candidates.empty()) return result;

    // Refers into `candidates`, which is why that vector is moved into the result only at the very
    // end.
    const XmlNodeCandidate& best = candidates.front();
    FirstProduct first = second_pass(text, best.path);
    const std::vector<KeyedElement> keyed = keyed_elements(first.attributed, stats);
    const std::vector<XmlSampleField> samples = with_keyed_samples(std::move(first.samples), keyed);
    // The mode is decided on the attribute and leaf fields alone.
    const std::vector<XmlFieldCandidate> fields = child_fields_of_path(best.path, stats.all_paths);
    std::vector<XmlFieldCandidate> offered = product_fields(best.path, stats, keyed);
    for (XmlFieldCandidate& field : offered) {
        // Share of products with the field, by count: 30 occurrences over 40 products give 75. A
        // field repeated within products could exceed 100, hence the cap. Paths without a count,
        // such as keyed ones, keep their default.
        if (const auto seen = stats.counts.find(field.path); seen != stats.counts.end() && best.count > 0)
            field.item_percent = std::min<std::uint64_t>(100, seen->second * 100 / best.count);
        // Repeat counts come from the first product alone; a field it does not contain keeps the
        // count it was created with.
        for (const XmlSampleField& sample : samples) {
            if (sample.path == field.path) {
                field.repeat_count = sample.repeat_count;
                break;
            }
        }
    }

    const std::vector<XmlVariantCandidate> variants = score_variant_candidates(stats, best.path, best.count);
    // Checks run from the strongest clue to the weakest, and the first that holds decides. A
    // nested element wins even if the product also has a group code.
    if (!variants.empty()) {
        result.suggested_variant_mode = "nested";
        result.suggested_variant_node_path = variants.front().path;
        result.variant_confidence =
            static_cast<std::int64_t>(std::min<std::uint64_t>(variants.front().score, 100));
    } else if (has_alias_field(fields, kGroupCodeAliases) && count_option_fields(fields) > 0) {
        // Each row is one variant: a group code ties the rows together and option fields tell them
        // apart.
        result.suggested_variant_mode = "grouped_rows";
        result.variant_confidence = 85;
    } else if (count_option_fields(fields) > 0 && has_alias_field(fields, kVariantIdentityAliases)) {
        // Option and identity fields without a group code hint at variants but do not show how
        // rows belong together, hence the lower confidence.
        result.suggested_variant_mode = "auto";
        result.variant_confidence = 65;
    } else {
        result.suggested_variant_mode = "single";
        result.variant_confidence = 40;
    }

    result.suggested_product_node_path = best.path;
    // Scores can pass 100 or drop below 0 on deep paths, so both ends are clamped; a score of 235
    // is reported as 100.
    result.confidence = std::clamp<std::int64_t>(best.score, 0, 100);
    // The fields are in path order here, so the ones cut are the last by path, not the least
    // common.
    if (offered.size() > kMaxFields) offered.resize(kMaxFields);
    result.field_candidates = std::move(offered);
    result.sample_fields = samples;
    result.node_candidates = std::move(candidates);
    return result;
}

}  // namespace velmora::import
