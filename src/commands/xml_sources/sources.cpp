/*
 * Creates, lists, edits and deletes the XML feed sources of the active profile. The writing
 * commands first refuse a profile whose catalogue is read-only, then check the request, and only
 * then touch the database. Creation and the URL change test for a duplicate address and write
 * inside one write transaction; deletion does its running-import test, product move and row
 * removal inside one too. Creation and the two edits answer with the row read back from the
 * database, so the caller sees what was stored.
 */
#include <fmt/format.h>

#include "commands/xml_sources/xml_sources.hpp"
#include "core/import/feed_url.hpp"
#include "core/import/feed_values.hpp"
#include "core/products/manual_origin.hpp"
#include "core/text_bounds.hpp"
#include "core/xml_import/source_imports.hpp"
#include "core/xml_sources/source_rows.hpp"
#include "platform/clock.hpp"
#include "platform/text.hpp"

namespace velmora {

namespace {

std::string trimmed(std::string_view text) { return std::string(text::trim(text)); }

// Points the source's products at the manual source "Manuel Giriş", made (with the
// manual supplier) on first use.
void move_products_to_manual_source(db::Transaction& tx, std::int64_t source_id, const std::string& now) {
    // Works on the caller's transaction, so the manual source, if it has to be made, and the move
    // are committed together with the deletion that follows. Has to run before the source row
    // goes, while the products still carry its id.
    db::Connection& connection = tx.connection();
    const std::int64_t manual_id = find_or_create_manual_origin(connection, now).source_id;
    connection.execute(
        R"sql(UPDATE products SET xml_source_id = ?, updated_at = ? WHERE xml_source_id = ?)sql", manual_id,
        now, source_id);
}

}  // namespace

XmlSourceRow create_xml_source(const AppState& state, const CreateXmlSourceRequest& request) {
    ensure_catalog_editable(state);
    using text_bounds::require_at_most_when_set;
    text_bounds::require_at_most(request.name, "XML kaynak adı", text_bounds::kName);
    require_at_most_when_set(request.source_url, "XML URL", text_bounds::kUrl);
    require_at_most_when_set(request.file_path, "Dosya yolu", text_bounds::kPath);
    require_at_most_when_set(request.product_node_path, "Ürün düğüm yolu", text_bounds::kPath);
    require_at_most_when_set(request.group_code_field, "Grup kodu alanı", text_bounds::kPath);
    const std::string name = trimmed(request.name);
    if (name.empty()) throw Error("XML kaynak adi bos olamaz.");
    const std::string source_type = trimmed(request.source_type);
    if (source_type != "url" && source_type != "file") throw Error("XML kaynak tipi url veya file olmali.");
    // The cleaned values, not the raw request fields, decide below whether an address or path is
    // present, and they are what gets stored.
    const auto source_url = import::clean_optional_text(request.source_url);
    const auto file_path = import::clean_optional_text(request.file_path);
    // Only the field that matches the type is required; the other is stored too when given. A
    // "file" source that also carries an address therefore passes here and skips the duplicate
    // test.
    if (source_type == "url" && !source_url) throw Error("URL tipi kaynak icin XML URL zorunludur.");
    if (source_type == "file" && !file_path) throw Error("Dosya tipi kaynak icin dosya yolu zorunludur.");
    const std::string variant_mode = trimmed(request.variant_mode);
    if (variant_mode != "single" && variant_mode != "nested" && variant_mode != "grouped_rows" &&
        variant_mode != "auto") {
        throw Error("Varyant modu single, nested, grouped_rows veya auto olmali.");
    }

    // The duplicate test and the insert run in one write transaction, so two creations of
    // one URL at the same moment cannot both pass the test.
    const db::Pool pool = state.active_pool();
    // The row is read after the transaction gave its connection back.
    std::int64_t id = 0;
    {
        db::Transaction tx = pool.begin_write();
        if (source_type == "url") {
            // The lookup uses the normalised address while the insert stores the cleaned one, so
            // normalising affects the comparison but not the saved text.
            const std::string normal = import::normalize_source_url(*source_url);
            auto existing =
                import::find_source_by_normalized_url(load_url_source_briefs(tx.connection()), normal);
            if (existing) {
                throw Error(fmt::format(
                    "Bu XML URL zaten '{}' kaynağı olarak ekli. Yeni oturum oluşturulmadı.", existing->name));
            }
        }
        const std::string now = clock::now_rfc3339();
        tx.execute(
            R"sql(
                INSERT INTO xml_sources (supplier_id, name, source_type, source_url, file_path, product_node_path,
                variant_mode, group_code_field, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)
            )sql",
            request.supplier_id, name, source_type, source_url, file_path,
            import::clean_optional_text(request.product_node_path), variant_mode,
            import::clean_optional_text(request.group_code_field), now, now);
        // Asked on the transaction's own connection, because SQLite keeps the last rowid per
        // connection; another one from the pool would not know this insert.
        id = tx.connection().last_insert_rowid();
        tx.commit();
    }
    return get_xml_source_item(pool, id);
}

