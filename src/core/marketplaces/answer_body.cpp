/*
 * Turns the raw bytes of an answer into a JSON value or readable words. read_answer_body trims the
 * body, then tries HTML, JSON and XML in that order and falls back to plain text. JSON is built
 * from SAX events and XML from reader events; both keep a stack of open containers and attach each
 * finished one to its parent, or make it the root when the stack is empty. Text, HTML and the
 * short quotes share words_of_markup, which drops tags and folds blanks.
 */
#include "core/marketplaces/answer_body.hpp"

#include <fmt/format.h>

#include "core/import/xml_reader.hpp"
#include "core/marketplaces/answer_signals.hpp"
#include "platform/error.hpp"
#include "platform/text.hpp"

namespace velmora::marketplace {

namespace {

// Containers open at once: 1000 nested arrays are read, the 1001st stops the parse with an error.
constexpr std::size_t kMaxNesting = 1000;
constexpr std::size_t kQuoteBytes = 120;

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = text::ascii_lower(c);
    return out;
}

bool has_text(std::string_view haystack, std::string_view needle) {
    return haystack.find(needle) != std::string_view::npos;
}

// Builds the value of a JSON text event by event. A key met twice in one object keeps
// the member that says more by the answer rules (a refusal over a success), else the last.
class AnswerJsonBuilder : public nlohmann::json_sax<Json> {
public:
    bool null() override { return add(Json()); }
    bool boolean(bool value) override { return add(Json(value)); }
    bool number_integer(number_integer_t value) override { return add(Json(value)); }
    bool number_unsigned(number_unsigned_t value) override { return add(Json(value)); }
    bool number_float(number_float_t value, const string_t&) override { return add(Json(value)); }
    bool string(string_t& value) override { return add(Json(std::move(value))); }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return open(Json::object()); }
    bool key(string_t& key) override {
        // The key waits in the open object's frame until its value is complete. A nested container
        // has a frame of its own, so its keys can't overwrite this one.
        frames_.back().key = std::move(key);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        // Kept for the message read_answer_json throws. open() fills the same field itself, since
        // a handler that returns false stops the parse without this call.
        error_ = e.what();
        return false;
    }

    Json take() { return std::move(root_); }
    const std::string& error() const { return error_; }

private:
    struct Frame {
        Json value;
        std::string key;
    };

    bool open(Json container) {
        if (frames_.size() >= kMaxNesting) {
            error_ = "JSON çok derin";
            return false;
        }
        frames_.push_back({std::move(container), {}});
        return true;
    }
    bool close() {
        // The frame goes before add() runs, so that add() finds the parent on top, or no frame at
        // all when the outermost container ends.
        Json done = std::move(frames_.back().value);
        frames_.pop_back();
        return add(std::move(done));
    }
    bool add(Json value) {
        if (frames_.empty()) {
            root_ = std::move(value);
            return true;
        }
        Frame& top = frames_.back();
        if (top.value.is_array()) {
            top.value.push_back(std::move(value));
            return true;
        }
        const auto found = top.value.find(top.key);
        if (found == top.value.end()) {
            top.value[top.key] = std::move(value);
            return true;
        }
        // Reached only for a repeated key. Equal signals let the later member in; a refusal
        // arriving after a success replaces it, and a success arriving after a refusal is dropped.
        const AnswerSignal now = member_signal(top.key, value);
        if (stronger_signal(now, member_signal(top.key, *found)) == now) *found = std::move(value);
        return true;
    }

    std::vector<Frame> frames_;
    Json root_;
    std::string error_;
};

// ---- XML ----

void append_reference(std::string& out, std::string_view name) {
    if (name == "amp") return out.push_back('&');
    if (name == "lt") return out.push_back('<');
    if (name == "gt") return out.push_back('>');
    if (name == "quot") return out.push_back('"');
    if (name == "apos") return out.push_back('\'');
    // Numeric references: "#39" is read as decimal and "#x27" as hexadecimal, both giving code 39,
    // an apostrophe. Zero, codes above 0x10FFFF and stray characters after the digits fall through
    // and are written back unchanged.
    if (name.size() > 1 && name[0] == '#') {
        const bool hex = name[1] == 'x' || name[1] == 'X';
        const std::string digits(name.substr(hex ? 2 : 1));
        char* end = nullptr;
        const unsigned long code = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
        if (!digits.empty() && end && *end == '\0' && code > 0 && code <= 0x10FFFF)
            return text::append_utf8(out, static_cast<char32_t>(code));
    }
    out += '&';
    out += name;
    out += ';';
}

