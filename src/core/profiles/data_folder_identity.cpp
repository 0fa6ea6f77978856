#include "core/profiles/data_folder_identity.hpp"

#include <fmt/format.h>

#include <fstream>
#include <random>
#include <system_error>

#include "platform/error.hpp"

namespace velmora {

namespace {

bool is_identity(std::string_view text) {
    if (text.size() != 32) return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

std::string new_identity() {
    std::random_device random;
    std::string id;
    for (int i = 0; i < 4; ++i) id += fmt::format("{:08x}", static_cast<std::uint32_t>(random()));
    return id;
}

struct IdentityFile {
    std::string id;
    std::string folder;
};

// The file's identity and folder; an empty id when it holds none.
IdentityFile read_identity_file(const std::filesystem::path& file) {
    IdentityFile out;
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line) || !is_identity(line)) return out;
    out.id = line;
    if (std::getline(in, line)) out.folder = line;
    return out;
}

// Written whole under a temporary name, then renamed: a crash leaves no half an id.
void write_identity_file(const std::filesystem::path& file, const IdentityFile& content) {
    const std::filesystem::path partial = file.string() + ".new";
    {
        std::ofstream out(partial, std::ios::trunc);
        out << content.id << '\n' << content.folder << '\n';
        out.flush();
        if (!out) throw Error(fmt::format("{}: yazılamadı", file.string()));
    }
    std::error_code error;
    std::filesystem::rename(partial, file, error);
    if (error) throw Error(fmt::format("{}: {}", file.string(), error.message()));
}

std::string folder_text(const std::filesystem::path& folder) {
    std::error_code error;
    const auto canonical = std::filesystem::weakly_canonical(folder, error);
    return (error ? folder : canonical).string();
}

}  // namespace

DataFolderIdentity load_or_create_data_folder_identity(const std::filesystem::path& app_data_dir) {
    const std::filesystem::path file = app_data_dir / kDataFolderIdentityFileName;
    const std::string here = folder_text(app_data_dir);
    IdentityFile found = read_identity_file(file);
    if (found.id.empty()) {
        write_identity_file(file, IdentityFile{new_identity(), here});
        return DataFolderIdentity{read_identity_file(file).id, std::nullopt};
    }
    if (found.folder == here) return DataFolderIdentity{found.id, std::nullopt};
    DataFolderIdentity identity{found.id, std::nullopt};
    if (!found.folder.empty() &&
        read_identity_file(std::filesystem::path(found.folder) / kDataFolderIdentityFileName).id ==
            found.id) {
        // The original is still there with this identity: this folder is its copy.
        identity = DataFolderIdentity{new_identity(), found.id};
    }
    write_identity_file(file, IdentityFile{identity.id, here});
    return identity;
}

}  // namespace velmora
