/*
 * Builds the SELECT statements that read XML sources and their field mappings, and maps the result
 * rows onto plain records. The list and the single-source read share one large SELECT and differ
 * only in the clause appended to it, so a column added there reaches both. The narrower reads
 * carry their own column lists, and those must stay in step with the records they fill. Most
 * functions hand the statement to the db query helpers; the simulation mappings are stepped by
 * hand and read by column position. The functions keep no state between calls.
 */
#include "core/xml_sources/source_rows.hpp"

#include <string_view>

#include "core/database/row_queries.hpp"

namespace velmora {

namespace {

// The source row: the product counts that triggers keep per source, one correlated
// sub-query per further field. The single form adds "WHERE s.id = ?".
constexpr std::string_view kSourceRowSelect = R"sql(
SELECT s.id, s.supplier_id, sup.name AS supplier_name, s.name, s.source_type, s.source_url, s.file_path,
  s.product_node_path, s.variant_mode, s.group_code_field, s.is_active,
  COALESCE(counts.product_count, 0) AS product_count,
  COALESCE(counts.category_ready_count, 0) AS catalog_category_ready_count,
  COALESCE(counts.brand_ready_count, 0) AS catalog_brand_ready_count,
  COALESCE(counts.ready_count, 0) AS catalog_ready_count,
  COALESCE(counts.product_count - counts.ready_count, 0) AS catalog_pending_count,
  s.last_imported_at, s.missing_product_policy, s.missing_grace_days, s.missing_drop_threshold_percent,
  s.missing_send_stock_zero, s.missing_auto_passive, s.price_stock_update_policy, s.price_stock_check_enabled,
  s.price_stock_check_interval_minutes, s.in_stock_quantity, s.prices_exclude_vat, s.last_price_stock_checked_at,
  (SELECT b.status FROM import_batches b WHERE b.xml_source_id = s.id
     ORDER BY b.started_at DESC, b.id DESC LIMIT 1) AS last_import_status,
  (SELECT COUNT(*) FROM product_changes c JOIN products cp ON cp.id = c.product_id
     WHERE cp.xml_source_id = s.id AND c.change_type IN ('price', 'stock', 'price_stock')
       AND c.status = 'pending') AS pending_price_stock_changes,
  (SELECT COUNT(*) FROM product_changes c JOIN products cp ON cp.id = c.product_id
     WHERE cp.xml_source_id = s.id AND c.change_type IN ('price', 'stock', 'price_stock')
       AND c.status = 'queued') AS queued_price_stock_changes,
  (SELECT COUNT(*) FROM product_changes c JOIN products cp ON cp.id = c.product_id
     WHERE cp.xml_source_id = s.id AND c.change_type IN ('price', 'stock', 'price_stock')
       AND c.status = 'failed') AS failed_price_stock_changes,
  (SELECT MAX(c.detected_at) FROM product_changes c JOIN products cp ON cp.id = c.product_id
     WHERE cp.xml_source_id = s.id AND c.change_type IN ('price', 'stock', 'price_stock'))
     AS last_price_stock_change_at,
  (SELECT j.status FROM jobs j WHERE j.job_type = 'import_xml' AND j.related_entity_type = 'xml_source'
     AND j.related_entity_id = s.id AND j.status IN ('pending', 'running')
     ORDER BY CASE WHEN j.status = 'running' THEN 0 ELSE 1 END, j.created_at ASC, j.id ASC LIMIT 1)
     AS active_import_job_status,
  (SELECT COUNT(*) FROM jobs j WHERE j.job_type = 'import_xml' AND j.related_entity_type = 'xml_source'
     AND j.related_entity_id = s.id AND j.status IN ('pending', 'running')) AS active_import_job_count,
  COALESCE((SELECT b.total_items FROM import_batches b WHERE b.xml_source_id = s.id
     ORDER BY b.started_at DESC, b.id DESC LIMIT 1), 0) AS last_import_total_items,
  COALESCE((SELECT b.imported_items FROM import_batches b WHERE b.xml_source_id = s.id
     ORDER BY b.started_at DESC, b.id DESC LIMIT 1), 0) AS last_import_imported_items,
  COALESCE((SELECT b.failed_items FROM import_batches b WHERE b.xml_source_id = s.id
     ORDER BY b.started_at DESC, b.id DESC LIMIT 1), 0) AS last_import_failed_items,
  COALESCE((SELECT b.created_items FROM import_batches b WHERE b.xml_source_id = s.id
     ORDER BY b.started_at DESC, b.id DESC LIMIT 1), 0) AS last_import_created_items,
  COALESCE((SELECT b.updated_items FROM import_batches b WHERE b.xml_source_id = s.id
     ORDER BY b.started_at DESC, b.id DESC LIMIT 1), 0) AS last_import_updated_items,
  COALESCE((SELECT b.skipped_items FROM import_batches b WHERE b.xml_source_id = s.id
     ORDER BY b.started_at DESC, b.id DESC LIMIT 1), 0) AS last_import_skipped_items,
  (SELECT COUNT(*) FROM xml_field_mappings m WHERE m.xml_source_id = s.id) AS field_mapping_count,
  (SELECT j.error_message FROM jobs j WHERE j.job_type = 'import_xml' AND j.related_entity_type = 'xml_source'
     AND j.related_entity_id = s.id AND j.status = 'failed'
     ORDER BY j.updated_at DESC, j.id DESC LIMIT 1) AS last_failed_import_job_message,
  (SELECT b.error_message FROM import_batches b WHERE b.xml_source_id = s.id AND b.status = 'failed'
     AND b.id = (SELECT MAX(l.id) FROM import_batches l WHERE l.xml_source_id = s.id))
     AS last_import_error_message,
  (SELECT j.error_message FROM jobs j WHERE j.job_type = 'import_xml' AND j.related_entity_type = 'xml_source'
     AND j.related_entity_id = s.id AND j.status = 'pending' AND j.attempt_count > 0
     ORDER BY j.updated_at DESC, j.id DESC LIMIT 1) AS active_import_job_error,
  CASE WHEN s.last_fetch_failed_at > COALESCE((SELECT MAX(b.started_at) FROM import_batches b
     WHERE b.xml_source_id = s.id), '') THEN s.last_fetch_failed_at END AS last_fetch_failed_at,
  CASE WHEN s.last_fetch_failed_at > COALESCE((SELECT MAX(b.started_at) FROM import_batches b
     WHERE b.xml_source_id = s.id), '') THEN s.last_fetch_error END AS last_fetch_error,
  s.created_at, s.updated_at
FROM xml_sources s
JOIN suppliers sup ON sup.id = s.supplier_id
LEFT JOIN xml_source_product_counts counts ON counts.xml_source_id = s.id
)sql";

// Reads xml_sources alone, without the supplier join of the source row, so a source whose supplier
// row is missing still loads its settings here. The selected names are the field names of
// XmlSourceConfigRow; a field added to that record needs its column here too.
constexpr std::string_view kConfigSelect =
    R"sql(
        SELECT id, supplier_id, source_type, source_url, file_path, product_node_path, missing_product_policy,
        missing_grace_days, missing_drop_threshold_percent, missing_send_stock_zero, missing_auto_passive,
        price_stock_update_policy, in_stock_quantity, prices_exclude_vat FROM xml_sources WHERE id = ?
    )sql";

}  // namespace