std::string decode_entities(std::string_view raw) {
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // A reference needs its ';' within 10 bytes of the '&', else the '&' is plain text. There
        // is one pass only: "&amp;lt;" gives "&lt;", which isn't decoded again.
        const std::size_t end = raw[i] == '&' ? raw.find(';', i) : std::string_view::npos;
        if (end == std::string_view::npos || end - i > 10) {
            out += raw[i];
            continue;
        }
        append_reference(out, raw.substr(i + 1, end - i - 1));
        i = end;
    }
    return out;
}

// "soap:Envelope" names the element "Envelope".
std::string local_name(std::string_view name) {
    const std::size_t colon = name.rfind(':');
    return std::string(colon == std::string_view::npos ? name : name.substr(colon + 1));
}

struct XmlFrame {
    std::string name;
    Json members = Json::object();
    std::string text;
};

void add_member(Json& object, const std::string& name, Json value) {
    const auto found = object.find(name);
    if (found == object.end()) {
        object[name] = std::move(value);
    } else if (found->is_array()) {
        // Values added are strings or objects, so a list found here comes from an earlier repeat.
        // Two Item elements give a list of two, while a single one stays a bare value.
        found->push_back(std::move(value));
    } else {
        Json list = Json::array({std::move(*found), std::move(value)});
        *found = std::move(list);
    }
}

Json value_of(XmlFrame& frame) {
    const std::string text(text::trim(frame.text));
    // A leaf becomes its trimmed text, empty or not. An element with the attribute cur="TRY" and
    // the text 12 becomes {"cur":"TRY","text":"12"}.
    if (frame.members.empty()) return Json(text);
    if (!text.empty()) add_member(frame.members, "text", Json(text));
    return std::move(frame.members);
}

void open_element(std::vector<XmlFrame>& frames, const import::XmlEvent& event) {
    XmlFrame frame{.name = local_name(event.name)};
    import::XmlAttributeIterator attributes(event.text);
    import::XmlAttribute attribute;
    while (attributes.next(attribute)) {
        const std::string name = local_name(attribute.name);
        // Namespace declarations would turn a leaf that carries one from plain text into an
        // object.
        if (attribute.name.substr(0, 5) == "xmlns") continue;
        add_member(frame.members, name, Json(decode_entities(attribute.value)));
    }
    frames.push_back(std::move(frame));
}

// Closes the innermost element into its parent; the root closes into `root`.
void close_element(std::vector<XmlFrame>& frames, Json& root) {
    XmlFrame frame = std::move(frames.back());
    frames.pop_back();
    Json value = value_of(frame);
    if (frames.empty()) {
        root = Json::object();
        root[frame.name] = std::move(value);
    } else {
        add_member(frames.back().members, frame.name, std::move(value));
    }
}

// Folds runs of blanks into one and drops tags, scripts and styles.
std::string words_of_markup(std::string_view body) {
    std::string out;
    bool blank = false;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (c == '<') {
            const std::string head = ascii_lower(body.substr(i, 8));
            // For a script or style the '>' is sought from its closing tag on, which skips the
            // code between; when no closing tag is found, only the opening tag is dropped.
            const std::size_t close = head.rfind("<script", 0) == 0  ? body.find("</script", i)
                                      : head.rfind("<style", 0) == 0 ? body.find("</style", i)
                                                                     : i;
            const std::size_t end = body.find('>', close == std::string_view::npos ? i : close);
            if (end == std::string_view::npos) break;
            i = end;
            // A tag parts words, so "a" and "b" with a line-break tag between them give "a b". The
            // blank is written just ahead of the next character, which leaves none at either end.
            blank = true;
            continue;
        }
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            blank = true;
            continue;
        }
        if (blank && !out.empty()) out += ' ';
        blank = false;
        out += c;
    }
    // Decoding comes last, so an escaped "&lt;b&gt;" ends up as visible text instead of being
    // dropped as a tag.
    return decode_entities(out);
}

// Needs a non-empty text. This is only a hint: "404 Not Found" passes by its first digit, then
// fails the strict parse and ends up as text.
bool looks_like_json(std::string_view trimmed) {
    const char c = trimmed.front();
    return c == '{' || c == '[' || c == '"' || c == '-' || (c >= '0' && c <= '9') || trimmed == "true" ||
           trimmed == "false" || trimmed == "null";
}

