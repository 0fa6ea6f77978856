#pragma once
// One import run per XML source at a time: a run holds its source in this process from
// its start to its end, and a second run of the same source is refused meanwhile.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/error.hpp"

namespace velmora::xml_import {

//! Text of a second import of a source while one runs.
inline constexpr std::string_view kImportAlreadyRunningText =
    "Bu XML kaynağı şu anda içe aktarılıyor. Aktarım bittikten sonra yeniden başlatabilirsiniz.";

//! The refusal of a run whose source another run of this process holds.
class ImportAlreadyRunning : public Error {
public:
    ImportAlreadyRunning() : Error(std::string(kImportAlreadyRunningText)) {}
};

//! Holds the source of `database` for one run for as long as it lives.
class SourceImportClaim {
public:
    //! Throws ImportAlreadyRunning when another run already holds the source.
    SourceImportClaim(const std::filesystem::path& database, std::int64_t source_id);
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
