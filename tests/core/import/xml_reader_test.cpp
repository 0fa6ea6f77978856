// Events of the pull reader, attribute lists and feed encodings.

#include "core/import/xml_reader.hpp"

#include <gtest/gtest.h>

#include <map>

#include "core/import/byte_source.hpp"
#include "core/import/feed_encoding.hpp"
#include "platform/text.hpp"
#include "support/wide_text.hpp"

namespace velmora::import {
namespace {

// The events of a document as one line each: kind, path, name and text.
std::vector<std::string> events_of(std::string_view text, std::optional<XmlReadError>* error = nullptr) {
    static const char* const kinds[] = {"start", "end",     "empty", "text", "cdata",
                                        "ref",   "comment", "decl",  "pi",   "doctype"};
    XmlReader reader(text);
    XmlEvent event;
    std::vector<std::string> out;
    while (reader.next(event)) {
        std::string line = kinds[static_cast<int>(event.kind)];
        line += " " + std::string(reader.path());
        if (!event.name.empty()) line += " name=" + std::string(event.name);
        if (!event.text.empty()) line += " [" + std::string(event.text) + "]";
        out.push_back(line);
    }
    if (error) *error = reader.error();
    return out;
}

TEST(XmlReader, ReportsEveryKindOfEventInOrder) {
    const std::string doc =
        "\xEF\xBB\xBF<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY e \"<x>\">]><?pi data?>"
        "<a k=\"1 > 0\" j='\"'><!-- c --><b/>t&amp;u&#65;<![CDATA[<i>]]></a>";
    EXPECT_EQ(events_of(doc), (std::vector<std::string>{
                                  "decl  [xml version=\"1.0\"]",
                                  "doctype  [ a [<!ENTITY e \"<x>\">]]",
                                  "pi  [pi data]",
                                  "start /a name=a [ k=\"1 > 0\" j='\"']",
                                  "comment /a [ c ]",
                                  "empty /a/b name=b",
                                  "text /a [t]",
                                  "ref /a name=amp",
                                  "text /a [u]",
                                  "ref /a name=#65",
                                  "cdata /a [<i>]",
                                  "end /a name=a",
                              }));
}

TEST(XmlReader, KeepsStrayAmpersandsAndNamesAsWritten) {
    EXPECT_EQ(events_of("<g:a xmlns:g='x'>A & B &c d; &;</g:a >"),
              (std::vector<std::string>{"start /g:a name=g:a [ xmlns:g='x']", "text /g:a [A & B &c d; &;]",
                                        "end /g:a name=g:a"}));
}

TEST(XmlReader, StopsWithAPositionOnMalformedInput) {
    struct Case {
        std::string doc;
        std::uint64_t line, column;
    };
    std::string deep;
    for (int i = 0; i < 1025; ++i) deep += "<a>";
    const std::vector<Case> cases = {
        {"<a>\n<b></c></a>", 2, 4},  // mismatched end tag
        {"<a></a></a>", 1, 8},       // end tag without open element
        {"<a><b>", 1, 7},            // end of input inside elements
        {"<a><!-- open", 1, 4},      // unterminated comment
        {"<a><![CDATA[x", 1, 4},     // unterminated CDATA
        {"<a title=\"x>", 1, 1},     // unterminated tag
        {"<a>< b/></a>", 1, 4},      // no element name
        {"<a><!x></a>", 1, 4},       // unknown markup
        {deep, 1, 1024 * 3 + 1},     // nesting deeper than 1024 levels
    };
    for (const Case& c : cases) {
        std::optional<XmlReadError> error;
        events_of(c.doc, &error);
        ASSERT_TRUE(error) << c.doc;
        EXPECT_EQ(error->line, c.line) << c.doc << ": " << error->describe();
        EXPECT_EQ(error->column, c.column) << c.doc << ": " << error->describe();
    }
    std::optional<XmlReadError> none;
    events_of("", &none);
    EXPECT_FALSE(none);
    // With its byte position the message keeps one stop, not "., bayt".
    std::optional<XmlReadError> open;
    events_of("<a><b>x", &open);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->describe_with_offset(),
              "XML satır 1, sütun 8: Belge beklenmedik biçimde bitti: <b> öğesi kapanmadı, bayt 7");
}

TEST(XmlReader, AttributeListsSkipMalformedAndRepeatedOnes) {
    XmlAttributeIterator attributes(R"( a="1" a="2" b = '3' flag c=unquoted d="4" "junk" e='x"y' f="open)");
    std::vector<std::string> seen;
    XmlAttribute attribute;
    while (attributes.next(attribute))
        seen.push_back(std::string(attribute.name) + "=" + std::string(attribute.value));
    EXPECT_EQ(seen, (std::vector<std::string>{"a=1", "b=3", "d=4", "e=x\"y"}));

    std::string many;
    for (int i = 0; i < 40; ++i) many += " a" + std::to_string(i % 20) + "='" + std::to_string(i) + "'";
    XmlAttributeIterator long_list(many);
    std::size_t count = 0;
    while (long_list.next(attribute)) {
        EXPECT_EQ(attribute.value, std::string(attribute.name.substr(1)));
        ++count;
    }
    EXPECT_EQ(count, 20u);
}

// Text is checked for UTF-8 ahead of the events; sequences at the edges of the valid
// ranges must pass or be replaced exactly as the general decoder does.
TEST(XmlReader, TextKeepsValidUtf8AndReplacesTheRest) {
    const std::string sequences[] = {
        "\xC2\x80",         "\xDF\xBF",         "\xE0\xA0\x80",     "\xE0\x9F\x80",
        "\xED\x9F\xBF",     "\xED\xA0\x80",     "\xEF\xBF\xBF",     "\xF0\x90\x80\x80",
        "\xF0\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF", "\xF4\x90\x80\x80", "\xE2\x82",
        "\xC1\xBF",         "\xF5\x80\x80\x80", "\xE2\x28\xA1",     "\xF0\x9F\x98\x28"};
    for (const std::string& sequence : sequences) {
        const std::string text = "a" + sequence + "b";
        const std::string doc = "<r>" + text + "</r>";
        XmlReader reader(doc);
        XmlEvent event;
        std::string got;
        while (reader.next(event)) {
            if (event.kind == XmlEventKind::Text) reader.append_text(got, event.text);
        }
        EXPECT_EQ(got, text::lossy_utf8(text)) << testing::PrintToString(sequence);
    }
}

TEST(XmlReader, LongTextAndCdataComeInPiecesThatSplitNoLetter) {
    // Streamed: one text and one CDATA section of 300,000 bytes each, of three-byte letters
    // after one ASCII byte, so a cut at a round size would fall inside a letter.
    std::string letters = "a";
    while (letters.size() < 300'000) letters += "€";
    const std::string doc = "<r><t>" + letters + "</t><c><![CDATA[" + letters + "]]]]></c></r>";
    XmlReader reader(std::make_unique<StringSource>(doc));
    reader.set_skip_blank_text(true);
    XmlEvent event;
    std::map<std::string, std::string> joined;
    std::size_t pieces = 0;
    while (reader.next(event)) {
        if (event.kind != XmlEventKind::Text && event.kind != XmlEventKind::CData) continue;
        EXPECT_LE(event.text.size(), 64u * 1024);
        EXPECT_TRUE(text::is_valid_utf8(event.text));
        joined[std::string(reader.path())] += event.text;
        ++pieces;
    }
    EXPECT_FALSE(reader.error().has_value());
    EXPECT_GE(pieces, 10u);
    EXPECT_EQ(joined["/r/t"], letters);
    EXPECT_EQ(joined["/r/c"], letters + "]]");
}

TEST(FeedEncoding, DecidesWhatToConvert) {
    // Labels are read as browsers read them.
    struct Label {
        const char* declared;
        const char* converted;
    };
    for (const Label label :
         {Label{"ISO-8859-9", "WINDOWS-1254"}, Label{"latin5", "WINDOWS-1254"},
          Label{" Windows-1254 ", "WINDOWS-1254"}, Label{"iso-8859-1", "WINDOWS-1252"},
          Label{"latin1", "WINDOWS-1252"}, Label{"US-ASCII", "WINDOWS-1252"}, Label{"tis-620", "WINDOWS-874"},
          Label{"euc-kr", "CP949"}, Label{"Shift_JIS", "CP932"}, Label{"ISO-8859-2", "ISO-8859-2"},
          Label{"CP857", "CP857"}}) {
        EXPECT_EQ(feed_encoding_to_convert("<?xml version='1.0' encoding='" + std::string(label.declared) +
                                           "'?><a/>"),
                  label.converted)
            << label.declared;
    }
    EXPECT_EQ(feed_encoding_to_convert("<?xml version=\"1.0\" encoding = \"windows-1254\" ?>"),
              "WINDOWS-1254");
    // A single-byte declaration over UTF-8 letters is UTF-8; other bytes are converted.
    EXPECT_FALSE(feed_encoding_to_convert("<?xml encoding='ISO-8859-9'?><a>ğüş</a>"));
    EXPECT_FALSE(feed_encoding_to_convert("<?xml encoding='windows-1254'?><a>ş\xC4"));  // cut at the end
    EXPECT_EQ(feed_encoding_to_convert("<?xml encoding='ISO-8859-9'?><a>ğüş\xFE</a>"), "WINDOWS-1254");
    EXPECT_EQ(feed_encoding_to_convert("<?xml encoding='Shift_JIS'?><a>ğ</a>"), "CP932");
    // UTF-16 without a byte-order mark.
    EXPECT_EQ(feed_encoding_to_convert(std::string("<\0?\0x\0", 6)), "UTF-16LE");
    EXPECT_EQ(feed_encoding_to_convert(std::string("\0<\0?\0x", 6)), "UTF-16BE");
    // A UTF-8 byte-order mark wins over the declaration, so UTF-8 letters stay intact.
    EXPECT_FALSE(feed_encoding_to_convert("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"windows-1254\"?>"));
    EXPECT_EQ(decode_feed_bytes("\xEF\xBB\xBF<?xml encoding='windows-1254'?><a>ş</a>"),
              "<?xml encoding='windows-1254'?><a>ş</a>");
    for (const char* head :
         {"<?xml version='1.0' encoding='UTF-8'?>", "<?xml version='1.0'?>", "<a/>",
          "<?xml encoding='utf-16'?><a/>", "<?xml encoding='no-such-charset'?>", "<?xml encoding='UTF8'?>"}) {
        EXPECT_FALSE(feed_encoding_to_convert(head)) << head;
    }
    EXPECT_EQ(decode_feed_bytes("<?xml encoding='no-such-charset'?><a>\xFE</a>"),
              "<?xml encoding='no-such-charset'?><a>\xEF\xBF\xBD</a>");
    // UTF-16 with its byte-order mark.
    const std::string utf16("\xFF\xFE<\0a\0>\0\x5F\x01<\0/\0a\0>\0", 18);
    EXPECT_EQ(decode_feed_bytes(utf16), "<a>ş</a>");
    // A windows-1254 byte without a character becomes U+FFFD.
    EXPECT_EQ(decode_feed_bytes("<?xml encoding='windows-1254'?><a>\xFE\x81</a>"),
              "<?xml encoding='windows-1254'?><a>ş\xEF\xBF\xBD</a>");
}

// The whole conversion of a feed through the streaming source, and where it replaced bytes.
struct Decoded {
    std::string text;
    std::vector<std::uint64_t> offsets;
};

Decoded decode_streaming(const std::string& feed) {
    auto source = utf8_feed_source(std::make_unique<MemorySource>(feed));
    Decoded decoded;
    char chunk[7];
    while (const std::size_t n = source->read(chunk, sizeof chunk)) decoded.text.append(chunk, n);
    if (const DecodeIssues* issues = source->decode_issues()) decoded.offsets = issues->offsets;
    return decoded;
}

TEST(FeedEncoding, AnUndecodableSequenceBecomesOneReplacementAndTheRestStaysInStep) {
    const std::string big5 = "<?xml version='1.0' encoding='big5'?>";
    const std::size_t b = big5.size();
    struct Case {
        const char* name;
        std::string feed;
        std::string expected;
        std::vector<std::uint64_t> offsets;
    };
    const Case cases[] = {
        // A lone surrogate takes its own two bytes, in either order, with a mark or without.
        {"utf-16le lone high", wide(U"\uFEFF<a>x\xD800y</a>", 2, false), "<a>x\uFFFDy</a>", {10}},
        {"utf-16be lone low", wide(U"\uFEFF<a>x\xDC00y</a>", 2, true), "<a>x\uFFFDy</a>", {10}},
        {"utf-16le unmarked",
         wide(U"<?xml version='1.0'?><a>\xD800\xD83D\xDE00</a>", 2, false),
         "<?xml version='1.0'?><a>\uFFFD\U0001F600</a>",
         {48}},
        {"utf-16be cut at the end", wide(U"<?x", 2, true) + "\x01", "<?x\uFFFD", {6}},
        // UTF-32 with its byte-order mark, both orders; a value beyond Unicode is one unit.
        {"utf-32le", wide(U"\uFEFF<a>ş\U0001F600</a>", 4, false), "<a>ş\U0001F600</a>", {}},
        {"utf-32be",
         wide(U"\uFEFF<a>ş</a>", 4, true) + wide(U"\x110000", 4, true) + wide(U"x", 4, true),
         "<a>ş</a>\uFFFDx",
         {36}},
        {"utf-32be unmarked", wide(U"<a>ğ</a>", 4, true), "<a>ğ</a>", {}},
        // Big5 as browsers read it: CP950's "／" and "€", HKSCS's characters (one of them two
        // code points), an ASCII byte after a bad lead kept, a bad pair skipped whole.
        {"big5",
         big5 + "\xA1\xFE\xA3\xE1\x88\x40\xC6\xA1\xFA\x40\x88\x62",
         big5 + "／€\u31C0①\U00020547\u00CA\u0304",
         {}},
        {"big5 bad",
         big5 + "\x81\x41\x80\xA4\x40\x81\xA1z",
         big5 + "\uFFFDA\uFFFD一\uFFFDz",
         {b, b + 2, b + 5}},
        {"big5 cut", big5 + "\xA4", big5 + "\uFFFD", {b}},
        // Shift_JIS: a bad pair with an ASCII second byte keeps it.
        {"shift_jis",
         "<?xml encoding='shift_jis'?>\x85\x40\x85\xA0\x82\xA0",
         "<?xml encoding='shift_jis'?>\uFFFD@\uFFFDあ",
         {28, 30}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decode_feed_bytes(c.feed), c.expected) << c.name;
        const Decoded streamed = decode_streaming(c.feed);
        EXPECT_EQ(streamed.text, c.expected) << c.name;
        EXPECT_EQ(streamed.offsets, c.offsets) << c.name;
    }
    EXPECT_EQ(feed_encoding_to_convert(wide(U"\uFEFF<a/>", 4, false)), "UTF-32");
    EXPECT_EQ(feed_encoding_to_convert(wide(U"\uFEFF<a/>", 2, false)), "UTF-16");
    EXPECT_EQ(feed_encoding_to_convert(wide(U"<a/>", 4, false)), "UTF-32LE");
}

TEST(FeedEncoding, StreamingConversionServesAnyReadSize) {
    std::string feed = "<?xml version='1.0' encoding='ISO-8859-9'?><a>";
    for (int i = 0; i < 5000; ++i) feed += "\xDE\xFD\xF0\xDD x ";  // Şığİ
    feed += "</a>";
    const std::string expected = decode_feed_bytes(feed);
    for (const std::size_t size : {1u, 2u, 3u, 5u, 4096u}) {
        auto source = utf8_feed_source(std::make_unique<MemorySource>(feed));
        std::string got;
        std::vector<char> chunk(size);
        while (const std::size_t n = source->read(chunk.data(), size)) got.append(chunk.data(), n);
        EXPECT_EQ(got, expected) << size;
    }
}

}  // namespace
}  // namespace velmora::import