// Suppliers are joined with an inner join, so a source without its supplier yields no row, while
// the counts table is left-joined and a source without a counts row keeps its place with zeros.
// The pending count is a difference: 10 products with 7 ready give 3, and a missing counts row
// makes the subtraction NULL, which COALESCE turns into 0. Both last_fetch fields share one
// condition, so a fetch failure shows only while it is later than the newest import batch's start,
// and a batch started afterwards hides it.
XmlSourceRow get_xml_source_item(const db::Pool& pool, std::int64_t source_id) {
    // The shared SELECT ends with a line break after its last join, so the clause can be appended
    // without a separator. The id needs its alias, because suppliers has an id column as well. The
    // copy into a std::string is needed because a string_view cannot be joined to a literal with
    // +.
    const std::string sql = std::string(kSourceRowSelect) + "WHERE s.id = ?";
    // The appended clause holds the statement's one placeholder, which takes source_id.
    return db::query_one_row<XmlSourceRow>(pool, sql, source_id);
}

// The sub-queries are correlated with the source, so their work grows with the number of sources
// listed. The active job status prefers a running import over a pending one, while the job count
// covers both: one running and two pending imports give the status 'running' and the count 3. The
// six last_import item counts order batches in the same way, by start and then by id, so they
// describe the same batch; a source never imported gets 0 in each of them.
std::vector<XmlSourceRow> list_xml_source_rows(const db::Pool& pool) {
    // The id settles the order of sources that share a created_at, which keeps the list from
    // changing order between two calls.
    const std::string sql = std::string(kSourceRowSelect) + "ORDER BY s.created_at DESC, s.id DESC";
    return db::query_rows<XmlSourceRow>(pool, sql);
}

