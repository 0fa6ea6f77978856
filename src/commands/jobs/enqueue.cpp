#include "commands/jobs/job_commands.hpp"
#include "core/jobs/job_table.hpp"
#include "platform/clock.hpp"
#include "records/json_writer.hpp"
#include "records/requests/job_payloads.hpp"

namespace velmora {

JobRow enqueue_import_xml_source(const AppState& state, std::int64_t source_id) {
    ensure_catalog_editable(state);
    const db::Pool pool = state.active_pool();
    const std::string now = clock::now_rfc3339();
    std::int64_t id = 0;
    {
        db::Connection connection = pool.acquire();
        id = jobs::insert_job(
            connection,
            jobs::NewJob{jobs::kImportXml, jobs::kImportXmlPriority, write_json(ImportJobPayload{source_id}),
                         jobs::kEntityXmlSource, source_id, std::nullopt},
            now);
    }
    return jobs::get_job(pool, id);
}

}  // namespace velmora
