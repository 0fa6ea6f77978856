#pragma once
// The door through which a command body sends progress events to the page. The window
// delivers them into the web view, the test server as Server-Sent Events; a job runs
// without a sink.

#include <string>
#include <string_view>

#include "records/json_writer.hpp"

namespace velmora {

//! Progress of `import_trendyol_published_products`: {phase, message, current, total, percent}.
inline constexpr std::string_view kPublishedProductsImportProgress = "published-products-import-progress";
//! Progress of `import_marketplace_orders`: {phase, message, current, total, percent}.
inline constexpr std::string_view kMarketplaceOrdersImportProgress = "marketplace-orders-import-progress";
//! Progress of the marketplace catalogue syncs: {phase, message, current, total, percent}.
inline constexpr std::string_view kMarketplaceCatalogSyncProgress = "marketplace-catalog-sync-progress";

//! Progress of `delete_products` and `delete_products_by_xml_source`:
//! {phase, message, current, total, percent, job_id}.
inline constexpr std::string_view kProductDeletionProgress = "product-deletion-progress";

//! Progress of `run_due_jobs`: {phase, current, total, job_id, job_type, job_status}, once
//! at the start and after each job that ran.
inline constexpr std::string_view kJobRunProgress = "job-run-progress";

//! Receives the named events of running commands. `emit` may be called from any worker
//! thread; an implementation delivers the events of one command in the order emitted and
//! before that command's answer.
class EventSink {
public:
    virtual ~EventSink() = default;
    //! Sends `event` with its JSON payload text to the page.
    virtual void emit(std::string_view event, std::string payload_json) = 0;
};

//! A sink that drops every event (start-up, tests without a page).
class NullEventSink final : public EventSink {
public:
    void emit(std::string_view, std::string) override {}
};

//! Sends a record (or any value the JSON writer takes) as the payload of `event`.
template <typename T>
void emit_event(EventSink& sink, std::string_view event, const T& payload) {
    sink.emit(event, write_json(payload));
}

}  // namespace velmora
