#include "platform/secret_scrubber.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <vector>

using namespace velmora;

namespace {

// A key and a secret with characters that every encoding writes differently.
constexpr std::string_view kKey = "ty-key/ç+9&";
constexpr std::string_view kSecret = "s3cr\"t<ü> 42";

http::Request basic_request() {
    http::Request request;
    request.headers = {
        {"Authorization", "Basic " + base64_encode(std::string(kKey) + ":" + std::string(kSecret))},
        {"Accept", "application/json"}};
    return request;
}

}  // namespace

TEST(SecretScrubber, MasksEveryFormOfABasicCredentialAPeerMayEcho) {
    const SecretScrubber scrubber = SecretScrubber::for_request(basic_request());
    const std::string pair = std::string(kKey) + ":" + std::string(kSecret);
    const std::string b64 = base64_encode(pair);
    std::string b64url = b64;
    for (char& c : b64url) c = c == '+' ? '-' : c == '/' ? '_' : c;
    while (!b64url.empty() && b64url.back() == '=') b64url.pop_back();
    const std::string slash_json = [] {
        std::string out = nlohmann::json(std::string(kKey)).dump();
        std::string escaped;
        for (char c : out.substr(1, out.size() - 2))
            escaped += c == '/' ? std::string("\\/") : std::string(1, c);
        return escaped;
    }();
    const std::string forms[] = {
        "Basic " + b64,
        b64,
        b64url,
        std::string(kKey),
        std::string(kSecret),
        pair,
        // JSON as serialisers write it: minimal, "\/", every non-ASCII character escaped.
        nlohmann::json(std::string(kSecret)).dump(),
        slash_json,
        nlohmann::json(std::string(kSecret)).dump(-1, ' ', true),
        "s3cr\\\"t\\u003C\\u00FC\\u003E 42",
        "s3cr\\\"t\\u003c\\u00fc\\u003e 42",
        // URL-encoded, upper and lower hex, form-encoded.
        "ty-key%2F%C3%A7%2B9%26",
        "ty-key%2f%c3%a7%2b9%26",
        "s3cr%22t%3C%C3%BC%3E+42",
        // HTML.
        "s3cr&quot;t&lt;ü&gt; 42",
    };
    for (const std::string& form : forms) {
        const std::string text = "{\"headers\":{\"echo\":\"" + form + "\"}} and again: " + form;
        const std::string scrubbed = scrubber.scrub(text);
        EXPECT_EQ(scrubbed.find(form), std::string::npos) << form << " -> " << scrubbed;
        EXPECT_NE(scrubbed.find("***"), std::string::npos) << form;
        EXPECT_NE(scrubbed.find("and again: "), std::string::npos);
    }
}

TEST(SecretScrubber, TakesBearerTokensAndListedHeadersAndLeavesOtherTextAlone) {
    http::Request request;
    request.headers = {{"authorization", "Bearer tok-123.abc"},
                       {"x-api-key", " api-KEY-9 "},
                       {"User-Agent", "895613 - SelfIntegration"}};
    request.credential_headers = {"X-Api-Key"};
    const SecretScrubber scrubber = SecretScrubber::for_request(request);
    EXPECT_EQ(scrubber.scrub("auth=Bearer tok-123.abc key=api-KEY-9 agent=895613 - SelfIntegration"),
              "auth=*** key=*** agent=895613 - SelfIntegration");
    EXPECT_EQ(scrubber.scrub("Bearer%20tok-123.abc"), "***");

    // Forms shorter than the floor are ordinary text: masking them would corrupt answers.
    http::Request short_key;
    short_key.headers = {{"Authorization", "Basic " + base64_encode("K:S")}};
    const SecretScrubber shorts = SecretScrubber::for_request(short_key);
    EXPECT_EQ(shorts.scrub(R"({"status":"SUCCESS","K":1})"), R"({"status":"SUCCESS","K":1})");
    EXPECT_EQ(shorts.scrub("echo " + base64_encode("K:S")), "echo ***");

    EXPECT_TRUE(SecretScrubber::for_request(http::Request{}).empty());
}

namespace {

std::string hex(std::string_view bytes, const char* digits) {
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 0xF];
    }
    return out;
}

std::string unpadded(std::string text) {
    while (!text.empty() && text.back() == '=') text.pop_back();
    return text;
}

