#pragma once
// The words by which every marketplace says how a send or one of its items came out, in
// Turkish and English: one list for all marketplaces. A text is read word by word after
// Turkish folding (case and Turkish letters: "BAŞARISIZ", "başarısız" and "basarisiz" are
// one word), so a verdict word inside a longer word says nothing ("Hatasız işlendi" is
// no failure). A refusal word under a negation says the opposite ("No error", "Hata
// yok", "Error count: 0", "0 failed items" are no refusal); a word of success under one
// is a refusal ("not successful", "Başarılı değil"), except beside a zero count ("0
// başarılı"). A refusal word anywhere wins over a word of success, and a word of success
// over a word that the work still waits ("PROCESSING", "Sırada").

#include <string_view>

namespace velmora::marketplace {

enum class VerdictWord { none, refused, accepted, pending };

//! What the words of `text` say.
VerdictWord verdict_of_words(std::string_view text);

//! True when a word of `text` is a refusal word not under a negation.
bool has_refusal_word(std::string_view text);

//! True when a word of `text` says the work came out only in part ("PARTIAL",
//! "partially_failed", "kısmen").
bool says_partial(std::string_view text);

//! True when `text` is one word of success and nothing else ("OK", "true", "Başarılı.").
bool is_bare_success_word(std::string_view text);

}  // namespace velmora::marketplace
