/*
 * Replaces and lists the field mappings of one XML source. Saving checks the whole list before it
 * opens the write transaction, so a bad item leaves the stored mappings as they were. The old rows
 * are then deleted and the new ones inserted as one unit, and the result is read back from the
 * database instead of being built from the request.
 */
#include <fmt/format.h>

#include <set>

#include "commands/xml_sources/xml_sources.hpp"
#include "core/import/feed_values.hpp"
#include "core/import/mapping_vocabulary.hpp"
#include "core/text_bounds.hpp"
#include "core/xml_sources/source_rows.hpp"
#include "platform/clock.hpp"
#include "platform/text.hpp"

namespace velmora {

std::vector<FieldMappingRow> save_field_mappings(const AppState& state,
                                                 const SaveFieldMappingsRequest& request) {
    ensure_catalog_editable(state);
    if (request.mappings.empty()) throw Error("En az bir alan eslestirmesi gerekli.");
    // Holds trimmed targets, so "brand" and " brand " count as the same field and the second one
    // is refused.
    std::set<std::string, std::less<>> seen;
    for (const SaveFieldMappingItem& item : request.mappings) {
        text_bounds::require_at_most(item.source_field_path, "Kaynak alan", text_bounds::kPath);
        text_bounds::require_at_most_when_set(item.default_value, "Varsayılan değer",
                                              text_bounds::kMappingText);
        const std::string_view source = text::trim(item.source_field_path);
        const std::string_view target = text::trim(item.target_field);
        // A default of blanks only counts as none, so an item with neither a source path nor a
        // real default is refused below.
        const bool has_default = item.default_value && !text::trim(*item.default_value).empty();
        if (target.empty()) throw Error("Hedef alan bos olamaz.");
        if (source.empty() && !has_default) throw Error("Kaynak alan veya varsayilan deger girilmeli.");
        if (!import::is_supported_target_field(target))
            throw Error(fmt::format("Desteklenmeyen hedef alan: {}", target));
        if (!seen.emplace(target).second) {
            throw Error(fmt::format("Ayni hedef alan birden fazla kez eslestirilemez: {}", target));
        }
    }

    // Taken once so that all rows of a save share one time. As rows are replaced and not updated,
    // created_at also shows the latest save.
    const std::string now = clock::now_rfc3339();
    const db::Pool pool = state.active_pool();
    {
        // Delete and inserts share this transaction, and the block closes it before the rows are
        // read back through the pool.
        db::Transaction tx = pool.begin_write();
        tx.execute(R"sql(DELETE FROM xml_field_mappings WHERE xml_source_id = ?)sql", request.xml_source_id);
        for (const SaveFieldMappingItem& item : request.mappings) {
            tx.execute(
                R"sql(
                    INSERT INTO xml_field_mappings (xml_source_id, source_field_path, target_field,
                    transform_type, default_value, is_required, created_at, updated_at)
                    VALUES (?, ?, ?, ?, ?, ?, ?, ?)
                )sql",
                request.xml_source_id, text::trim(item.source_field_path), text::trim(item.target_field),
                import::clean_optional_text(item.transform_type),
                import::clean_optional_text(item.default_value), item.is_required ? 1 : 0, now, now);
        }
        tx.commit();
    }
    return load_field_mappings(state.active_pool(), request.xml_source_id);
}

std::vector<FieldMappingRow> list_field_mappings(const AppState& state, std::int64_t xml_source_id) {
    return load_field_mappings(state.active_pool(), xml_source_id);
}

}  // namespace velmora