std::vector<XmlSourceRow> list_xml_sources(const AppState& state) {
    return list_xml_source_rows(state.active_pool());
}

XmlSourceRow update_xml_source_product_node_path(const AppState& state,
                                                 const UpdateXmlSourceProductNodePathRequest& request) {
    ensure_catalog_editable(state);
    text_bounds::require_at_most(request.product_node_path, "Ürün düğüm yolu", text_bounds::kPath);
    const std::string path = trimmed(request.product_node_path);
    // A blank path is refused, so this command can replace a stored path but not clear it.
    if (path.empty()) throw Error(fmt::format("{} bos olamaz.", "Ürün node path"));
    const std::string now = clock::now_rfc3339();
    state.active_pool().execute(
        R"sql(UPDATE xml_sources SET product_node_path = ?, updated_at = ? WHERE id = ?)sql", path, now,
        request.xml_source_id);
    return get_xml_source_item(state.active_pool(), request.xml_source_id);
}

XmlSourceRow update_xml_source_url(const AppState& state, const UpdateXmlSourceUrlRequest& request) {
    ensure_catalog_editable(state);
    text_bounds::require_at_most(request.source_url, "XML URL", text_bounds::kUrl);
    const std::string url = trimmed(request.source_url);
    if (url.empty()) throw Error("XML adresi boş olamaz.");
    const std::string scheme = text::to_lower(url.substr(0, url.find("://")));
    if (url.find("://") == std::string::npos || (scheme != "http" && scheme != "https"))
        throw Error("XML adresi http:// veya https:// ile başlamalı.");
    const db::Pool pool = state.active_pool();
    {
        db::Transaction tx = pool.begin_write();
        // 1 for a URL source, 0 for another, -1 for none.
        const std::int64_t kind = tx.connection().query_int64(
            R"sql(SELECT COALESCE((SELECT source_type = 'url' FROM xml_sources WHERE id = ?), -1))sql",
            request.xml_source_id);
        // The inner SELECT gives NULL when no row has the id, and COALESCE turns that into -1.
        // This keeps a missing source apart from a "file" one, whose comparison gives 0.
        if (kind < 0) throw Error("XML kaynağı bulunamadı.");
        if (kind == 0) throw Error("Yalnızca adresten okunan XML kaynağının adresi değiştirilebilir.");
        std::vector<XmlSourceBrief> others = load_url_source_briefs(tx.connection());
        // The source itself is taken out of the candidates; otherwise saving its present address
        // again, or another spelling with the same normalised form, would be refused as its own
        // duplicate.
        std::erase_if(others, [&](const XmlSourceBrief& b) { return b.id == request.xml_source_id; });
        if (auto existing = import::find_source_by_normalized_url(others, import::normalize_source_url(url)))
            throw Error(fmt::format("Bu XML URL zaten '{}' kaynağı olarak ekli.", existing->name));
        tx.execute(R"sql(
            UPDATE xml_sources SET source_url = ?, last_fetch_failed_at = NULL, last_fetch_error = NULL,
            updated_at = ? WHERE id = ?
        )sql",
                   url, clock::now_rfc3339(), request.xml_source_id);
        tx.commit();
    }
    return get_xml_source_item(pool, request.xml_source_id);
}

