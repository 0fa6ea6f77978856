/*
 * Keeps one process-wide table of held sources, keyed by database and source id, behind one mutex.
 * A claim enters its key when built and erases it when destroyed; a refused claim throws from its
 * constructor, so its destructor never runs and the holder's entry stays.
 */
#include "core/xml_import/source_imports.hpp"

#include <map>
#include <mutex>
#include <utility>

namespace velmora::xml_import {

namespace {

struct HeldSources {
    std::mutex mutex;
    std::map<std::pair<std::string, std::int64_t>, SourceWork> held;
};

HeldSources& held_sources() {
    static HeldSources sources;
    return sources;
}

// One key per database file, however the path was spelled.
std::string database_key(const std::filesystem::path& database) {
    // With an error code the call reports a failed lookup instead of throwing, and the path as
    // given becomes the key.
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(database, error);
    return (error ? database : canonical).string();
}

}  // namespace

SourceImportClaim::SourceImportClaim(const std::filesystem::path& database, std::int64_t source_id,
                                     SourceWork work)
    : key_(database_key(database)), source_id_(source_id) {
    HeldSources& sources = held_sources();
    std::lock_guard lock(sources.mutex);
    // emplace leaves an existing entry unchanged, so the holder's work decides which error is
    // thrown.
    const auto [at, taken] = sources.held.emplace(std::pair{key_, source_id_}, work);
    if (taken) return;
    if (at->second == SourceWork::Deletion) throw SourceProductsBeingDeleted();
    throw ImportAlreadyRunning();
}

SourceImportClaim::~SourceImportClaim() {
    HeldSources& sources = held_sources();
    std::lock_guard lock(sources.mutex);
    sources.held.erase({key_, source_id_});
}

bool source_import_under_way(const std::filesystem::path& database, std::int64_t source_id) {
    const std::string key = database_key(database);
    HeldSources& sources = held_sources();
    std::lock_guard lock(sources.mutex);
    const auto at = sources.held.find({key, source_id});
    // A source held by a deletion answers false.
    return at != sources.held.end() && at->second == SourceWork::Import;
}

}  // namespace velmora::xml_import
