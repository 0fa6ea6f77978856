#pragma once
// Rows of the job queue and of invoice provider accounts.

#include <cstdint>
#include <optional>
#include <string>

#include "records/record.hpp"

namespace velmora {

//! The whole queue's jobs by the status they show (`count_jobs`).
struct JobCounts {
    std::int64_t total = 0;
    std::int64_t pending = 0;
    std::int64_t running = 0;
    std::int64_t success = 0;
    std::int64_t failed = 0;
};
VELMORA_RECORD(JobCounts, total, pending, running, success, failed)

//! One job with the names it refers to.
struct JobRow {
    std::int64_t id = 0;
    std::string job_type;
    std::string status;
    std::int64_t priority = 0;
    std::optional<std::string> payload;
    std::optional<std::string> related_entity_type;
    std::optional<std::int64_t> related_entity_id;
    std::int64_t attempt_count = 0;
    std::int64_t max_attempts = 0;
    std::optional<std::string> next_run_at;
    std::optional<std::string> locked_at;
    std::optional<std::string> locked_by;
    std::optional<std::string> error_message;
    std::optional<std::string> product_name;
    std::optional<std::string> marketplace_name;
    std::optional<std::string> xml_source_name;
    std::string created_at;
    std::string updated_at;
    //! For a finished batch check, the items of its batch that the marketplace refused (its
    //! refused variants, or 1 for a refused product or price/stock update); null otherwise.
    std::optional<std::int64_t> failed_item_count;
};
VELMORA_RECORD(JobRow, id, job_type, status, priority, payload, related_entity_type, related_entity_id,
               attempt_count, max_attempts, next_run_at, locked_at, locked_by, error_message, product_name,
               marketplace_name, xml_source_name, created_at, updated_at, failed_item_count)

//! One invoice provider account; in the account list `credentials_encrypted` only
//! names where the credentials are kept.
struct InvoiceProviderAccount {
    std::int64_t id = 0;
    std::string provider_code;
    std::string name;
    std::optional<std::string> credentials_encrypted;
    std::optional<std::string> settings;
    std::int64_t is_active = 0;
    std::string created_at;
    std::string updated_at;
};
VELMORA_RECORD(InvoiceProviderAccount, id, provider_code, name, credentials_encrypted, settings, is_active,
               created_at, updated_at)

}  // namespace velmora
