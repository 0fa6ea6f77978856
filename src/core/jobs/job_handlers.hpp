#pragma once
// The handlers of the job types: each reads its payload, does the work and answers its
// success message, or throws velmora::Error with the text that becomes the job's error.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_state.hpp"
#include "platform/error.hpp"
#include "records/rows/job_rows.hpp"

namespace velmora::jobs {

//! A handler's answer that its job cannot run yet: the job goes back to `pending` for a
//! later run, without using up an attempt; after the base delay, or due again at once for
//! work cut short by a stop of the process (it goes on at the next run).
class JobMustWait : public Error {
public:
    explicit JobMustWait(const std::string& text, bool due_at_once = false)
        : Error(text), due_at_once_(due_at_once) {}
    bool due_at_once() const { return due_at_once_; }

private:
    bool due_at_once_ = false;
};

//! A handler's answer that its job did something whose outcome is unknown (a send that
//! may have reached the marketplace): the job fails at once and for good, so no retry
//! repeats it by itself, and the records the handler wrote stay as they are.
class JobOutcomeUnknown : public Error {
public:
    using Error::Error;
};

//! A handler's answer that the marketplace refused what the job sent: the job fails at
//! once (a retry would send the same refused figures again), and the records the handler
//! wrote, the marketplace's reasons among them, stay as they are.
class JobRefused : public Error {
public:
    using Error::Error;
};

//! `import_xml`: one import run of the payload's source into `link`'s profile; waits
//! while another run of the source is under way.
std::string handle_import_xml_job(const ActiveCatalogLink& link, const JobRow& job);

//! `import_orders`: the orders of the last seven days from every active account into
//! `link`'s profile, without progress events.
std::string handle_import_orders_job(const AppState& state, const ActiveCatalogLink& link, const JobRow& job);

//! The `limit` of a workflow job's payload; `missing_text` when the job has none.
std::int64_t read_workflow_limit(const JobRow& job, std::string_view missing_text);

//! The order-to-invoice steps after the import, each on `link`'s profile with the
//! payload's limit: drafts for pending orders, issuing drafts, sending invoice links.
std::string handle_create_invoice_drafts_job(const ActiveCatalogLink& link, const JobRow& job);
std::string handle_issue_draft_invoices_job(const ActiveCatalogLink& link, const JobRow& job);
std::string handle_submit_invoice_links_job(const ActiveCatalogLink& link, const JobRow& job);

//! Hands the job to the handler of its exact type; an unknown type fails with
//! "Desteklenmeyen job tipi: {}", a known type this build cannot run yet with its own text.
//! `link` is the profile the runner took the job from.
std::string run_job_handler(const AppState& state, const ActiveCatalogLink& link, const JobRow& job);

}  // namespace velmora::jobs