// As a JSON writer that escapes "/" writes the text.
std::string slash_escaped(std::string_view text) {
    std::string out;
    for (char c : text) out += c == '/' ? std::string("\\/") : std::string(1, c);
    return out;
}

std::string url_safe(std::string text) {
    for (char& c : text) c = c == '+' ? '-' : c == '/' ? '_' : c;
    return unpadded(std::move(text));
}

}  // namespace

TEST(SecretScrubber, MasksTheKeyAndSecretEachEncodedOnItsOwn) {
    const SecretScrubber scrubber = SecretScrubber::for_request(basic_request());
    const std::string token = base64_encode(std::string(kKey) + ":" + std::string(kSecret));
    std::vector<std::string> forms;
    for (const std::string& value : {std::string(kKey), std::string(kSecret), token, "Basic " + token}) {
        const std::string b64 = base64_encode(value);
        forms.insert(forms.end(), {b64, unpadded(b64), url_safe(b64), hex(value, "0123456789abcdef"),
                                   hex(value, "0123456789ABCDEF"), slash_escaped(b64)});
    }
    for (const std::string& form : forms) {
        const std::string scrubbed = scrubber.scrub("echo=" + form + ";");
        EXPECT_EQ(scrubbed, "echo=***;") << form;
    }
}

TEST(SecretScrubber, AnExcerptIsMaskedBeforeItIsCut) {
    http::Request request;
    request.headers = {{"AccessKey", "storage-key-0123456789"}};
    request.credential_headers = {"AccessKey"};
    const SecretScrubber scrubber = SecretScrubber::for_request(request);
    // The key straddles the cut: masked first, nothing of it is left at the end.
    const std::string body =
        std::string(kPeerExcerptLength - 5, 'x') + "storage-key-0123456789" + std::string(2000, 'y');
    const std::string excerpt = scrubber.excerpt(body);
    EXPECT_EQ(excerpt, std::string(kPeerExcerptLength - 5, 'x') + "***" + std::string(2, 'y') + "...");
    EXPECT_EQ(scrubber.excerpt("kısa"), "kısa");
    // A cut never splits a character.
    EXPECT_EQ(SecretScrubber().excerpt(std::string(kPeerExcerptLength - 1, 'a') + "ç"),
              std::string(kPeerExcerptLength - 1, 'a') + "...");
}

// A peer that echoes its whole request head encoded: the secret's own encoded forms do not
// appear in it, at whatever offset the header stands, but the run's decoding holds it.
TEST(SecretScrubber, MasksEncodedHeaderBlocksAtEveryAlignment) {
    const http::Request request = basic_request();
    const SecretScrubber scrubber = SecretScrubber::for_request(request);
    const std::string authorization = "Authorization: " + request.headers.front().value;
    const auto url_safe = [](std::string text, bool padded) {
        for (char& c : text) c = c == '+' ? '-' : c == '/' ? '_' : c;
        while (!padded && !text.empty() && text.back() == '=') text.pop_back();
        return text;
    };
    const auto hex = [](std::string_view bytes) {
        std::string out;
        for (unsigned char c : bytes) out += fmt::format("{:02x}", c);
        return out;
    };
    for (std::size_t offset = 0; offset < 3; ++offset) {
        const std::string head = "POST /v1 HTTP/1.1\r\nHost: api" + std::string(offset, 'x') + "\r\n" +
                                 authorization + "\r\nAccept: application/json\r\n\r\n";
        const std::string b64 = base64_encode(head);
        std::string php_json = b64;  // "\/" as PHP writes a "/" in JSON
        for (std::size_t at = 0; (at = php_json.find('/', at)) != std::string::npos; at += 2)
            php_json.replace(at, 1, "\\/");
        const std::vector<std::string> runs = {b64,
                                               url_safe(b64, true),
                                               url_safe(b64, false),
                                               php_json,
                                               b64.substr(4 + offset),  // cut inside a group
                                               hex(head),
                                               "0x" + hex(head)};
        for (const std::string& run : runs) {
            const std::string scrubbed = scrubber.scrub("{\"echo\":\"" + run + "\",\"ok\":true}");
            const std::string kept = run.starts_with("0x") ? "0x" : "";
            EXPECT_EQ(scrubbed, "{\"echo\":\"" + kept + "***\",\"ok\":true}") << offset << ": " << run;
        }
    }
    // The Authorization line alone, with a token that is no secret of this request.
    EXPECT_EQ(scrubber.scrub(base64_encode("authorization: Bearer other-token")), "***");
    // Ordinary text and encodings that hold no secret stay as they are.
    const std::string plain =
        "Barkod 8690001 kayitli; id deadbeef " + base64_encode("Accept: */*\r\nHost: x");
    EXPECT_EQ(scrubber.scrub(plain), plain);
}

