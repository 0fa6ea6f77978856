#include "core/central_api.hpp"

#include <fmt/format.h>

#include <system_error>

#include "platform/error.hpp"
#include "platform/file_io.hpp"
#include "platform/http_client.hpp"
#include "platform/text.hpp"
#include "records/json_reader.hpp"
#include "records/json_writer.hpp"

namespace velmora {

namespace {

// The application-wide settings file; keys it does not know are ignored.
struct AppSettingsFile {
    std::optional<std::string> central_base_url;
};
VELMORA_RECORD(AppSettingsFile, central_base_url)

[[noreturn]] void fail_settings(const std::filesystem::path& file, const std::string& reason) {
    throw Error(fmt::format("Uygulama ayar dosyası okunamadı ({}): {}", file.string(), reason));
}

}  // namespace

std::optional<std::string> read_app_settings_text(const std::filesystem::path& app_data_dir) {
    const std::filesystem::path file = app_data_dir / std::string(kAppSettingsFile);
    file_io::BoundedRead read;
    try {
        read = file_io::read_bounded_file(file, kAppSettingsFileLimit);
    } catch (const Error& e) {
        fail_settings(file, e.what());
    }
    switch (read.outcome) {
        case file_io::BoundedRead::Outcome::missing:
            return std::nullopt;
        case file_io::BoundedRead::Outcome::too_large:
            // No settings file is that large: a damaged one, set aside as the identity file is.
            file_io::set_file_aside(file);
            return std::nullopt;
        case file_io::BoundedRead::Outcome::read:
            break;
    }
    return std::move(read.content);
}

void fail_app_settings(const std::filesystem::path& app_data_dir, const std::string& reason) {
    fail_settings(app_data_dir / std::string(kAppSettingsFile), reason);
}

std::optional<std::string> read_central_base_url_setting(const std::filesystem::path& app_data_dir) {
    return read_app_settings<AppSettingsFile>(app_data_dir).central_base_url;
}

std::string normalize_central_base_url(const std::optional<std::string>& value) {
    if (!value) return std::string(kDefaultCentralBaseUrl);
    std::string_view base = text::trim(*value);
    while (!base.empty() && base.back() == '/') base.remove_suffix(1);
    if (base.empty()) return std::string(kDefaultCentralBaseUrl);
    return std::string(base);
}

std::string central_api_url(std::string_view base_url, std::string_view path) {
    const std::string base = normalize_central_base_url(std::string(base_url));
    if (!base.starts_with("https://") && !base.starts_with("http://")) {
        throw Error("Merkez API adresi http veya https ile başlamalı.");
    }
    return base + std::string(path);
}

std::optional<std::string> central_response_error(const ApiEnvelope& envelope) {
    if (envelope.ok) return std::nullopt;
    return envelope.error.value_or("Merkez API işlemi başarısız.");
}

AppVersionCheck check_central_app_version(const std::optional<std::string>& base_url_setting,
                                          std::string_view platform, std::chrono::milliseconds timeout) {
    const std::string base = normalize_central_base_url(base_url_setting);
    const std::string url = central_api_url(base, fmt::format("/app/version?platform={}", platform));

    // One request for this call only; the time limit runs from connecting until the whole
    // body is read. A failure before the reply's head is a connection failure, one after it
    // a failure to read the reply.
    http::Request request;
    request.url = url;
    request.timeout = timeout;
    bool head_seen = false;
    std::string body;
    try {
        http::send_streaming(
            request,
            [&head_seen](const http::ResponseHead&) {
                head_seen = true;
                return true;
            },
            [&body](std::string_view chunk) { body.append(chunk); });
    } catch (const http::TransportError& e) {
        if (head_seen) throw Error(fmt::format("Merkez API yanıtı okunamadı: {}", e.what()));
        throw Error(fmt::format("Merkez API bağlantı hatası: {}", e.what()));
    }

    // The status code is not looked at: any reply whose body is an envelope is used.
    ApiEnvelope envelope;
    try {
        envelope = read_record_from_text<ApiEnvelope>(body);
    } catch (const JsonReadError& e) {
        throw Error(fmt::format("Merkez API yanıtı okunamadı: {}", e.what()));
    }
    if (auto error = central_response_error(envelope)) throw Error(*error);
    return AppVersionCheck{.current_version = std::string(kAppVersion),
                           .latest = std::move(envelope.version)};
}

std::string serialize_app_version_check(const AppVersionCheck& check) { return write_json(check); }

}  // namespace velmora
