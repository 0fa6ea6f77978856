// The corpus of marketplace answers, order and listing pages and orders: one data file per
// shape under tests/fixtures/{answers,pages,listing_pages,orders}, each with what a seller
// expects of it. Adding a shape is adding a file. Every answer is also read again rewritten
// (recased, rewrapped, renumbered, reordered, reformatted, as XML) and must come out the
// same, and random answers that carry no verdict must never come out accepted.
// Pages and orders are read again rewritten too (keys recased, numbers as text, paging
// nested deeper or in a header) and must say the same.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>

#include "core/marketplaces/answer_body.hpp"
#include "core/marketplaces/answer_verdicts.hpp"
#include "core/marketplaces/batch_evaluation.hpp"
#include "core/marketplaces/order_normalizer.hpp"
#include "core/marketplaces/order_page_reader.hpp"
#include "core/marketplaces/published_page_reading.hpp"
#include "core/marketplaces/verdict_words.hpp"
#include "core/orders/order_figures.hpp"
#include "support/corpus_rewrites.hpp"

namespace velmora::marketplace {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Reads each .json file directly in the folder, without entering subfolders, and pairs its name
// with its parsed content. A malformed file makes json::parse throw, which fails the test that
// asked for the corpus.
std::vector<std::pair<std::string, json>> corpus(std::string_view folder) {
    std::vector<std::pair<std::string, json>> files;
    for (const auto& entry : fs::directory_iterator(fs::path(VELMORA_FIXTURES_DIR) / folder)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        files.emplace_back(entry.path().filename().string(), json::parse(in));
    }
    // The directory iterator gives entries in no set order, so sorting keeps the order of runs and
    // failure messages stable. File names within one folder are unique, so the name alone decides
    // the order.
    std::sort(files.begin(), files.end());
    // An empty folder would let every loop over the corpus pass without checking anything. It is
    // EXPECT rather than ASSERT because ASSERT cannot be used in a function that returns a value.
    EXPECT_FALSE(files.empty()) << folder;
    return files;
}

std::string verdict_word(const MarketplaceBatchResult& verdict) {
    // Completion is tested first, so is_success is not consulted while an answer is still open.
    if (!verdict.is_completed) return "unconfirmed";
    return verdict.is_success ? "accepted" : "refused";
}

// "accepted", "unconfirmed", "refused" or "refused: <a text the reason holds>".
void expect_variant(const VariantJudgement& judged, const std::string& expected, const std::string& where) {
    const std::string word = judged.verdict == VariantVerdict::Accepted  ? "accepted"
                             : judged.verdict == VariantVerdict::Refused ? "refused"
                                                                         : "unconfirmed";
    // For "refused: abc" the colon is at 7, so the verdict compared is "refused" and the reason
    // must hold the text from 9 on, "abc". Without a colon, substr(0, npos) is the whole string
    // and the reason is left unchecked.
    const std::size_t colon = expected.find(": ");
    EXPECT_EQ(word, expected.substr(0, colon)) << where << " reason: " << judged.reason;
    if (colon != std::string::npos) {
        EXPECT_NE(judged.reason.find(expected.substr(colon + 2)), std::string::npos)
            << where << " reason: " << judged.reason;
    }
}

// Ids are numbered from 1 in the order of the file's "sent" list. The tests pair sent[i] with
// judged[i], so this order must be kept. A variant without a barcode or sku makes at() throw.
std::vector<SentVariantCodes> sent_of(const json& file) {
    std::vector<SentVariantCodes> sent;
    std::int64_t id = 0;
    for (const json& variant : file.at("sent"))
        sent.push_back(
            {++id, variant.at("barcode").get<std::string>(), variant.at("sku").get<std::string>()});
    return sent;
}

// The verdict of a corpus file: its "answer" as a parsed value, or its "body" as it came.
MarketplaceBatchResult verdict_of(const json& file) {
    // The status matters on the two send routes below; a batch answer is evaluated without it.
    const long status = file.value("http_status", 200);
    // A file with "body" goes through the raw-text reader with its content type, and its "kind" is
    // then not looked at. Otherwise the file must have both "answer" and "kind", or at() throws.
    if (file.contains("body"))
        return judge_send_body("m", file["body"].get<std::string>(), file.value("content_type", ""),
                               std::nullopt, status);
    const json& answer = file.at("answer");
    return file.at("kind") == "batch" ? evaluate_batch_result("m", "b1", answer, std::nullopt, std::nullopt)
                                      : judge_send_answer("m", answer, std::nullopt, status);
}

// How each variant came out; an answer still open takes and refuses nothing.
std::vector<VariantJudgement> judged_of(const MarketplaceBatchResult& verdict,
                                        const std::vector<SentVariantCodes>& sent) {
    // An open answer may already hold item results, so every judgement is overwritten after
    // judging rather than skipped. The list keeps its length, and callers can still index it by
    // sent variant.
    std::vector<VariantJudgement> judged = judge_variants(verdict, sent);
    if (!verdict.is_completed)
        for (VariantJudgement& one : judged) one = {VariantVerdict::Unconfirmed, {}};
    return judged;
}

// Each expectation in a file is optional: "answer", "reason", "message_not" and "variants" are
// checked where present, so a file states just what matters for its shape.
TEST(AnswerCorpus, EveryAnswerGetsItsVerdictPerItem) {
    for (const auto& [name, file] : corpus("answers")) {
        const json& expect = file.at("expect");
        const MarketplaceBatchResult verdict = verdict_of(file);
        if (expect.contains("answer")) {
            EXPECT_EQ(verdict_word(verdict), expect["answer"]) << name << ": " << verdict.message;
        }
        if (expect.contains("reason")) {
            // The reason is a part of the message, not the whole, so wording around it may change
            // without touching the corpus file.
            EXPECT_NE(verdict.message.find(expect["reason"].get<std::string>()), std::string::npos)
                << name << ": " << verdict.message;
        }
        // Guards against a text that must not reach the seller, also matched as a part of the
        // message.
        if (expect.contains("message_not")) {
            EXPECT_EQ(verdict.message.find(expect["message_not"].get<std::string>()), std::string::npos)
                << name << ": " << verdict.message;
        }
        const std::vector<SentVariantCodes> sent = sent_of(file);
        const std::vector<VariantJudgement> judged = judged_of(verdict, sent);
        if (!expect.contains("variants")) continue;
        // Expectations are looked up by barcode, while the judgement is taken by position. A sent
        // variant whose barcode the file does not list goes unchecked.
        for (std::size_t i = 0; i < sent.size(); ++i)
            if (expect["variants"].contains(sent[i].barcode))
                expect_variant(judged[i], expect["variants"][sent[i].barcode], name + " " + sent[i].barcode);
    }
}

// ---- the answers rewritten: the same meaning in other forms gets the same verdict ----

struct Rewrite {
    std::string name;
    // Returns the rewritten answer as body text, since the rewrites are judged through the
    // raw-body readers and not as parsed values.
    std::function<std::optional<std::string>(const json&)> write;  // none: does not apply
};

// Builds the list of rewrites the answers are put through. The lambdas outlive this function, so
// they capture dump, style and envelopes by copy; capturing by reference would leave them pointing
// at dead locals and loop variables.
std::vector<Rewrite> rewrites() {
    using testing::KeyStyle;
    const auto dump = [](json value) { return std::optional(value.dump()); };
    std::vector<Rewrite> all;
    for (const auto& [name, style] : {std::pair{"camelCase", KeyStyle::camel},
                                      {"PascalCase", KeyStyle::pascal},
                                      {"snake_case", KeyStyle::snake},
                                      {"UPPER_CASE", KeyStyle::upper}})
        all.push_back({name, [=](const json& a) { return dump(testing::restyle_keys(a, style)); }});
    // The envelopes are tried one deep and two deep, so a reader that opens a single level does
    // not pass.
    for (const std::vector<std::string>& envelopes : std::vector<std::vector<std::string>>{
             {"data"}, {"response"}, {"result"}, {"payload"}, {"data", "response"}, {"result", "payload"}})
        all.push_back({"under " + fmt::format("{}", fmt::join(envelopes, ".")), [=](const json& a) {
                           // An answer that is a bare text, number, boolean or null is left out
                           // here, as it has no object or list to put under an envelope.
                           return a.is_structured() ? dump(testing::wrapped(a, envelopes)) : std::nullopt;
                       }});
    all.push_back({"numbers as texts", [=](const json& a) { return dump(testing::integers_as_texts(a)); }});
    all.push_back(
        {"digit texts as numbers", [=](const json& a) { return dump(testing::digit_texts_as_numbers(a)); }});
    all.push_back({"booleans as 0/1", [=](const json& a) { return dump(testing::booleans_as_numbers(a)); }});
    all.push_back({"booleans as texts", [=](const json& a) { return dump(testing::booleans_as_texts(a)); }});
    // Catches a reader that matches results to variants by position: outcome_of lists variants in
    // sent order, so a reversed answer must still be matched by its codes.
    all.push_back({"lists reversed", [=](const json& a) { return dump(testing::lists_reversed(a)); }});
    all.push_back({"unknown keys", [=](const json& a) { return dump(testing::with_unknown_keys(a)); }});
    all.push_back({"indented", [](const json& a) { return std::optional(a.dump(2)); }});
    // XML is tried just for objects that is_simple accepts. For the rest the rewrite gives none
    // and the test moves on.
    all.push_back({"as XML", [](const json& a) {
                       return a.is_object() && testing::is_simple(a) ? std::optional(testing::as_xml(a))
                                                                     : std::nullopt;
                   }});
    return all;
}

// The verdict of the whole answer and of each variant, in one line.
std::string outcome_of(const json& file, const std::string& body) {
    // Passes an empty content type on both routes, so the form, JSON or XML, has to be recognised
    // from the body itself. A batch answer is first parsed by read_answer_body, because
    // evaluate_batch_result takes a value and not text.
    const long status = file.value("http_status", 200);
    MarketplaceBatchResult verdict;
    if (file.at("kind") == "batch") {
        const AnswerBody read = read_answer_body(body, "");
        verdict = evaluate_batch_result("m", "b1", read.value, std::nullopt, std::nullopt);
    } else {
        verdict = judge_send_body("m", body, "", std::nullopt, status);
    }
    // The line starts with the verdict of the whole answer and then has one word per sent variant,
    // such as "refused accepted refused" for two variants. Comparing two such lines compares all
    // verdicts at once, but not the reasons.
    std::string out = verdict_word(verdict);
    for (const VariantJudgement& judged : judged_of(verdict, sent_of(file)))
        out += judged.verdict == VariantVerdict::Accepted  ? " accepted"
               : judged.verdict == VariantVerdict::Refused ? " refused"
                                                           : " unconfirmed";
    return out;
}

TEST(AnswerCorpus, EveryRewriteOfAnAnswerGetsTheSameVerdicts) {
    const std::vector<Rewrite> all = rewrites();
    for (const auto& [name, file] : corpus("answers")) {
        // Files that give a raw "body" have no parsed value to rewrite.
        if (!file.contains("answer")) continue;
        const json& answer = file["answer"];
        // The baseline is what the answer itself gets when written out as JSON, not the file's
        // "expect". A wrong verdict that stays wrong in every form passes here and is caught by
        // EveryAnswerGetsItsVerdictPerItem.
        const std::string original = outcome_of(file, answer.dump());
        for (const Rewrite& rewrite : all) {
            const std::optional<std::string> body = rewrite.write(answer);
            if (!body) continue;
            EXPECT_EQ(outcome_of(file, *body), original) << name << " " << rewrite.name << ": " << *body;
        }
    }
}

// The batch id a send answers is what a later batch query asks by: its key is read by its
// words in every casing, at the top or under one envelope, and nowhere else.
TEST(AnswerCorpus, TheBatchIdIsReadHoweverItsKeyIsWritten) {
    using testing::KeyStyle;
    // Removing the underscores after recasing turns batchRequestId into BATCHREQUESTID, which
    // leaves no mark of where one word ends and the next begins.
    const auto shouted = [](const json& a) {
        return testing::rewritten(a, {.key = [](const std::string& key, const json&) {
                                      std::string out = testing::restyle_key(key, KeyStyle::upper);
                                      std::erase(out, '_');
                                      return out;
                                  }});
    };
    const std::vector<std::pair<std::string, std::function<json(const json&)>>> forms = {
        {"camelCase", [](const json& a) { return testing::restyle_keys(a, KeyStyle::camel); }},
        {"PascalCase", [](const json& a) { return testing::restyle_keys(a, KeyStyle::pascal); }},
        {"snake_case", [](const json& a) { return testing::restyle_keys(a, KeyStyle::snake); }},
        {"UPPER_CASE", [](const json& a) { return testing::restyle_keys(a, KeyStyle::upper); }},
        {"UPPERCASE", shouted},
        {"under data", [](const json& a) { return testing::wrapped(a, {"data"}); }},
        {"under Result, PascalCase",
         [](const json& a) {
             // Wrapping comes before recasing so that the envelope's own key is recased too, and
             // "result" becomes "Result".
             return testing::restyle_keys(testing::wrapped(a, {"result"}), KeyStyle::pascal);
         }},
        {"under DATA, UPPERCASE", [=](const json& a) { return shouted(testing::wrapped(a, {"data"})); }},
        {"id as a number", [](const json& a) { return testing::digit_texts_as_numbers(a); }},
    };
    int with_id = 0;
    for (const auto& [name, file] : corpus("answers")) {
        if (!file.contains("answer")) continue;
        const json& answer = file["answer"];
        // The id read from the file as it stands is the value each rewritten form must give back.
        const std::optional<std::string> id = batch_request_id_of(answer);
        if (!id) continue;
        // Counted before the check below, so files whose id sits under an envelope count as well.
        ++with_id;
        if (!answer.contains("batchRequestId")) continue;  // already under an envelope
        for (const auto& [how, form] : forms)
            EXPECT_EQ(batch_request_id_of(form(answer)), id) << name << " " << how;
        // Deeper than one envelope, or under another name, is not the batch id.
        EXPECT_EQ(batch_request_id_of(testing::wrapped(answer, {"data", "result"})), std::nullopt) << name;
        // Here the depth is allowed but the name is not: "items" holds entries, and an id found
        // there must not be taken for that of the batch.
        EXPECT_EQ(batch_request_id_of(testing::wrapped(answer, {"items"})), std::nullopt) << name;
    }
    // If the reader stopped finding ids altogether, the loop would skip every file and pass; this
    // floor makes that fail.
    EXPECT_GE(with_id, 4);
    // Keys that share some but not all of the words, and the right key with an empty, null or
    // object value, must give no id rather than an empty or made-up one.
    for (const json& no_id :
         {json{{"batchId", "b1"}}, json{{"requestId", "b1"}}, json{{"batchRequestId", ""}},
          json{{"batchRequestId", nullptr}}, json{{"batchRequestId", json::object()}}})
        EXPECT_EQ(batch_request_id_of(no_id), std::nullopt) << no_id.dump();
}

// Random answers made only of keys and values that say nothing of an outcome.
json random_answer(std::mt19937& random, int depth) {
    static const std::vector<std::string> keys = {
        "id",    "data",   "items",     "name",     "price",   "quantity", "createdAt", "traceId", "page",
        "total", "meta",   "links",     "barcode",  "sku",     "content",  "list",      "value",   "currency",
        "count", "images", "productId", "category", "version", "size",     "attributes"};
    const auto word = [&] {
        // The letters hold no vowels, so a random word cannot spell one such as "true" or "hata",
        // which could say something of an outcome.
        static const std::string letters = "bcdfghjklmnpqrstvwxz0123456789";
        std::string out;
        // Gives words of 3 to 10 characters.
        for (int n = 3 + static_cast<int>(random() % 8); n > 0; --n)
            out += letters[random() % letters.size()];
        return out;
    };
    // Kinds 0 to 3 are plain values, 4 is a list and 5 an object. Lists and objects can arise at
    // depths 0 to 3, and at depth 4 just plain values remain, which ends the recursion.
    const unsigned kind = depth > 3 ? random() % 4 : random() % 6;
    switch (kind) {
        case 0:
            return json(static_cast<std::int64_t>(random() % 100000));
        case 1:
            return json(word());
        case 2:
            return json(random() % 2 == 0);
        case 3:
            return json(nullptr);
        case 4: {
            json list = json::array();
            // Takes 0 to 3 elements, so empty lists occur too.
            for (unsigned n = random() % 4; n > 0; --n) list.push_back(random_answer(random, depth + 1));
            return list;
        }
        default: {
            json object = json::object();
            // Draws 1 to 5 keys. A key drawn twice overwrites its earlier value, so the object may
            // hold fewer entries than were drawn, but at least one.
            for (unsigned n = 1 + random() % 5; n > 0; --n)
                object[keys[random() % keys.size()]] = random_answer(random, depth + 1);
            return object;
        }
    }
}

TEST(AnswerCorpus, AnAnswerThatCarriesNoVerdictIsNeverAccepted) {
    // A fixed seed and plain remainders, instead of the library's distributions, give the same
    // numbers with each standard library, so a failing answer can be met again.
    std::mt19937 random(20260301);
    // The outer braces make a list with one object in it. sent_of walks this list and calls
    // at("barcode") on each element, so a bare object here would throw.
    const json sent = {{{"barcode", "8690001"}, {"sku", "S1"}}};
    for (int n = 0; n < 3000; ++n) {
        json answer = random_answer(random, 0);
        // Plain values are put under "data" so that each random body is an object or a list.
        if (!answer.is_structured()) answer = json{{"data", answer}};
        const json file = {{"kind", "send"}, {"sent", sent}};
        const std::string outcome = outcome_of(file, answer.dump());
        // The outcome line holds the word of the whole answer and that of the variant, so one
        // search covers both. Neither "unconfirmed" nor "refused" contains "accepted".
        EXPECT_EQ(outcome.find("accepted"), std::string::npos) << answer.dump() << " → " << outcome;
        // The same answer must not turn into an acceptance by being read as XML. The conversion is
        // used under the same condition as in rewrites().
        if (testing::is_simple(answer) && answer.is_object()) {
            EXPECT_EQ(outcome_of(file, testing::as_xml(answer)).find("accepted"), std::string::npos)
                << answer.dump();
        }
    }
}

TEST(AnswerCorpus, AnyBodyIsReadWithoutFailingAndNoFragmentOfMarkupPassesForSuccess) {
    // Fragments of JSON and XML, entities, a non-ASCII letter and words of success and failure.
    // Strung together they mostly give broken bodies, often with markup that is opened and not
    // closed.
    static const std::vector<std::string> pieces = {
        "{",         "}",           "[",         "]",    "\"",    ":",      ",",    "<Result>",
        "</Result>", "<a b=\"1\">", "<",         ">",    "&amp;", "&#x41;", "&",    " ",
        "\n",        "basarili",    "hata",      "true", "0",     "12345",  "null", "<!--x-->",
        "<?x?>",     "<html>",      "<![CDATA[", "]]>",  "\\",    "ş"};
    std::mt19937 random(7);
    for (int n = 0; n < 3000; ++n) {
        std::string body;
        // Joins 1 to 12 pieces, so the shortest bodies are a single fragment such as "<" or
        // "basarili".
        for (unsigned k = 1 + random() % 12; k > 0; --k) body += pieces[random() % pieces.size()];
        // Each body is read under every type, including ones that contradict its content and none
        // at all, because the declared type may not fit what was sent.
        for (const char* type : {"application/json", "application/xml", "text/plain", ""}) {
            MarketplaceBatchResult verdict;
            // ASSERT stops the test at the first throw, since the verdict would have no meaning
            // afterwards. It is declared outside because the macro runs its statement in a scope
            // of its own.
            ASSERT_NO_THROW(verdict = judge_send_body("m", body, type)) << body;
            // Only a blank body, one word of success, or a body that says so in a form it reads
            // is taken.
            if (verdict.is_success) {
                // The verdict does not say how the body was understood, so it is read again with
                // the same type to learn its form. A success from plain text is accepted here just
                // when the text is a bare success word.
                const AnswerBody read = read_answer_body(body, type);
                EXPECT_TRUE(read.form == BodyForm::empty || read.form == BodyForm::json ||
                            read.form == BodyForm::xml || is_bare_success_word(read.said))
                    << body;
            }
        }
    }
}

// One way of writing a page corpus: each page rewritten, with the Link header it then has.
using PageRewrite = std::function<json(json page, std::optional<std::string>& link_header)>;

// The list is static because callers get a reference to it. Each rewrite receives its own copy of
// the page and may change link_header in place, which is how a link moves out of the body.
const std::vector<std::pair<std::string, PageRewrite>>& page_rewrites() {
    static const std::vector<std::pair<std::string, PageRewrite>> rewrites = {
        {"as written", [](json page, std::optional<std::string>&) { return page; }},
        {"keys recased",
         [](json page, std::optional<std::string>&) {
             // The test looks up "orders", "items", "content" and "data" in the rewritten page by
             // their written names, so the recasing has to leave those keys alone.
             // KeyScope::values is the narrower scope used for that.
             return testing::restyle_keys(page, testing::KeyStyle::upper, testing::KeyScope::values);
         }},
        {"numbers as text",
         [](json page, std::optional<std::string>&) { return testing::numbers_as_turkish_texts(page); }},
        {"paging nested",
         [](json page, std::optional<std::string>&) { return testing::paging_nested(page); }},
        {"next link in the Link header",
         [](json page, std::optional<std::string>& link_header) {
             // A header recorded in the file wins. The link is taken from the page just when there
             // is none, so no recorded header is replaced.
             if (!link_header) link_header = testing::link_into_header(page);
             return page;
         }},
    };
    return rewrites;
}

TEST(PageCorpus, EveryPageThatSaysMoreIsReadHoweverItIsWritten) {
    for (const auto& [name, file] : corpus("pages")) {
        for (const auto& [how, rewrite] : page_rewrites()) {
            const std::string where = name + " (" + how + ")";
            const json& pages = file.at("pages");
            // Follower and result are made anew for each rewrite, so no page or order carries over
            // from the previous reading.
            PageFollower follower({.path = "/orders", .base_url = "https://m.example"});
            OrderPagesRead read;
            std::string path = file.at("first");
            // The limit of 50 pages keeps a follower that goes round in circles from hanging the
            // test; the expectations below are then checked on what was read so far.
            for (std::int64_t page = 1; page <= 50; ++page) {
                // The pages are keyed by the full path asked for, so a wrongly built next path
                // fails here and is named in the message.
                ASSERT_TRUE(pages.contains(path)) << where << " asked for " << path;
                std::optional<std::string> link_header;
                // The recorded header is filled in before the rewrite runs, because the Link
                // rewrite looks at whether there already is one.
                if (file.contains("headers") && file["headers"].contains(path))
                    link_header = file["headers"][path].get<std::string>();
                const json answer = rewrite(pages[path], link_header);
                // The first key present wins, in the order orders, items, content, then
                // data.orders. A page with none of them makes at() throw.
                const json& list = answer.contains("orders")    ? answer["orders"]
                                   : answer.contains("items")   ? answer["items"]
                                   : answer.contains("content") ? answer["content"]
                                                                : answer.at("data").at("orders");
                // The follower gets the whole rewritten answer and its header to find the next
                // path, while the orders are passed already normalised. No next path ends the
                // reading.
                const auto next =
                    take_order_page(follower, read, answer, normalize_marketplace_orders(list, "items"), page,
                                    link_header)
                        .next_path;
                if (!next) break;
                path = *next;
            }
            EXPECT_EQ(read.orders.size(), file["expect"]["orders"].get<std::size_t>()) << where;
            // A null "stop" means the reading came to its end by itself. The key must be present
            // in the file even so, because operator[] on a const json with a missing key is
            // undefined behaviour.
            if (file["expect"]["stop"].is_null()) {
                EXPECT_FALSE(read.stop_reason) << where << ": " << read.stop_reason.value_or("");
            } else {
                ASSERT_TRUE(read.stop_reason) << where;
                EXPECT_NE(read.stop_reason->find(file["expect"]["stop"].get<std::string>()),
                          std::string::npos)
                    << where << ": " << *read.stop_reason;
            }
        }
    }
}

TEST(ListingPageCorpus, EveryListingPageThatSaysMoreIsRead) {
    for (const auto& [name, file] : corpus("listing_pages")) {
        const json& pages = file.at("pages");
        const auto fetch = [&](std::uint64_t page, const std::optional<std::string>& token) {
            // A token takes precedence over the page number, so the file's keys look like
            // "token=abc" or "page=3".
            const std::string key = token ? "token=" + *token : fmt::format("page={}", page);
            // Thrown rather than asserted, because this lambda returns a value. It also keeps
            // operator[] below from being used on a missing key.
            if (!pages.contains(key)) throw Error(name + " asked for " + key);
            return read_published_products_page(pages[key], page, kPublishedPageSize);
        };
        // Counted from the pages really handed over, so it can be held against the reader's own
        // tally.
        std::uint64_t handed = 0;
        std::optional<std::string> notice;
        PublishedReadTally tally;
        read_published_product_pages(
            file.at("counted").get<std::uint64_t>(), std::nullopt, fetch,
            [&](PublishedProductsPage&& page) { handed += page.products.size(); },
            [&](const std::string& message, std::uint64_t, std::uint64_t, ReadReport report) {
                // Other reports are ignored, and a later notice replaces an earlier one.
                if (report == ReadReport::notice) notice = message;
            },
            &tally);
        const std::uint64_t listings = file["expect"]["listings"];
        EXPECT_EQ(tally.listings, listings) << name;
        EXPECT_EQ(handed, listings) << name;
        if (file["expect"]["stop"].is_null()) {
            // A read that reached its end must leave neither a stop reason in the tally nor a
            // notice in the progress.
            EXPECT_FALSE(tally.stop_reason) << name << ": " << tally.stop_reason.value_or("");
            EXPECT_FALSE(notice) << name << ": " << notice.value_or("");
        } else {
            const std::string stop = file["expect"]["stop"];
            ASSERT_TRUE(tally.stop_reason) << name;
            EXPECT_NE(tally.stop_reason->find(stop), std::string::npos) << *tally.stop_reason;
            // The progress says where the read stopped and how many listings it read.
            ASSERT_TRUE(notice) << name;
            EXPECT_NE(notice->find(stop), std::string::npos) << *notice;
            // With 250 listings read, the notice must hold "250 / ".
            EXPECT_NE(notice->find(fmt::format("{} / ", listings)), std::string::npos) << *notice;
        }
    }
}

// The ways an order corpus is written again, each with the same meaning.
const std::vector<std::pair<std::string, std::function<json(const json&)>>>& order_rewrites() {
    static const std::vector<std::pair<std::string, std::function<json(const json&)>>> rewrites = {
        {"as written", [](const json& orders) { return orders; }},
        {"keys recased",
         [](const json& orders) {
             return testing::restyle_keys(orders, testing::KeyStyle::upper, testing::KeyScope::values);
         }},
        {"numbers as text", [](const json& orders) { return testing::numbers_as_turkish_texts(orders); }},
        {"both",
         [](const json& orders) {
             // Numbers are rewritten first and keys recased after, so the reader meets both
             // changes in one order.
             return testing::restyle_keys(testing::numbers_as_turkish_texts(orders), testing::KeyStyle::upper,
                                          testing::KeyScope::values);
         }},
    };
    return rewrites;
}

// Settles the order's figures and then compares them with the file. The order is taken by mutable
// reference because settling changes its totals and lines, so the figures must not be compared
// before that call.
void expect_order_figures(NormalizedMarketplaceOrder& order, const json& expect, const std::string& where) {
    orders::settle_order_figures(order, order.lines);
    EXPECT_DOUBLE_EQ(order.gross_total, expect["gross"].get<double>()) << where;
    EXPECT_DOUBLE_EQ(order.discount_total, expect["discount"].get<double>()) << where;
    EXPECT_DOUBLE_EQ(order.tax_total, expect["tax"].get<double>()) << where;
    // Each total is converted to Kurus before subtracting. A gross of 100.00 and a discount of
    // 10.50 must leave what 89.50 converts to.
    const Kurus payable = to_kurus(order.gross_total) - to_kurus(order.discount_total);
    EXPECT_EQ(payable, to_kurus(expect["payable"].get<double>())) << where;
    if (expect.contains("stated")) {
        ASSERT_TRUE(order.stated_payable) << where;
        EXPECT_EQ(to_kurus(*order.stated_payable), to_kurus(expect["stated"].get<double>())) << where;
    }
    // The invoiced lines add up to the payable total, and their VAT to the order's.
    Kurus nets = 0, vat = 0;
    std::vector<std::string> left_out;
    // An ASSERT, because the loop indexes the expected lines by the order's own count and would
    // otherwise run past their end. It leaves this function only; the caller goes on with the next
    // order.
    ASSERT_EQ(order.lines.size(), expect["lines"].size()) << where;
    for (std::size_t i = 0; i < order.lines.size(); ++i) {
        const auto& line = order.lines[i];
        const json& want = expect["lines"][i];
        EXPECT_DOUBLE_EQ(line.line_total, want["net"].get<double>()) << where << " line " << i;
        EXPECT_DOUBLE_EQ(line.discount_amount, want["discount"].get<double>()) << where << " line " << i;
        if (want.contains("quantity")) {
            EXPECT_EQ(line.quantity, want["quantity"]) << where;
        }
        // A null rate in the file says the line must have no rate at all, while a file without the
        // key leaves the rate unchecked.
        if (want.contains("rate")) {
            EXPECT_EQ(line.tax_rate,
                      want["rate"].is_null() ? std::nullopt : std::optional(want["rate"].get<double>()))
                << where << " line " << i;
        }
        EXPECT_GE(line.discount_amount, 0) << where;
        // A left-out line has had its own figures checked above, but adds nothing to the two sums.
        // Its name is kept so that a line dropped by mistake shows up below.
        if (orders::is_left_out_line(line)) {
            left_out.push_back(line.product_name);
            continue;
        }
        nets += to_kurus(line.line_total);
        vat += to_kurus(line.tax_amount);
    }
    // With a payable of 89.50, lines of 50.00 and 39.50 fit; a discount counted twice or not at
    // all breaks the sum.
    EXPECT_EQ(nets, payable) << where;
    // Lines whose VAT adds up to zero are not held against the order's tax total, so an order may
    // state a tax that its lines do not carry.
    if (vat != 0) {
        EXPECT_EQ(vat, to_kurus(order.tax_total)) << where;
    }
    // A file that names no left-out lines expects none. The names are compared in line order.
    EXPECT_EQ(left_out, expect.value("left_out", std::vector<std::string>{})) << where;
}

TEST(OrderCorpus, EachLinesMoneyCountedOnceInKurusHoweverItIsWritten) {
    for (const auto& [name, file] : corpus("orders")) {
        for (const auto& [how, rewrite] : order_rewrites()) {
            // Held as a mutable copy because settling the figures later writes to the orders. The
            // path of the lines is "items" unless the file names another.
            OrderList read =
                normalize_marketplace_orders(rewrite(file.at("orders")), file.value("lines_path", "items"));
            // Orders are matched with expectations by position, so an order lost or added would
            // shift all that follow.
            ASSERT_EQ(read.size(), file.at("expect").size()) << name;
            for (std::size_t n = 0; n < read.size(); ++n) {
                NormalizedMarketplaceOrder& order = read[n];
                const json& expect = file["expect"][n];
                const std::string where = fmt::format("{} {} ({})", name, order.marketplace_order_id, how);
                EXPECT_EQ(order.marketplace_order_id, expect["id"]) << where;
                // An order that cannot be read stays in the list with its id and a reason. Its
                // figures are not compared.
                if (expect.contains("unreadable")) {
                    ASSERT_TRUE(order.unreadable_reason) << where;
                    EXPECT_NE(order.unreadable_reason->find(expect["unreadable"].get<std::string>()),
                              std::string::npos)
                        << where << ": " << *order.unreadable_reason;
                    continue;
                }
                // The reason is dereferenced in the failure message, which is evaluated just when
                // the check fails and so when there is a reason.
                ASSERT_FALSE(order.unreadable_reason) << where << ": " << *order.unreadable_reason;
                expect_order_figures(order, expect, where);
            }
        }
    }
}

}  // namespace
}  // namespace velmora::marketplace
