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

// Statistics of the first pass.
struct PathStatistics {
    std::unordered_map<std::string, std::uint64_t, TransparentHash, std::equal_to<>> counts;
    XmlPathSet all_paths;
    std::optional<XmlReadError> error;
};

void add_attribute_paths(std::string_view element_path, std::string_view raw, XmlPathSet& all_paths,
                         std::string& scratch) {
    XmlAttributeIterator attributes(raw);
    XmlAttribute attribute;
    while (attributes.next(attribute)) {
        scratch.assign(element_path);
        scratch += "/@";
        append_lossy_utf8(scratch, attribute.name);
        if (all_paths.find(scratch) == all_paths.end()) all_paths.insert(scratch);
    }
}

PathStatistics first_pass(std::string_view text) {
    PathStatistics stats;
    XmlReader reader(text);
    XmlEvent event;
    std::string scratch;
    while (reader.next(event)) {
        if (event.kind != XmlEventKind::StartTag && event.kind != XmlEventKind::EmptyTag) continue;
        const std::string_view path = reader.path();
        auto found = stats.counts.find(path);
        if (found == stats.counts.end()) {
            stats.counts.emplace(std::string(path), 1);
            stats.all_paths.emplace(path);
        } else {
            ++found->second;
        }
        if (!event.text.empty()) add_attribute_paths(path, event.text, stats.all_paths, scratch);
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
    std::vector<XmlSampleField> take() {
        if (samples_.size() > kMaxFields) samples_.resize(kMaxFields);
        return std::move(samples_);
    }

private:
    std::vector<XmlSampleField> samples_;
    std::unordered_map<std::string, std::size_t> index_;
};

void record_attribute_samples(std::string_view element_path, std::string_view product_path,
                              std::string_view raw, SampleRecorder& samples) {
    if (element_path != product_path && !is_below(element_path, product_path)) return;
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
    }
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
    void flush(SampleRecorder& samples) {
        if (!open_) return;
        open_ = false;
        const std::string_view trimmed = text::trim(value_);
        if (!trimmed.empty()) samples.record(path_, std::string(last_segment(path_)), std::string(trimmed));
    }

private:
    bool open_ = false;
    std::string path_;
    std::string value_;
    std::string piece_;
};

std::vector<XmlSampleField> second_pass(std::string_view text, std::string_view product_path) {
    SampleRecorder samples;
    XmlReader reader(text);
    XmlEvent event;
    bool inside = false;
    PendingValue value;
    while (reader.next(event)) {
        const std::string_view path = reader.path();
        switch (event.kind) {
            case XmlEventKind::StartTag:
                value.flush(samples);
                if (path == product_path || inside) {
                    record_attribute_samples(path, product_path, event.text, samples);
                    inside = true;
                } else {
                    inside = false;
                }
                break;
            case XmlEventKind::EmptyTag:
                value.flush(samples);
                if (inside || path == product_path)
                    record_attribute_samples(path, product_path, event.text, samples);
                break;
            case XmlEventKind::EndTag:
                value.flush(samples);
                if (path == product_path && inside) return samples.take();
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
    value.flush(samples);
    return samples.take();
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
    const std::vector<XmlSampleField> samples = second_pass(text, best.path);
    std::vector<XmlFieldCandidate> fields = child_fields_of_path(best.path, stats.all_paths);
    for (XmlFieldCandidate& field : fields) {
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
    if (fields.size() > kMaxFields) fields.resize(kMaxFields);
    result.field_candidates = std::move(fields);
    result.sample_fields = samples;
    result.node_candidates = std::move(candidates);
    return result;
}

}  // namespace velmora::import
