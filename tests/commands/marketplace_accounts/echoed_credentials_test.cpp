// A marketplace that answers every request with 400 and the request echoed back (its
// headers, the Basic user and password it decoded, the URL-encoded header), in JSON or in
// plain text, or recased with the key split over two fields: no command road that shows,
// stores or logs a peer's text lets the seller's credentials through, in any encoding, case
// or piece.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/secret_scrubber.hpp"
#include "support/live_roads_session.hpp"

namespace velmora::testing {
namespace {

using Json = nlohmann::json;

constexpr std::string_view kKey = "echo-KEY-7f3a/ç";
constexpr std::string_view kSecret = "s3cr3t+Sır=42";

std::string basic_value() { return base64_encode(std::string(kKey) + ":" + std::string(kSecret)); }

std::string percent(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += fmt::format("%{:02X}", c);
        }
    }
    return out;
}

std::string hex(std::string_view bytes, const char* digits) {
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 0xF];
    }
    return out;
}

//! The key, the secret, the Basic token and the header value each encoded on its own:
//! base64 padded, unpadded and URL-safe, hex in both cases.
std::vector<std::string> encoded_forms() {
    std::vector<std::string> forms;
    for (const std::string& value :
         {std::string(kKey), std::string(kSecret), basic_value(), "Basic " + basic_value()}) {
        const std::string b64 = base64_encode(value);
        std::string unpadded = b64;
        while (unpadded.back() == '=') unpadded.pop_back();
        std::string url = unpadded;
        for (char& c : url) c = c == '+' ? '-' : c == '/' ? '_' : c;
        forms.insert(forms.end(),
                     {b64, unpadded, url, hex(value, "0123456789abcdef"), hex(value, "0123456789ABCDEF")});
    }
    return forms;
}

// The code points of a UTF-8 text (the test's texts are valid UTF-8 of up to 3 bytes).
std::vector<std::pair<char32_t, std::string>> characters(std::string_view text) {
    std::vector<std::pair<char32_t, std::string>> out;
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
        char32_t code = length == 1 ? lead : length == 2 ? lead & 0x1F : lead & 0x0F;
        for (std::size_t i = 1; i < length; ++i) code = (code << 6) | (text[at + i] & 0x3F);
        out.emplace_back(code, std::string(text.substr(at, length)));
        at += length;
    }
    return out;
}

//! Rarer whole-value encodings a peer's error page may use: base32, hex with colons,
//! every character as an HTML entity or a \u escape, every byte as %XX, and reversed.
std::vector<std::string> rare_forms() {
    std::vector<std::string> forms;
    for (const std::string& value : {std::string(kKey), std::string(kSecret), basic_value()}) {
        std::string base32, colons, entities, escapes, percents, reversed;
        unsigned buffer = 0;
        int bits = 0;
        for (unsigned char c : value) {
            buffer = (buffer << 8) | c;
            for (bits += 8; bits >= 5; bits -= 5)
                base32 += "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567"[(buffer >> (bits - 5)) & 31];
            colons += fmt::format("{}{:02x}", colons.empty() ? "" : ":", c);
            percents += fmt::format("%{:02X}", c);
        }
        if (bits > 0) base32 += "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567"[(buffer << (5 - bits)) & 31];
        while (base32.size() % 8 != 0) base32 += '=';
        for (const auto& [code, bytes] : characters(value)) {
            entities += fmt::format("&#{};", static_cast<unsigned>(code));
            escapes += fmt::format("\\u{:04x}", static_cast<unsigned>(code));
            reversed.insert(0, bytes);
        }
        forms.insert(forms.end(), {base32, colons, entities, escapes, percents, reversed});
    }
    return forms;
}

//! Every form in which the credentials must never show.
std::vector<std::string> forbidden_forms() {
    const std::string b64 = basic_value();
    std::string unpadded = b64;
    while (unpadded.back() == '=') unpadded.pop_back();
    std::vector<std::string> forms = {std::string(kKey), std::string(kSecret),   b64, unpadded, percent(kKey),
                                      percent(kSecret),  percent("Basic " + b64)};
    for (std::string_view value : {kKey, kSecret}) {
        const std::string json = Json(std::string(value)).dump(-1, ' ', true);  // \u escapes
        forms.push_back(json.substr(1, json.size() - 2));
    }
    for (std::string& form : encoded_forms()) forms.push_back(std::move(form));
    for (std::string& form : rare_forms()) forms.push_back(std::move(form));
    return forms;
}

std::string recased(std::string_view text, int (*to)(int)) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(to(static_cast<unsigned char>(c)));
    return out;
}

