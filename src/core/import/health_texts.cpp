/*
 * Supplies the Turkish explanation and suggested action for each issue type from one constant
 * table, and turns report rows into finished issue records. The two text look-ups and the row
 * conversion all go through `texts_of`, so a type without an entry gets the same general texts
 * from each of them.
 */
#include "core/import/health_texts.hpp"

namespace velmora::import {
namespace {

struct IssueTexts {
    std::string_view type;
    std::string_view explanation;
    std::string_view action;
};

constexpr IssueTexts kIssueTexts[] = {
    {"category", "Ürün kategorisi Velmora kategori eşleştirmesinde onaylı değil.",
     "Kategori eşleştirmeyi aç."},
    {"brand", "Ürün markası Velmora marka eşleştirmesinde onaylı değil.", "Marka eşleştirmeyi aç."},
    {"image", "Ürüne bağlı pazaryeri için kullanılabilir görsel yok.", "Ürün görsellerini kontrol et."},
    {"price", "Varyant satış fiyatı boş veya sıfır.", "Fiyat alan eşleştirmesini veya ürün fiyatını düzelt."},
    {"barcode", "Varyant barkodu boş; pazaryeri eşleşmesi ve gönderimi riskli.",
     "Barkod alan eşleştirmesini veya varyant barkodunu düzelt."},
};
constexpr IssueTexts kUnknownIssue = {"unknown", "Ürün katalog hazırlığı için eksik bilgi içeriyor.",
                                      "Ürün detayını kontrol et."};

// The result refers to constants with static storage, so views taken from it stay valid after the
// call and do not depend on `issue_type`.
const IssueTexts& texts_of(std::string_view issue_type) {
    for (const IssueTexts& texts : kIssueTexts) {
        if (texts.type == issue_type) return texts;
    }
    return kUnknownIssue;
}

}  // namespace

std::string_view product_issue_explanation(std::string_view issue_type) {
    return texts_of(issue_type).explanation;
}

std::string_view issue_action_label(std::string_view issue_type) { return texts_of(issue_type).action; }

std::vector<XmlProductIssue> health_issue_row(std::vector<HealthReportRow> rows) {
    std::vector<XmlProductIssue> issues;
    issues.reserve(rows.size());
    for (HealthReportRow& row : rows) {
        // The look-up has to come before `row.issue_type` is moved into the record. A type outside
        // the table keeps its own name there; only the explanation and action are the general
        // ones.
        const IssueTexts& texts = texts_of(row.issue_type);
        issues.push_back(XmlProductIssue{row.product_id, std::move(row.product_name), std::move(row.sku),
                                         std::move(row.barcode), std::move(row.category_path),
                                         std::move(row.brand), std::move(row.issue_type),
                                         std::string(texts.explanation), std::string(texts.action)});
    }
    return issues;
}

}  // namespace velmora::import
