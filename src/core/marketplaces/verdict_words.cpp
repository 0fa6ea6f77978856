#include "core/marketplaces/verdict_words.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/text.hpp"

namespace velmora::marketplace {

namespace {

// Folded forms. "failurereason(s)" is the key name of a refusal's reasons written into a
// message; "completed" and "done" close a batch without saying more of its items.
constexpr std::array<std::string_view, 27> kRefusalWords = {
    "fail",         "failed",      "failure",       "failures", "failurereason", "failurereasons",
    "reject",       "rejected",    "error",         "errors",   "hata",          "hatali",
    "hatalar",      "basarisiz",   "reddedildi",    "declined", "denied",        "invalid",
    "gecersiz",     "onaylanmadi", "kabuledilmedi", "refused",  "nok",           "unsuccessful",
    "basarisizlik", "reddedilen",  "hatasi"};
constexpr std::array<std::string_view, 18> kAcceptanceWords = {
    "success",   "succeeded",  "successful", "successfully", "accepted",    "basarili",
    "basariyla", "completed",  "complete",   "done",         "approved",    "onaylandi",
    "ok",        "tamamlandi", "created",    "updated",      "guncellendi", "olusturuldu"};
constexpr std::array<std::string_view, 18> kPendingWords = {
    "pending",   "processing", "progress",    "queued",     "waiting", "bekliyor",
    "isleniyor", "kuyrukta",   "sirada",      "beklemede",  "running", "inprogress",
    "review",    "inreview",   "inceleniyor", "incelemede", "draft",   "taslak"};

// Words that say some of the work came out and some did not ("PARTIAL", "kısmen başarılı").
constexpr std::array<std::string_view, 6> kPartialWords = {"partial", "partially", "kismi",
                                                           "kismen",  "partly",    "partialsuccess"};
// A body that is only one of these says the send was taken.
constexpr std::array<std::string_view, 8> kBareSuccessWords = {
    "ok", "true", "success", "successful", "basarili", "accepted", "done", "1"};

// Words before a verdict word that take it back ("no error", "0 failed", "without errors").
constexpr std::array<std::string_view, 9> kNegationBefore = {"no",  "not",   "without", "zero", "0",
                                                             "non", "sifir", "hic",     "never"};
// Words after a refusal word that take it back ("hata yok", "error count: 0").
constexpr std::array<std::string_view, 9> kNegationAfter = {"yok",  "yoktur", "bulunmadi", "olmadi", "none",
                                                            "free", "0",      "sifir",     "yoktu"};
// Words between a refusal word and its count ("error count 0", "hata sayısı 0").
constexpr std::array<std::string_view, 6> kCountWords = {"count", "sayisi", "adedi",
                                                         "sayi",  "number", "toplam"};
// Words after a word of success that take it back ("başarılı değil").
constexpr std::array<std::string_view, 2> kNotAfter = {"degil", "not"};
// Zero counts before a word of success, which then says nothing ("0 başarılı").
constexpr std::array<std::string_view, 3> kZeroBefore = {"0", "zero", "sifir"};

bool is_word_byte(unsigned char c) {
    // Letters beyond ASCII stay inside their word: folding leaves only those it does not know.
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c >= 0x80;
}

template <std::size_t N>
bool is_one_of(std::string_view word, const std::array<std::string_view, N>& words) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

std::vector<std::string_view> words_of(const std::string& folded) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < folded.size()) {
        while (i < folded.size() && !is_word_byte(static_cast<unsigned char>(folded[i]))) ++i;
        const std::size_t start = i;
        while (i < folded.size() && is_word_byte(static_cast<unsigned char>(folded[i]))) ++i;
        if (i > start) words.emplace_back(folded.data() + start, i - start);
    }
    return words;
}

// "pendingApproval" reads as "pending Approval", "partiallyFailed" as "partially Failed".
std::string split_camel_case(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 4);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i > 0 && c >= 'A' && c <= 'Z' && text[i - 1] >= 'a' && text[i - 1] <= 'z') out += ' ';
        out += c;
    }
    return out;
}

bool refusal_negated(const std::vector<std::string_view>& words, std::size_t at) {
    if (at > 0 && is_one_of(words[at - 1], kNegationBefore)) return true;
    std::size_t next = at + 1;
    while (next < words.size() && is_one_of(words[next], kCountWords)) ++next;
    return next < words.size() && is_one_of(words[next], kNegationAfter);
}

}  // namespace

VerdictWord verdict_of_words(std::string_view text) {
    const std::string folded = text::fold_turkish(split_camel_case(text));
    const std::vector<std::string_view> words = words_of(folded);
    bool accepted = false;
    bool pending = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = words[i];
        if (is_one_of(word, kRefusalWords)) {
            if (!refusal_negated(words, i)) return VerdictWord::refused;
            accepted = true;
        } else if (is_one_of(word, kAcceptanceWords)) {
            const bool zero = i > 0 && is_one_of(words[i - 1], kZeroBefore);
            const bool negated =
                (i > 0 && (words[i - 1] == "not" || words[i - 1] == "no" || words[i - 1] == "non")) ||
                (i + 1 < words.size() && is_one_of(words[i + 1], kNotAfter));
            if (negated && !zero) return VerdictWord::refused;
            accepted = accepted || !zero;
        } else if (is_one_of(word, kPendingWords)) {
            pending = true;
        }
    }
    if (accepted) return VerdictWord::accepted;
    return pending ? VerdictWord::pending : VerdictWord::none;
}

bool has_refusal_word(std::string_view text) { return verdict_of_words(text) == VerdictWord::refused; }

bool says_partial(std::string_view text) {
    const std::string folded = text::fold_turkish(split_camel_case(text));
    for (const std::string_view word : words_of(folded))
        if (is_one_of(word, kPartialWords)) return true;
    return false;
}

bool is_bare_success_word(std::string_view text) {
    const std::string folded = text::fold_turkish(text::trim(text));
    const std::vector<std::string_view> words = words_of(folded);
    return words.size() == 1 && is_one_of(words.front(), kBareSuccessWords);
}

}  // namespace velmora::marketplace