// Rarer writers: base32, hex dumps with separators, every character as an entity, a \u
// escape or %XX, and the text reversed. Each row is written out by hand.
TEST(SecretScrubber, MasksRareWholeValueEncodingsOfTheKeyAndTheBasicToken) {
    http::Request request;
    request.headers = {{"Authorization", "Basic dXNlci03Okt4OS/FnyE="}};  // user-7:Kx9/ş!
    const SecretScrubber scrubber = SecretScrubber::for_request(request);
    const std::pair<const char*, std::string> rows[] = {
        {"base32", "JN4DSL6FT4QQ===="},
        {"base32 lower, unpadded", "jn4dsl6ft4qq"},
        {"base32 of the token", "MRME43DDNEYDGT3LOQ2E6UZPIZXHSRJ5"},
        {"hex with colons", "4b:78:39:2f:c5:9f:21"},
        {"hex with dashes", "4B-78-39-2F-C5-9F-21"},
        {"hex with blanks", "4b 78 39 2f c5 9f 21"},
        {"decimal entities", "&#75;&#120;&#57;&#47;&#351;&#33;"},
        {"hex entities", "&#x4B;&#x78;&#x39;&#x2F;&#x15F;&#x21;"},
        {"\\u for every character", "\\u004b\\u0078\\u0039\\u002f\\u015f\\u0021"},
        {"%XX for every byte", "%4B%78%39%2F%C5%9F%21"},
        {"%xx for every byte", "%4b%78%39%2f%c5%9f%21"},
        {"reversed", "!ş/9xK"},
        {"token reversed", "=EynF/SO4tkO30iclNXd"},
    };
    for (const auto& [name, form] : rows) {
        EXPECT_EQ(scrubber.scrub("hata: " + form + " (400)"), "hata: *** (400)") << name;
    }
    // A form inside a longer one, overlapping it, leaves no piece of either.
    EXPECT_EQ(scrubber.scrub("x!ş/9xKx9/ş!y"), "x***y");
}

// The key in any letter case, and any run of eight or more of its characters (the key split
// over two fields, cut at an excerpt's end, or quoted in part), is masked; a shorter run and
// other text are left alone.
TEST(SecretScrubber, MasksTheKeyInAnyCaseAndAnyLongRunOfIt) {
    constexpr std::string_view kApiKey = "Kx7QpL2mZr9TvB4n";
    http::Request request;
    request.headers = {{"Authorization", "Basic " + base64_encode(std::string(kApiKey) + ":Gizli-Parola-55")},
                       {"Accept", "application/json"}};
    const SecretScrubber scrubber = SecretScrubber::for_request(request);
    struct Case {
        std::string text;
        std::vector<std::string> gone;
    };
    const std::vector<Case> cases = {
        {"key kx7qplmzr9tvb4n? no: kx7qpl2mzr9tvb4n", {"kx7qpl2mzr9tvb4n"}},
        {"KEY=KX7QPL2MZR9TVB4N;", {"KX7QPL2MZR9TVB4N"}},
        {R"({"a":"Kx7QpL2m","b":"Zr9TvB4n"})", {"Kx7QpL2m", "Zr9TvB4n"}},
        {R"({"a":"kx7qpl2m","b":"ZR9TVB4N"})", {"kx7qpl2m", "ZR9TVB4N"}},
        {"sondaki: ...QpL2mZr9T", {"QpL2mZr9T"}},
        {"parola gizli-parola-55 idi", {"gizli-parola-55"}},
    };
    for (const Case& c : cases) {
        const std::string scrubbed = scrubber.scrub(c.text);
        for (const std::string& gone : c.gone) EXPECT_EQ(scrubbed.find(gone), std::string::npos) << scrubbed;
        EXPECT_NE(scrubbed.find("***"), std::string::npos) << scrubbed;
    }
    // Seven characters of it, and ordinary words, stay.
    EXPECT_EQ(scrubber.scrub("kod Kx7QpL2 ve barkod 8690000000011"), "kod Kx7QpL2 ve barkod 8690000000011");
    EXPECT_EQ(scrubber.scrub("Kx7QpL2m-Zr9TvB4n"), "***-***");
}