DeletedCountResult delete_xml_source(const AppState& state, const DeleteXmlSourceRequest& request) {
    ensure_catalog_editable(state);
    const std::int64_t id = request.id;
    if (id < 1) throw Error("Geçerli bir XML kaynağı seçilmeli.");
    const db::Pool pool = state.active_pool();
    // The write transaction opens before the running test and the product count, so both still
    // hold when the rows are deleted.
    db::Transaction tx = pool.begin_write();
    db::Connection& connection = tx.connection();
    // A running import writes to the source's batches and products; deleting under it
    // would leave the run writing to a source that is gone. A run started directly has no
    // job: its batch, or before that its hold on the source, shows it.
    const std::int64_t running = connection.query_int64(
        R"sql(SELECT (SELECT COUNT(*) FROM jobs WHERE job_type = 'import_xml' AND related_entity_type = 'xml_source'
                      AND related_entity_id = ?1 AND status = 'running')
                   + (SELECT COUNT(*) FROM import_batches WHERE xml_source_id = ?1 AND status = 'running'))sql",
        id);
    // The sum only matters as zero or not: a job and its batch both running give 2. The database
    // path goes with the id because each profile has its own database, where the same id can mean
    // another source.
    if (running > 0 || xml_import::source_import_under_way(pool.path(), id)) {
        throw Error(
            "Bu XML kaynağının içe aktarımı sürüyor. Aktarım bittikten sonra kaynağı silebilirsiniz.");
    }
    const std::int64_t products =
        connection.query_int64(R"sql(SELECT COUNT(*) FROM products WHERE xml_source_id = ?)sql", id);
    if (products > 0) {
        // Products are not deleted here. With 3 left and the flag set, the command throws and
        // names the 3; with the flag clear, the 3 move to the manual source and the deletion goes
        // on.
        if (request.delete_products.get()) {
            throw Error(fmt::format(
                "Bu XML kaynağına bağlı {} ürün var. Önce ürünleri silme işlemi tamamlanmalı.", products));
        }
        move_products_to_manual_source(tx, id, clock::now_rfc3339());
    }
    // Rows that name the source go before the source's own row, all in the same transaction, so a
    // failure part way does not commit a half-removed source.
    connection.execute(R"sql(DELETE FROM raw_import_items WHERE xml_source_id = ?)sql", id);
    connection.execute(R"sql(DELETE FROM import_batches WHERE xml_source_id = ?)sql", id);
    connection.execute(R"sql(DELETE FROM xml_field_mappings WHERE xml_source_id = ?)sql", id);
    connection.execute(R"sql(DELETE FROM xml_catalog_mappings WHERE xml_source_id = ?)sql", id);
    connection.execute(R"sql(DELETE FROM xml_rejected_options WHERE xml_source_id = ?)sql", id);
    // The type is tested beside the id, since the same number may belong to another kind of
    // entity.
    connection.execute(
        R"sql(DELETE FROM jobs WHERE related_entity_type = 'xml_source' AND related_entity_id = ?)sql", id);
    // An id that matches no row is not an error: the count is 0 and is answered as such.
    const std::int64_t deleted = connection.execute(R"sql(DELETE FROM xml_sources WHERE id = ?)sql", id);
    tx.commit();
    return DeletedCountResult{static_cast<std::uint64_t>(deleted)};
}

}  // namespace velmora
