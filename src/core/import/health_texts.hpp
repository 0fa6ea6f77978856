#pragma once
// Issue records of the XML source health report, with the explanation and suggested
// action of each issue type.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/record.hpp"

namespace velmora::import {

//! One product of a source that is not ready for the marketplaces.
struct XmlProductIssue {
    std::int64_t product_id = 0;
    std::string product_name;
    std::optional<std::string> sku;
    std::optional<std::string> barcode;
    std::optional<std::string> category_path;
    std::optional<std::string> brand;
    std::string issue_type;
    std::string explanation;
    std::string action_label;
};
VELMORA_RECORD(XmlProductIssue, product_id, product_name, sku, barcode, category_path, brand, issue_type,
               explanation, action_label)

//! One feed value of a source without an approved local catalogue match.
struct XmlMatchIssue {
    std::string source_value;
    std::int64_t product_count = 0;
    std::optional<std::string> best_candidate;
    std::int64_t score = 0;
    std::string severity;
    std::string explanation;
    std::string action_label;
};
VELMORA_RECORD(XmlMatchIssue, source_value, product_count, best_candidate, score, severity, explanation,
               action_label)

//! One row of the health report's product query, read by column name.
struct HealthReportRow {
    std::string issue_type;
    std::int64_t product_id = 0;
    std::string product_name;
    std::optional<std::string> sku;
    std::optional<std::string> barcode;
    std::optional<std::string> category_path;
    std::optional<std::string> brand;
};
VELMORA_RECORD(HealthReportRow, issue_type, product_id, product_name, sku, barcode, category_path, brand)

//! What an issue type means for the seller (exact, case-sensitive type; unknown types get
//! the general text).
std::string_view product_issue_explanation(std::string_view issue_type);

//! The suggested action of an issue type.
std::string_view issue_action_label(std::string_view issue_type);

//! The report rows as issue records, in query order.
std::vector<XmlProductIssue> health_issue_row(std::vector<HealthReportRow> rows);

}  // namespace velmora::import