XmlSourceConfigRow load_xml_source_config(const db::Pool& pool, std::int64_t source_id) {
    return db::query_one_row<XmlSourceConfigRow>(pool, kConfigSelect, source_id);
}

// The filter drops rows whose source_url is NULL, so the optional field of each brief has a stored
// value behind it. File sources are left out by their source_type, even if they have a URL stored.
std::vector<XmlSourceBrief> load_url_source_briefs(db::Connection& connection) {
    return db::query_rows<XmlSourceBrief>(connection,
                                          R"sql(
                                         SELECT id, name, source_url FROM xml_sources
                                         WHERE source_type = 'url' AND source_url IS NOT NULL
                                     )sql");
}

// Sorting by target_field puts mappings of the same target next to each other, with the older id
// first: ids 9 and 4 on one target come back as 4, 9. That is a display order;
// load_simulation_mappings reads the same table in id order, so the two results cannot be matched
// by position.
std::vector<FieldMappingRow> load_field_mappings(const db::Pool& pool, std::int64_t source_id) {
    return db::query_rows<FieldMappingRow>(pool,
                                           R"sql(
                                          SELECT id, xml_source_id, source_field_path, target_field,
                                          transform_type, default_value, is_required, created_at, updated_at
                                          FROM xml_field_mappings WHERE xml_source_id = ?
                                          ORDER BY target_field ASC, id ASC
                                      )sql",
                                           source_id);
}

// Unlike load_field_mappings this fills the rule type of the import code and reads only the path,
// the target and the default. The stored transform_type and is_required are not selected, so a
// caller that needs them has to use the other function.
std::vector<import::FieldMappingRule> load_simulation_mappings(const db::Pool& pool, std::int64_t source_id) {
    // Declared before the statement so that it is destroyed after it: the statement is gone by the
    // time the connection's lease ends. The connection stays in use until all rows have been read.
    db::Connection connection = pool.acquire();
    // The order of these three columns is fixed by the numbered reads in the loop below; moving or
    // inserting one means renumbering those reads.
    db::Statement stmt = connection.prepare(
        R"sql(
            SELECT source_field_path, target_field, default_value FROM xml_field_mappings
            WHERE xml_source_id = ? ORDER BY id ASC
        )sql");
    // Parameters are numbered from 1, whereas the columns read below are numbered from 0.
    stmt.bind(1, source_id);
    std::vector<import::FieldMappingRule> rules;
    // A row can be read only after step() has answered true. A source without mappings ends the
    // loop at once and leaves the vector empty, which is not treated as an error.
    while (stmt.step()) {
        import::FieldMappingRule rule;
        rule.source_field_path = stmt.column_text(0);
        rule.target_field = stmt.column_text(1);
        // Only the default is read as an optional, so a mapping saved without one stays
        // distinguishable from a mapping that has one.
        rule.default_value = stmt.column_optional_text(2);
        // The rule is built anew for each row, so moving it out leaves nothing behind that the
        // next row could pick up.
        rules.push_back(std::move(rule));
    }
    return rules;
}

}  // namespace velmora