//! A peer that folds what it echoes: the key and the secret recased, and the key cut in two
//! and given back in two fields, in its error list and in its message.
FakeAnswer folded_echo() {
    const std::string key = recased(kKey, ::tolower);
    const std::string head = key.substr(0, kSecretRunLength);
    const std::string tail = key.substr(kSecretRunLength);
    const Json body = {
        {"message", "apiKey " + key + " ile istek reddedildi; secret " + recased(kSecret, ::toupper)},
        {"errors", Json::array({{{"message", "kullanıcı " + head}}, {{"message", tail + " geçersiz"}}})},
        {"credentials",
         {{"user", std::string(kKey.substr(0, kSecretRunLength))},
          {"rest", std::string(kKey.substr(kSecretRunLength))}}}};
    return FakeAnswer(body.dump(-1, ' ', false), 400);
}

//! Every run of kSecretRunLength bytes of the key and the secret in `text`, in any ASCII
//! letter case: what is left of them after masking.
std::vector<std::string> traces(std::string_view text) {
    std::vector<std::string> found;
    const std::string lowered = recased(text, ::tolower);
    for (std::string_view secret : {kKey, kSecret}) {
        const std::string folded = recased(secret, ::tolower);
        for (std::size_t at = 0; at + kSecretRunLength <= folded.size(); ++at) {
            const std::string run = folded.substr(at, kSecretRunLength);
            for (std::size_t where = lowered.find(run); where != std::string::npos;
                 where = lowered.find(run, where + 1))
                found.push_back(std::string(text.substr(text.rfind('\n', where) + 1, 120)));
        }
    }
    return found;
}

enum class Echo { Json, Plain, Folded };

FakeAnswer echo(const RecordedRequest& request, Echo form) {
    if (form == Echo::Folded) return folded_echo();
    const std::string authorization = request.header("Authorization");
    if (form == Echo::Json) {
        Json headers = Json::object();
        for (const auto& [name, value] : request.headers) headers[name] = value;
        const Json body = {{"error", "bad request"},
                           {"headers", headers},
                           {"user", std::string(kKey)},
                           {"password", std::string(kSecret)},
                           {"encoded", percent(authorization)},
                           {"encodings", encoded_forms()},
                           {"rare", rare_forms()},
                           {"received", request.target}};
        return FakeAnswer(body.dump(-1, ' ', true), 400);
    }
    std::string body = "400 Bad Request\n";
    for (const std::string& form : encoded_forms()) body += form + "\n";
    for (const std::string& form : rare_forms()) body += form + "\n";
    for (const auto& [name, value] : request.headers) body += name + ": " + value + "\n";
    body += "decoded user=" + std::string(kKey) + " password=" + std::string(kSecret) + "\n";
    body += "encoded " + percent(authorization) + "\n";
    return FakeAnswer(body, 400, "text/plain; charset=utf-8");
}

class EchoedCredentials : public LiveRoadsSession, public ::testing::WithParamInterface<Echo> {
protected:
    void SetUp() override {
        LiveRoadsSession::SetUp();
        const Echo form = GetParam();
        fake_.otherwise([form](const RecordedRequest& request) { return echo(request, form); });
        fake_.start();
        seed_live_account({{"api_key", std::string(kKey)}, {"api_secret", std::string(kSecret)}});
    }

    //! Every text column of every row of the profile database, one line each.
    std::string database_text() {
        std::string out;
        db::Connection connection = active_.acquire();
        std::vector<std::string> tables;
        {
            db::Statement list = connection.prepare(
                R"sql(SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%')sql");
            while (list.step()) tables.push_back(list.column_text(0));
        }
        for (const std::string& table : tables) {
            int columns = 0;
            {
                db::Statement info = connection.prepare(R"sql(SELECT COUNT(*) FROM pragma_table_info(?))sql");
                info.bind_all(table);
                if (info.step()) columns = static_cast<int>(info.column_int64(0));
            }
            db::Statement rows = connection.prepare("SELECT * FROM \"" + table + "\"");
            while (rows.step()) {
                for (int i = 0; i < columns; ++i)
                    out += table + ": " + rows.column_optional_text(i).value_or("") + "\n";
            }
        }
        return out;
    }
};