bool looks_like_html(std::string_view trimmed, std::string_view type) {
    const std::string head = ascii_lower(trimmed.substr(0, 512));
    return has_text(type, "html") || head.rfind("<!doctype html", 0) == 0 || has_text(head, "<html") ||
           has_text(head, "<body") || has_text(head, "<head");
}

}  // namespace

Json read_answer_json(std::string_view text) {
    AnswerJsonBuilder builder;
    if (!Json::sax_parse(text, &builder, nlohmann::json::input_format_t::json, true))
        throw Error(fmt::format("JSON okunamadı: {}", builder.error()));
    return builder.take();
}

std::optional<Json> read_answer_xml(std::string_view body) {
    import::XmlReader reader(body);
    import::XmlEvent event;
    std::vector<XmlFrame> frames;
    Json root;
    while (reader.next(event)) {
        switch (event.kind) {
            case import::XmlEventKind::StartTag:
            case import::XmlEventKind::EmptyTag:
                // A closed root has made `root` an object, so a non-null root with no open frame
                // means the document element is already complete.
                if (frames.empty() && !root.is_null()) return std::nullopt;  // a second root
                open_element(frames, event);
                if (event.kind == import::XmlEventKind::EmptyTag) close_element(frames, root);
                break;
            case import::XmlEventKind::EndTag:
                if (frames.empty()) return std::nullopt;
                close_element(frames, root);
                break;
            case import::XmlEventKind::Text:
            case import::XmlEventKind::CData:
                if (!frames.empty()) reader.append_text(frames.back().text, event.text);
                break;
            case import::XmlEventKind::Reference:
                if (!frames.empty()) append_reference(frames.back().text, event.name);
                break;
            default:
                break;
        }
    }
    // Refuses a reader error, an element left open and a text without a single element, where root
    // is still null.
    if (reader.error() || !frames.empty() || !root.is_object()) return std::nullopt;
    return root;
}

AnswerBody read_answer_body(std::string_view body, std::string_view content_type) {
    const std::string_view trimmed = text::trim(body);
    if (trimmed.empty()) return {};
    const std::string type = ascii_lower(content_type);
    // HTML goes first because a page also starts with '<' and could otherwise be read as XML.
    if (looks_like_html(trimmed, type)) return {.form = BodyForm::html, .said = words_of_markup(trimmed)};
    // A failed parse is swallowed and the body goes on to the XML and text steps, so a wrong
    // content type doesn't lose the answer.
    if (has_text(type, "json") || looks_like_json(trimmed)) {
        try {
            return {.form = BodyForm::json, .value = read_answer_json(trimmed)};
        } catch (const Error&) {
        }
    }
    if (trimmed.front() == '<' || has_text(type, "xml")) {
        if (auto value = read_answer_xml(trimmed)) return {.form = BodyForm::xml, .value = std::move(*value)};
    }
    return {.form = BodyForm::text, .said = words_of_markup(trimmed)};
}

namespace {

// The compact form of `value` until `out` is long enough, never deeper than a few levels.
void write_start(const Json& value, std::string& out, int depth) {
    // Checked on entry and before each member, so a huge answer isn't written out in full. One
    // long string may still overshoot; first_words cuts the result.
    if (out.size() > kQuoteBytes) return;
    if (!value.is_structured()) {
        out += value.dump();
        return;
    }
    const bool object = value.is_object();
    out += object ? '{' : '[';
    // The outermost value is depth 0, so nine levels are written and containers below them shrink
    // to "{…}" or "[…]".
    if (depth > 8) {
        out += "…";
    } else {
        bool first = true;
        for (auto it = value.begin(); it != value.end() && out.size() <= kQuoteBytes; ++it) {
            if (!first) out += ',';
            first = false;
            if (object) out += Json(it.key()).dump() + ':';
            write_start(*it, out, depth + 1);
        }
    }
    out += object ? '}' : ']';
}

}  // namespace

std::string first_words_of(const Json& answer) {
    std::string start;
    write_start(answer, start, 0);
    return first_words(std::string_view(start));
}

std::string first_words(std::string_view body) {
    std::string words = words_of_markup(text::trim(body));
    if (words.size() <= kQuoteBytes) return words;
    // Bytes of the form 10xxxxxx continue a UTF-8 letter. If a two-byte letter sits at 119 and
    // 120, the cut steps back from 120 to 119 and the whole letter goes. The "…" adds three bytes
    // after the cut.
    std::size_t cut = kQuoteBytes;
    while (cut > 0 && (static_cast<unsigned char>(words[cut]) & 0xC0) == 0x80) --cut;
    words.resize(cut);
    return words + "…";
}

}  // namespace velmora::marketplace
