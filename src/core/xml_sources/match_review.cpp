/*
 * Builds one report row for a feed value: it looks for the closest catalogue label, grades the
 * score and adds the Turkish texts for the seller. The explanation and the severity both use 60 as
 * their lower bound, so the two have to change together.
 */
#include "core/xml_sources/match_review.hpp"

#include <fmt/format.h>

#include "platform/text.hpp"

namespace velmora {

std::string explain_catalog_match(CatalogMatchKind kind, std::string_view source_value,
                                  const std::optional<std::string>& best_label, std::int64_t score) {
    // Blank values are handled first, as the remedy lies in the field template or the option step
    // and not in a candidate. Each kind returns its own text, so a new kind needs a case here as
    // well.
    if (text::trim(source_value).empty()) {
        switch (kind) {
            case CatalogMatchKind::Brand:
                return "Bu ürünlerde XML marka değeri boş. Alan şablonunda marka node'unu veya varsayılan "
                       "marka "
                       "politikasını kontrol edin.";
            case CatalogMatchKind::Category:
                return "Bu ürünlerde XML kategori değeri boş. Alan şablonunda kategori node'unu veya "
                       "varsayılan "
                       "kategori politikasını kontrol edin.";
            case CatalogMatchKind::Option:
                return "Bu ürünlerde XML seçenek değeri boş. Seçenek eşleştirme adımını kontrol edin.";
        }
    }
    // From here on the label is dereferenced, so this check has to come before the score is looked
    // at.
    if (!best_label) {
        return "Bu XML değeri için uygun katalog adayı bulunamadı; yeni kayıt açılmalı veya elle "
               "eşleştirilmeli.";
    }
    if (score >= 60) {
        return fmt::format(
            "XML değeri onaylı eşleşmelerde birebir bulunamadı. En yakın aday \"{}\"; kullanıcı onayı "
            "gerekir.",
            *best_label);
    }
    return fmt::format(
        "XML değeri onaylı eşleşmelerde yok. \"{}\" benzer görünüyor ama skor düşük; elle seçim gerekir.",
        *best_label);
}

import::XmlMatchIssue review_catalog_match_row(std::string_view source_value, std::int64_t product_count,
                                               std::span<const catalog::CatalogLabel> candidates,
                                               CatalogMatchKind kind){import::XmlMatchIssue issue;
issue.product_count = product_count;
const bool blank = text::trim(source_value).empty();
// The placeholder is for display; the blank test and the explanation keep working on the original
// value.
issue.source_value = blank ? "(boş)" : std::string(source_value);
// A blank value skips the search and keeps an empty candidate, which gives it the lowest severity
// below.
if (!blank) {
    if (auto best =
            catalog::best_catalog_match(source_value, candidates, kind == CatalogMatchKind::Category)) {
        issue.best_candidate = best->label;
        issue.score = best->score;
    }
}
// A score of 59 counts as unmatched, 60 to 89 as unsure and 90 or more as certain. At 75 the row
// reads "Emin değilim" and the explanation names the nearest candidate.
if (!issue.best_candidate || issue.score < 60) {
    issue.severity = "Eşleşmedi";
} else if (issue.score < 90) {
    issue.severity = "Emin değilim";
} else {
    issue.severity = "Kesin eşleşme";
}
// Passes the original value, because "(boş)" is not blank and would miss the texts for empty
// values.
issue.explanation = explain_catalog_match(kind, source_value, issue.best_candidate, issue.score);
// The action depends on the kind alone, so even a certain match still asks the seller to confirm
// it.
switch (kind) {
    case CatalogMatchKind::Brand:
        issue.action_label = "Marka eşleştirmede onayla veya değiştir.";
        break;
    case CatalogMatchKind::Category:
        issue.action_label = "Kategori eşleştirmede onayla veya değiştir.";
        break;
    case CatalogMatchKind::Option:
        issue.action_label = "Seçenek eşleştirmede onayla veya reddet.";
        break;
}
return issue;
}  // namespace velmora

}  // namespace velmora
