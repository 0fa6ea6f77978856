#include "core/xml_sources/catalog_decisions.hpp"

#include <algorithm>

#include "commands/xml_sources/xml_sources.hpp"
#include "core/catalog/catalog_writes.hpp"
#include "platform/clock.hpp"
#include "platform/text.hpp"
#include "records/json_writer.hpp"

namespace velmora {
namespace {

std::int64_t count_filled(const std::vector<SaveXmlCatalogMappingItem>& items) {
    return std::ranges::count_if(items,
                                 [](const auto& item) { return !text::trim(item.source_value).empty(); });
}

// Creates the option an item asks for (or takes the chosen one) and the values of it
// that are new; a rejected option is only recorded.
void save_option_decision(db::Connection& connection, std::int64_t source_id,
                          const SaveXmlOptionMappingItem& item, std::string_view stamp) {
    const std::string_view name = text::trim(item.source_name);
    if (name.empty()) return;
    if (item.rejected.get()) {
        save_rejected_option(connection, source_id, name, stamp);
        return;
    }
    std::int64_t option_id = 0;
    if (!item.create_new && item.matched_id) {
        const std::string_view label = item.matched_label ? text::trim(*item.matched_label) : "";
        // The label the seller chose names the option; the id may be stale.
        option_id =
            label.empty() ? *item.matched_id : catalog::save_local_option_row(connection, label, stamp);
    } else {
        option_id = catalog::save_local_option_row(connection, name, stamp);
    }
    for (const SaveXmlOptionValueMappingItem& value : item.values) {
        const std::string_view text = text::trim(value.source_value);
        if (text.empty() || (!value.create_new && value.matched_id)) continue;
        catalog::save_local_option_value_row(connection, option_id, text, stamp);
    }
}

}  // namespace

SavedXmlCatalogMappings save_xml_catalog_mappings(const AppState& state,
                                                  const SaveXmlCatalogMappingsRequest& request) {
    ensure_catalog_editable(state);
    const std::string stamp = clock::now_rfc3339();
    XmlCatalogApplySummary summary;
    summary.categories_saved = count_filled(request.categories);
    summary.brands_saved = count_filled(request.brands);
    summary.options_saved = std::ranges::count_if(
        request.options, [](const auto& item) { return !text::trim(item.source_name).empty(); });

    const std::int64_t source_id = request.xml_source_id;
    const db::Pool pool = state.active_pool();
    {
        db::Transaction tx = pool.begin_write();
        db::Connection& connection = tx.connection();
        // Checked first: without it a save of options only would create local entries
        // for a source that does not exist.
        if (connection.query_int64(R"sql(SELECT COUNT(*) FROM xml_sources WHERE id = ?)sql", source_id) == 0)
            throw Error("XML kaynağı bulunamadı.");
        connection.execute(R"sql(DELETE FROM xml_catalog_mappings WHERE xml_source_id = ?)sql", source_id);
        connection.execute(R"sql(DELETE FROM xml_rejected_options WHERE xml_source_id = ?)sql", source_id);
        write_xml_catalog_mappings(connection, source_id, "category", request.categories, stamp);
        write_xml_catalog_mappings(connection, source_id, "brand", request.brands, stamp);
        for (const SaveXmlOptionMappingItem& item : request.options)
            save_option_decision(connection, source_id, item, stamp);
        apply_xml_catalog_mappings_to_products(connection, source_id, stamp, summary);
        tx.commit();
    }

    // The save stands whatever the analysis says: its failure is reported beside the
    // summary, not as the command's failure.
    SavedXmlCatalogMappings saved;
    try {
        saved.analysis = analyze_xml_catalog_matches(state, AnalyzeXmlCatalogMatchesRequest{source_id});
    } catch (const std::exception& error) {
        saved.analysis = XmlCatalogMatchAnalysis{};
        saved.analysis_error = error.what();
    }
    saved.analysis.apply_summary = summary;
    return saved;
}

std::string write_saved_xml_catalog_mappings(const SavedXmlCatalogMappings& saved) {
    std::string out = write_json(saved.analysis);
    if (saved.analysis_error) {
        out.pop_back();  // the analysis object's closing brace
        out += ",\"analysis_error\":";
        append_json(out, *saved.analysis_error);
        out += '}';
    }
    return out;
}

}  // namespace velmora
