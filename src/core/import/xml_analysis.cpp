#include "core/import/xml_analysis.hpp"

#include <algorithm>
#include <unordered_map>

#include "core/import/product_node_reader.hpp"
#include "core/import/xml_reader.hpp"
#include "platform/text.hpp"

namespace velmora::import {
namespace {

struct AliasGroup {
    std::string_view label;
    std::vector<std::string_view> aliases;
};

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

constexpr std::string_view kProductLikeSegments[] = {"urun",    "item",    "stock",
                                                     "product", "variant", "products"};
constexpr std::string_view kVariantContainerNames[] = {"variant",    "variants", "varyant",
                                                       "varyantlar", "option",   "options"};
constexpr std::string_view kVariantIdentityAliases[] = {
    "variantcode", "variant_code", "varyantkodu", "varyant_kodu", "barcode", "barkod", "sku", "stokkodu"};
constexpr std::string_view kVariantPriceStockAliases[] = {"price", "saleprice", "fiyat", "stock",
                                                          "stok",  "quantity",  "qty"};
constexpr std::string_view kGroupCodeAliases[] = {"groupcode",   "group_code",     "grupkodu",
                                                  "grup_kodu",   "parentcode",     "parent_code",
                                                  "anaurunkodu", "mainproductcode"};
constexpr std::string_view kOptionFieldWords[] = {
    "color",    "colour",   "renk",  "size",   "beden",   "numara",  "boy",     "boyut",    "uzunluk",
    "material", "materyal", "desen", "option", "secenek", "varyant", "variant", "attribute"};

constexpr std::size_t kMaxNodeCandidates = 20;
constexpr std::size_t kMaxFields = 80;

std::string_view last_segment(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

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

bool is_below(std::string_view path, std::string_view parent) {
    return path.size() > parent.size() && path[parent.size()] == '/' && path.starts_with(parent);
}

bool is_normalised(std::string_view word) {
    return std::all_of(word.begin(), word.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

bool contains_any(std::string_view normalised, std::span<const std::string_view> words) {
    for (const std::string_view word : words) {
        const bool found = is_normalised(word)
                               ? normalised.find(word) != std::string_view::npos
                               : normalised.find(normalize_field_name(word)) != std::string_view::npos;
        if (found) return true;
    }
    return false;
}

struct TransparentHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// The values one attribute path took over the whole feed: a few distinct ones that recur
// (a name such as Renk) or too many to keep (an id).
struct AttributeValues {
    static constexpr std::size_t kMaxDistinct = 64;
    std::uint64_t occurrences = 0;
    std::vector<std::string> distinct;
    bool many = false;
    //! True when the values recur: each distinct value at least twice on average.
    bool recurs() const { return !many && occurrences >= 2 * distinct.size(); }
};

// Statistics of the first pass.
struct PathStatistics {
    std::unordered_map<std::string, std::uint64_t, TransparentHash, std::equal_to<>> counts;
    XmlPathSet all_paths;
    XmlPathSet text_paths;  // element paths that held a non-blank text somewhere
    std::unordered_map<std::string, AttributeValues, TransparentHash, std::equal_to<>> attribute_values;
    std::optional<XmlReadError> error;
};

void add_attribute_paths(std::string_view element_path, std::string_view raw, PathStatistics& stats,
                         std::string& scratch, std::string& value) {
    XmlAttributeIterator attributes(raw);
    XmlAttribute attribute;
    while (attributes.next(attribute)) {
        scratch.assign(element_path);
        scratch += "/@";
        append_lossy_utf8(scratch, attribute.name);
        auto found = stats.attribute_values.find(scratch);
        if (found == stats.attribute_values.end()) {
            stats.all_paths.insert(scratch);
            found = stats.attribute_values.emplace(scratch, AttributeValues{}).first;
        }
        AttributeValues& values = found->second;
        ++values.occurrences;
        if (values.many) continue;
        value.clear();
        append_lossy_utf8(value, attribute.value);
        const std::string_view trimmed = text::trim(value);
        if (std::find(values.distinct.begin(), values.distinct.end(), trimmed) != values.distinct.end())
            continue;
        if (values.distinct.size() == AttributeValues::kMaxDistinct) {
            values.many = true;
            values.distinct.clear();
        } else {
            values.distinct.emplace_back(trimmed);
        }
    }
}

PathStatistics first_pass(std::string_view text) {
    PathStatistics stats;
    XmlReader reader(text);
    XmlEvent event;
    std::string scratch;
    std::string value;
    while (reader.next(event)) {
        if (event.kind == XmlEventKind::Text || event.kind == XmlEventKind::CData ||
            event.kind == XmlEventKind::Reference) {
            if (event.kind != XmlEventKind::Reference && is_blank_text(event.text)) continue;
            const std::string_view path = reader.path();
            if (!path.empty() && stats.text_paths.find(path) == stats.text_paths.end())
                stats.text_paths.emplace(path);
            continue;
        }
        if (event.kind != XmlEventKind::StartTag && event.kind != XmlEventKind::EmptyTag) continue;
        const std::string_view path = reader.path();
        auto found = stats.counts.find(path);
        if (found == stats.counts.end()) {
            stats.counts.emplace(std::string(path), 1);
            stats.all_paths.emplace(path);
        } else {
            ++found->second;
        }
        if (!event.text.empty()) add_attribute_paths(path, event.text, stats, scratch, value);
    }
    stats.error = reader.error();
    return stats;
}

// Samples of the first product element.
class SampleRecorder {
public:
    void record(const std::string& path, std::string name, std::string value) {
        const auto found = index_.find(path);
        if (found != index_.end()) {
            XmlSampleField& sample = samples_[found->second];
            sample.values.push_back(std::move(value));
            sample.repeat_count = sample.values.size();
            return;
        }
        index_.emplace(path, samples_.size());
        samples_.push_back({path, std::move(name), value, {value}, 1});
    }
    //! The samples recorded so far; the recorder starts again empty.
    std::vector<XmlSampleField> take() {
        if (samples_.size() > kMaxFields) samples_.resize(kMaxFields);
        std::vector<XmlSampleField> taken = std::move(samples_);
        samples_.clear();
        index_.clear();
        return taken;
    }

private:
    std::vector<XmlSampleField> samples_;
    std::unordered_map<std::string, std::size_t> index_;
};

using AttributeList = std::vector<std::pair<std::string, std::string>>;  // name, trimmed value

// Records the non-blank attributes of an element at or below the product element as
// samples and answers them.
AttributeList record_attribute_samples(std::string_view element_path, std::string_view product_path,
                                       std::string_view raw, SampleRecorder& samples) {
    AttributeList list;
    if (element_path != product_path && !is_below(element_path, product_path)) return list;
    XmlAttributeIterator attributes(raw);
    XmlAttribute attribute;
    while (attributes.next(attribute)) {
        std::string value;
        append_lossy_utf8(value, attribute.value);
        const std::string_view trimmed = text::trim(value);
        if (trimmed.empty()) continue;
        std::string name;
        append_lossy_utf8(name, attribute.name);
        std::string path(element_path);
        path += "/@";
        path += name;
        samples.record(path, "@" + name, std::string(trimmed));
        list.emplace_back(std::move(name), std::string(trimmed));
    }
    return list;
}

// The text of one element between two tags, joined from its text, CDATA and reference
// pieces as the extraction joins them: a blank piece is dropped, except white space that
// a reference produces after an earlier piece.
class PendingValue {
public:
    void add(std::string_view path, std::string_view bytes, bool reference) {
        piece_.clear();
        if (reference) {
            if (!append_reference(piece_, bytes)) return;
        } else {
            append_lossy_utf8(piece_, bytes);
        }
        if (is_blank_text(piece_) && !(reference && open_ && !piece_.empty())) return;
        if (!open_) {
            path_.assign(path);
            value_.clear();
            open_ = true;
        }
        value_ += piece_;
    }
    //! Records the joined value; answers it, or absent when it was blank.
    std::optional<std::string> flush(SampleRecorder& samples) {
        if (!open_) return std::nullopt;
        open_ = false;
        const std::string_view trimmed = text::trim(value_);
        if (trimmed.empty()) return std::nullopt;
        samples.record(path_, std::string(last_segment(path_)), std::string(trimmed));
        return std::string(trimmed);
    }

private:
    bool open_ = false;
    std::string path_;
    std::string value_;
    std::string piece_;
};

// One occurrence, in the first product, of an element that carries attributes.
struct AttributedElement {
    std::string path;
    std::uint64_t parent = 0;  // the instance number of its parent element
    AttributeList attributes;
    std::optional<std::string> text;
};

// The open elements of the first product: instance number and, for an element with
// attributes, its index among the occurrences.
struct OpenElement {
    std::uint64_t instance = 0;
    std::optional<std::size_t> occurrence;
};

struct FirstProduct {
    std::vector<XmlSampleField> samples;
    std::vector<AttributedElement> attributed;
};

// Products read for elements told apart by an attribute when the first product has none
// (a first product without options).
constexpr std::uint64_t kKeyedProducts = 50;

// Whether two of the elements are siblings of one path: a repeated element with attributes.
bool has_attributed_siblings(const std::vector<AttributedElement>& attributed) {
    std::set<std::pair<std::string_view, std::uint64_t>> seen;
    for (const AttributedElement& element : attributed) {
        if (!seen.emplace(element.path, element.parent).second) return true;
    }
    return false;
}

FirstProduct second_pass(std::string_view text, std::string_view product_path) {
    SampleRecorder samples;
    FirstProduct product;
    bool sampled = false;
    std::uint64_t products = 0;
    std::vector<OpenElement> open;
    std::uint64_t instances = 0;
    XmlReader reader(text);
    XmlEvent event;
    bool inside = false;
    PendingValue value;
    // The text of an element belongs to the innermost open element when it is flushed.
    const auto flush = [&] {
        std::optional<std::string> flushed = value.flush(samples);
        if (!flushed || open.empty() || !open.back().occurrence) return;
        AttributedElement& element = product.attributed[*open.back().occurrence];
        if (!element.text) element.text = std::move(flushed);
    };
    // An element inside the product: its attributes, and its place among its siblings.
    const auto enter = [&](std::string_view path, std::string_view raw, bool keep_open) {
        AttributeList attributes = record_attribute_samples(path, product_path, raw, samples);
        OpenElement entry{++instances, std::nullopt};
        if (!attributes.empty() && is_below(path, product_path)) {
            entry.occurrence = product.attributed.size();
            product.attributed.push_back(
                {std::string(path), open.empty() ? 0 : open.back().instance, std::move(attributes), {}});
        }
        if (keep_open) open.push_back(entry);
    };
    while (reader.next(event)) {
        const std::string_view path = reader.path();
        switch (event.kind) {
            case XmlEventKind::StartTag:
                flush();
                if (path == product_path || inside) {
                    enter(path, event.text, true);
                    inside = true;
                } else {
                    inside = false;
                }
                break;
            case XmlEventKind::EmptyTag:
                flush();
                if (inside || path == product_path) enter(path, event.text, false);
                break;
            case XmlEventKind::EndTag:
                flush();
                if (path == product_path && inside) {
                    // The samples are the first product's; the keyed elements may come
                    // from a later one.
                    if (!sampled) product.samples = samples.take();
                    sampled = true;
                    if (++products >= kKeyedProducts || has_attributed_siblings(product.attributed))
                        return product;
                    inside = false;
                    open.clear();
                    break;
                }
                if (inside && !open.empty()) open.pop_back();
                break;
            case XmlEventKind::Text:
            case XmlEventKind::CData:
            case XmlEventKind::Reference:
                if (!inside || !is_below(path, product_path)) break;
                value.add(path, event.kind == XmlEventKind::Reference ? event.name : event.text,
                          event.kind == XmlEventKind::Reference);
                break;
            default:
                break;
        }
    }
    flush();
    if (!sampled) product.samples = samples.take();
    return product;
}

// A repeated element told apart by one of its attributes (<attribute name="Renk">Haki</attribute>,
// <attribute name="Beden">M</attribute>): each value of that attribute is a field of its own.
struct KeyedElement {
    std::string path;
    std::string attribute;
    // Each offered value with the texts its elements held, in document order.
    std::vector<std::pair<std::string, std::vector<std::string>>> values;
};

constexpr std::string_view kNameLikeAttributes[] = {"name", "ad", "adi", "isim", "key"};

// The path of the field that one attribute value names; absent for a value that the path
// form cannot carry.
std::optional<std::string> keyed_field_path(std::string_view element, std::string_view attribute,
                                            std::string_view value) {
    if (value.find_first_of("/[]") != std::string_view::npos) return std::nullopt;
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
    std::vector<std::string> order;
    std::unordered_map<std::string, std::vector<const AttributedElement*>> by_path;
    for (const AttributedElement& element : attributed) {
        auto& list = by_path[element.path];
        if (list.empty()) order.push_back(element.path);
        list.push_back(&element);
    }
    std::vector<KeyedElement> keyed;
    for (const std::string& path : order) {
        const auto& occurrences = by_path[path];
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
        const auto distinguishes = [&](const std::string& name) {
            const auto values = stats.attribute_values.find(path + "/@" + name);
            if (values == stats.attribute_values.end() || !values->second.recurs()) return false;
            std::unordered_map<std::uint64_t, std::vector<std::string_view>> seen;
            bool repeated = false;
            for (const AttributedElement* element : occurrences) {
                const auto value = value_of(*element, name);
                if (!value) return false;
                auto& siblings = seen[element->parent];
                if (std::find(siblings.begin(), siblings.end(), *value) != siblings.end()) return false;
                siblings.push_back(*value);
                repeated = repeated || siblings.size() > 1;
            }
            return repeated;
        };
        std::optional<std::string> chosen;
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
            const std::string value(*value_of(*occurrence, *chosen));
            auto found = std::find_if(element.values.begin(), element.values.end(),
                                      [&](const auto& entry) { return entry.first == value; });
            if (found == element.values.end()) {
                element.values.emplace_back(value, std::vector<std::string>{});
                found = std::prev(element.values.end());
            }
            if (occurrence->text) found->second.push_back(*occurrence->text);
        }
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
    std::vector<XmlFieldCandidate> fields = child_fields_of_path(product_path, stats.all_paths);
    const std::size_t prefix = product_path.size() + 1;
    for (const std::string& path : stats.text_paths) {
        if (!is_below(path, product_path)) continue;
        const bool listed = std::any_of(fields.begin(), fields.end(),
                                        [&](const XmlFieldCandidate& field) { return field.path == path; });
        if (!listed) fields.push_back({path, path.substr(prefix), 1});
    }
    for (const KeyedElement& element : keyed) {
        const std::string attribute_path = element.path + "/@" + element.attribute;
        std::erase_if(fields, [&](const XmlFieldCandidate& field) {
            return field.path == element.path || field.path == attribute_path;
        });
        for (const auto& [value, texts] : element.values) {
            const std::string path = *keyed_field_path(element.path, element.attribute, value);
            fields.push_back({path, path.substr(prefix), 1});
        }
    }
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
        auto at = std::find_if(samples.begin(), samples.end(),
                               [&](const XmlSampleField& sample) { return sample.path == element.path; });
        if (at != samples.end()) ++at;
        samples.insert(at, std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    }
    if (samples.size() > kMaxFields) samples.resize(kMaxFields);
    return samples;
}

std::vector<XmlNodeCandidate> score_node_candidates(const PathStatistics& stats) {
    std::vector<XmlNodeCandidate> candidates;
    for (const auto& [path, count] : stats.counts) {
        const std::uint64_t depth = depth_of(path);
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
        std::int64_t score = static_cast<std::int64_t>(std::min<std::uint64_t>(count, 100)) +
                             25 * static_cast<std::int64_t>(candidate.matched_fields.size());
        const std::string segment = normalize_field_name(last_segment(path));
        if (std::find(std::begin(kProductLikeSegments), std::end(kProductLikeSegments), segment) !=
            std::end(kProductLikeSegments)) {
            score += 35;
        }
        if (depth >= 7) score += 36 - 6 * static_cast<std::int64_t>(depth);
        candidate.score = score;
        candidates.push_back(std::move(candidate));
    }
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

std::vector<XmlVariantCandidate> score_variant_candidates(const PathStatistics& stats,
                                                          std::string_view product_path,
                                                          std::uint64_t product_count) {
    std::vector<XmlVariantCandidate> candidates;
    for (const auto& [path, count] : stats.counts) {
        if (!is_below(path, product_path) || count <= product_count) continue;
        const std::vector<XmlFieldCandidate> fields = child_fields_of_path(path, stats.all_paths);
        std::uint64_t score =
            std::min<std::uint64_t>(count - product_count, 25) + 25 * count_option_fields(fields);
        if (contains_any(normalize_field_name(last_segment(path)), kVariantContainerNames)) score += 45;
        if (has_alias_field(fields, kVariantIdentityAliases)) score += 25;
        if (has_alias_field(fields, kVariantPriceStockAliases)) score += 20;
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
    if (ascii) {
        for (char c : input) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
            if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) out.push_back(c);
        }
        return out;
    }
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
    for (auto it = all_paths.lower_bound(prefix); it != all_paths.end() && it->starts_with(prefix); ++it) {
        const std::string& candidate = *it;
        bool field = last_segment(candidate).starts_with('@');
        if (!field) {
            below.assign(candidate);
            below += '/';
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
        if (contains_any(normalize_field_name(field.path), aliases)) return true;
    }
    return false;
}

std::size_t count_option_fields(std::span<const XmlFieldCandidate> fields) {
    std::size_t count = 0;
    for (const XmlFieldCandidate& field : fields) {
        if (contains_any(normalize_field_name(field.name), kOptionFieldWords)) ++count;
    }
    return count;
}

XmlStructureAnalysis analyze_xml_structure(std::string_view text) {
    XmlStructureAnalysis result;
    result.sample_bytes = text.size();
    const PathStatistics stats = first_pass(text);
    if (stats.error) {
        result.warning = "XML belgesi eksik veya bozuk (" + stats.error->describe() +
                         "); öneriler yalnızca hatadan önce okunan kısma dayanıyor.";
    }
    std::vector<XmlNodeCandidate> candidates = score_node_candidates(stats);
    if (candidates.empty()) return result;

    const XmlNodeCandidate& best = candidates.front();
    FirstProduct first = second_pass(text, best.path);
    const std::vector<KeyedElement> keyed = keyed_elements(first.attributed, stats);
    const std::vector<XmlSampleField> samples = with_keyed_samples(std::move(first.samples), keyed);
    // The mode is decided on the attribute and leaf fields alone.
    const std::vector<XmlFieldCandidate> fields = child_fields_of_path(best.path, stats.all_paths);
    std::vector<XmlFieldCandidate> offered = product_fields(best.path, stats, keyed);
    for (XmlFieldCandidate& field : offered) {
        if (const auto seen = stats.counts.find(field.path); seen != stats.counts.end() && best.count > 0)
            field.item_percent = std::min<std::uint64_t>(100, seen->second * 100 / best.count);
        for (const XmlSampleField& sample : samples) {
            if (sample.path == field.path) {
                field.repeat_count = sample.repeat_count;
                break;
            }
        }
    }

    const std::vector<XmlVariantCandidate> variants = score_variant_candidates(stats, best.path, best.count);
    if (!variants.empty()) {
        result.suggested_variant_mode = "nested";
        result.suggested_variant_node_path = variants.front().path;
        result.variant_confidence =
            static_cast<std::int64_t>(std::min<std::uint64_t>(variants.front().score, 100));
    } else if (has_alias_field(fields, kGroupCodeAliases) && count_option_fields(fields) > 0) {
        result.suggested_variant_mode = "grouped_rows";
        result.variant_confidence = 85;
    } else if (count_option_fields(fields) > 0 && has_alias_field(fields, kVariantIdentityAliases)) {
        result.suggested_variant_mode = "auto";
        result.variant_confidence = 65;
    } else {
        result.suggested_variant_mode = "single";
        result.variant_confidence = 40;
    }

    result.suggested_product_node_path = best.path;
    result.confidence = std::clamp<std::int64_t>(best.score, 0, 100);
    if (offered.size() > kMaxFields) offered.resize(kMaxFields);
    result.field_candidates = std::move(offered);
    result.sample_fields = samples;
    result.node_candidates = std::move(candidates);
    return result;
}

}  // namespace velmora::import
