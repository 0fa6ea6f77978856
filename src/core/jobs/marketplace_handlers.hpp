#pragma once
// The handlers of the marketplace sends that the job runner calls: publishing one product
// and following a marketplace batch. Each works on the profile of `link` (the one the
// job was taken from), answers its success message or throws the job's error text.

#include <string>

#include "core/app_state.hpp"
#include "records/rows/job_rows.hpp"

namespace velmora::jobs {

//! `publish_product`: the readiness gate, then the product's payload through the
//! marketplace's adapter. A live send records `success`, or `pending` with its batch and
//! queues the first check; an account that is not live (or none) sends nothing and is
//! recorded as `local_only`, its texts saying "yerel mod".
std::string handle_publish_product_job(const AppState& state, const ActiveCatalogLink& link,
                                       const JobRow& job);

//! `check_marketplace_batch`: asks the marketplace once, records the batch as pending and
//! queues the next check, or closes it after it finished or at the tenth check. A
//! marketplace without batch queries leaves the send's status with its answer's text; an
//! account that is not live is not asked (its stand-in answer is no verdict) and fails.
std::string handle_check_marketplace_batch_job(const AppState& state, const ActiveCatalogLink& link,
                                               const JobRow& job);

}  // namespace velmora::jobs
