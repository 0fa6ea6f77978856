#include "core/import/xml_analysis_passes.hpp"

#include <algorithm>
#include <set>

#include "core/import/product_node_reader.hpp"
#include "platform/text.hpp"

namespace velmora::import::analysis {
namespace {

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

}  // namespace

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

namespace {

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

// The open elements of the first product: instance number and, for an element with
// attributes, its index among the occurrences.
struct OpenElement {
    std::uint64_t instance = 0;
    std::optional<std::size_t> occurrence;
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

}  // namespace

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
}  // namespace velmora::import::analysis