TEST_P(EchoedCredentials, NoRoadShowsStoresOrLogsThem) {
    const std::vector<std::string> forms = forbidden_forms();
    ::testing::internal::CaptureStderr();
    for (const LiveRoad& road : live_roads()) {
        const std::size_t before = fake_.count();
        const std::string answer = road.call();
        EXPECT_GT(fake_.count(), before) << road.name << " never reached the marketplace: " << answer;
        for (const std::string& form : forms)
            EXPECT_EQ(answer.find(form), std::string::npos)
                << road.name << " shows " << form << ": " << answer;
        EXPECT_EQ(traces(answer), std::vector<std::string>{}) << road.name << " answers a part of them";
    }
    EXPECT_EQ(traces(::testing::internal::GetCapturedStderr()), std::vector<std::string>{})
        << "a part of them is logged";
    // The failures were recorded: in jobs, logs, invoices and sync rows.
    const std::string stored = database_text();
    for (const char* where : {"jobs: ", "app_logs: ", "invoices: ", "product_marketplace_syncs: "})
        EXPECT_NE(stored.find(where), std::string::npos) << where;
    EXPECT_EQ(active_.query_int64(R"sql(
        SELECT COUNT(*) FROM product_marketplace_syncs WHERE last_publish_message IS NOT NULL
        AND last_price_stock_message IS NOT NULL
    )sql"),
              1);
    for (const std::string& form : forms) {
        const std::size_t at = stored.find(form);
        EXPECT_EQ(at, std::string::npos)
            << form << " stored: " << stored.substr(stored.rfind('\n', at) + 1, 300);
    }
    EXPECT_EQ(traces(stored), std::vector<std::string>{}) << "a part of them is stored";
}

TEST_P(EchoedCredentials, AcceptedAnswersStoreNoneOfThemInRowsOrFiles) {
    // A catalogue and an order page whose names are the credentials in every encoding: the
    // whole texts are stored, not an excerpt, so every form reaches a row unless masked.
    // (The JSON-escaped forms are what a peer's JSON writer makes of the raw ones.)
    std::vector<std::string> forms = forbidden_forms();
    std::erase_if(forms, [](const std::string& form) { return form.find('\\') != std::string::npos; });
    Json categories = Json::array();
    Json brands = Json::array();
    Json orders = Json::array();
    for (std::size_t i = 0; i < forms.size(); ++i) {
        categories.push_back({{"id", 100 + i}, {"name", "Kategori " + forms[i]}});
        brands.push_back({{"id", 500 + i}, {"name", "Marka " + forms[i]}});
        orders.push_back({{"id", 9000 + i},
                          {"orderNumber", "T-" + std::to_string(i)},
                          {"customerFirstName", forms[i]},
                          {"customerEmail", forms[i] + "@example.com"},
                          {"lines", Json::array({{{"id", 1},
                                                  {"barcode", "B1"},
                                                  {"productName", "Kupa"},
                                                  {"quantity", 1},
                                                  {"price", 10}}})}});
    }
    fake_.on("GET", "/integration/product/product-categories",
             FakeAnswer(Json{{"categories", categories}}.dump()));
    fake_.on("GET", "/integration/product/brands", FakeAnswer(Json{{"brands", brands}}.dump()));
    fake_.on("GET", "/integration/order/sellers/42/orders", FakeAnswer(Json{{"content", orders}}.dump()));

    ::testing::internal::CaptureStderr();
    const std::string answers =
        run("sync_marketplace_catalog", {{"marketplaceId", 1}}).text + run("import_marketplace_orders").text;
    const std::string logged = ::testing::internal::GetCapturedStderr();
    EXPECT_GE(active_.query_int64(R"sql(SELECT COUNT(*) FROM marketplace_categories)sql"),
              static_cast<std::int64_t>(forms.size()))
        << answers;
    EXPECT_GE(active_.query_int64(R"sql(SELECT COUNT(*) FROM marketplace_orders)sql"), 1) << answers;

    const std::string stored = database_text();
    std::string files;
    active_.acquire().execute_batch(R"sql(PRAGMA wal_checkpoint(TRUNCATE))sql");
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::filesystem::path(active_.path()).parent_path())) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files += std::string(std::istreambuf_iterator<char>(in), {});
    }
    for (const std::string& form : forms) {
        EXPECT_EQ(answers.find(form), std::string::npos) << form << " answered";
        EXPECT_EQ(logged.find(form), std::string::npos) << form << " logged";
        const std::size_t at = stored.find(form);
        EXPECT_EQ(at, std::string::npos)
            << form << " stored: " << stored.substr(stored.rfind('\n', at) + 1, 300);
        EXPECT_EQ(files.find(form), std::string::npos) << form << " in a file";
    }
}

INSTANTIATE_TEST_SUITE_P(JsonPlainAndFolded, EchoedCredentials,
                         ::testing::Values(Echo::Json, Echo::Plain, Echo::Folded));

}  // namespace
}  // namespace velmora::testing
