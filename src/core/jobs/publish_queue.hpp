#pragma once
// Queuing a product's publish job behind the readiness gate.

#include <cstdint>
#include <string>

#include "core/readiness/readiness.hpp"

namespace velmora::jobs {

//! Checks the product as it is now, runs the gate on that check and queues its publish
//! job, unless a publish job of the pair is pending or running: then that job's id. Meant to
//! run inside the caller's write transaction on the evaluator's active connection; one
//! evaluator serves every product of the call.
std::int64_t queue_ready_product(readiness::ReadinessEvaluator& evaluator, std::int64_t product_id,
                                 const std::string& now);

}  // namespace velmora::jobs
