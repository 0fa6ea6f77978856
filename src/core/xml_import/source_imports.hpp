#pragma once
// One import run per XML source at a time: a run holds its source in this process from
// its start to its end, and a second run of the same source is refused meanwhile; a
// deletion of the source's products holds it the same way.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/error.hpp"

namespace velmora::xml_import {

//! Text of a second import of a source while one runs.
inline constexpr std::string_view kImportAlreadyRunningText =
    "Bu XML kaynağı şu anda içe aktarılıyor. Aktarım bittikten sonra yeniden başlatabilirsiniz.";

//! Text of an import of a source whose products are being deleted.
inline constexpr std::string_view kSourceProductsBeingDeletedText =
    "Bu XML kaynağının ürünleri şu anda siliniyor. Silme bittikten sonra aktarımı yeniden başlatabilirsiniz.";

//! The refusal of a run whose source another run of this process holds.
class ImportAlreadyRunning : public Error {
public:
    ImportAlreadyRunning() : Error(std::string(kImportAlreadyRunningText)) {}
};

//! The refusal of a run whose source's products a deletion holds (or has still queued).
class SourceProductsBeingDeleted : public Error {
public:
    SourceProductsBeingDeleted() : Error(std::string(kSourceProductsBeingDeletedText)) {}
};

//! What holds a source: an import run, or a deletion of its products. The two never
//! cross, so an import's counts are what it left and a deletion takes what the import wrote.
enum class SourceWork { Import, Deletion };

//! Holds the source of `database` for one run for as long as it lives.
class SourceImportClaim {
public:
    //! Throws ImportAlreadyRunning when an import already holds the source, and
    //! SourceProductsBeingDeleted when a deletion of its products does.
    SourceImportClaim(const std::filesystem::path& database, std::int64_t source_id,
                      SourceWork work = SourceWork::Import);
    ~SourceImportClaim();
    SourceImportClaim(const SourceImportClaim&) = delete;
    SourceImportClaim& operator=(const SourceImportClaim&) = delete;

private:
    std::string key_;
    std::int64_t source_id_;
};

//! True while a run of this process holds the source.
bool source_import_under_way(const std::filesystem::path& database, std::int64_t source_id);

}  // namespace velmora::xml_import
