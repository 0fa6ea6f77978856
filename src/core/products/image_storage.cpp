/*
 * Keeps the settings of the Bunny image storage and uploads product images with them. The settings
 * are one app_settings row: a JSON value with the zone, region and pull zone, and beside it a
 * reference to the access key in the credential store. An upload checks the image, resolves the
 * settings from that row or else from the environment, sends a PUT to the storage host and returns
 * an address under the pull zone. Saving and resolving both give back their database connection
 * before they turn to the credential store.
 */
#include "core/products/image_storage.hpp"

#include <fmt/format.h>

#include <cstdlib>
#include <random>

#include "core/database/row_queries.hpp"
#include "core/products/product_rules.hpp"
#include "core/text_utils.hpp"
#include "platform/clock.hpp"
#include "platform/credential_store.hpp"
#include "platform/http_client.hpp"
#include "platform/secret_scrubber.hpp"
#include "records/command_args.hpp"
#include "records/json_reader.hpp"
#include "records/json_writer.hpp"

namespace velmora {

namespace {

// A stored value that cannot be read stops the caller with an Error; it does not count as missing
// settings, so no fallback to the environment follows.
BunnySettingsValue parse_settings_value(const std::string& value) {
    try {
        return read_record_from_text<BunnySettingsValue>(value);
    } catch (const JsonReadError& e) {
        throw Error(fmt::format("Bunny ayar JSON gecersiz: {}", json_reading_refusal(e)));
    }
}

// The region as a host label: [a-z0-9-]+ once trimmed; none when blank.
std::optional<std::string> checked_region(const std::optional<std::string>& region) {
    auto trimmed = non_empty_trimmed_text(region);
    if (!trimmed) return std::nullopt;
    // The region becomes part of the host name in bunny_upload_url, so a dot or a slash in it
    // would change which host receives the request.
    for (char c : *trimmed) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) {
            // clang-format off
            throw Error("Bunny depolama bölgesi geçersiz. Bölge yalnızca küçük harf, rakam ve tire içerebilir (örneğin de, ny, sg).");
            // clang-format on
        }
    }
    return trimmed;
}

bool is_token_char(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// A media type "type/subtype" of two RFC 9110 tokens, nothing else.
bool is_media_type(std::string_view value) {
    const std::size_t slash = value.find('/');
    // Both sides of the slash must hold something: "/png" and "image/" fail here. A second slash,
    // a blank or a ";" fails in the loop, as none of them is a token character.
    if (slash == std::string_view::npos || slash == 0 || slash + 1 == value.size()) return false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (i != slash && !is_token_char(value[i])) return false;
    }
    return true;
}

std::string status_text(long status) {
    const std::string_view reason = http::reason_phrase(status);
    return fmt::format("{} {}", status, reason.empty() ? std::string_view("<unknown status code>") : reason);
}

// The profile's own reference for a stored access-key text: a key kept in the clear
// moves into the profile's entry, a key under the legacy shared entry is copied into it
// (the shared entry stays for every other profile that names it). None when the profile
// has no key: nothing stored, the shared entry gone, or a reference to another entry.
std::optional<std::string> own_key_reference(std::string_view profile_code,
                                             const std::optional<std::string>& stored) {
    const auto trimmed = non_empty_trimmed_text(stored);
    if (!trimmed) return std::nullopt;
    const std::string entry = bunny_access_key_entry(profile_code);
    const std::string own = std::string(kCredentialReferencePrefix) + entry;
    // A text without the reference prefix is the key itself, so it is put into the store and the
    // row can carry a reference in its place.
    if (!is_credential_reference(*trimmed)) return store_app_secret(entry, trimmed);
    if (*trimmed == own) return own;
    if (*trimmed != std::string(kCredentialReferencePrefix) + std::string(kLegacyBunnyAccessKeyEntry))
        return std::nullopt;
    CredentialStore& store = credential_store();
    std::optional<std::string> key;
    try {
        // A failed read throws and is not reported as "no key": resolve_bunny_upload_settings
        // writes the result back to the row, so an empty result would wipe a reference that may
        // work again later.
        key = store.read(kAppSecretsService, kLegacyBunnyAccessKeyEntry);
    } catch (const CredentialStepError& e) {
        throw Error(secret_read_failure_text(e.what()));
    }
    if (key) {
        // The copy is made before the new reference is returned, so the row is pointed at the
        // profile's entry after the key has been stored there.
        store_app_secret(entry, key);
        return own;
    }
    // Removed since, after this profile's own earlier copy perhaps.
    try {
        if (store.read(kAppSecretsService, entry)) return own;
    } catch (const CredentialStepError& e) {
        throw Error(secret_read_failure_text(e.what()));
    }
    return std::nullopt;
}

std::string unique_suffix() {
    // One generator per thread, because a std::mt19937_64 shared between threads would need a
    // lock.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    // The mask keeps 48 bits, which is twelve hex digits, and the padding holds that length for
    // small values: 255 gives "0000000000ff".
    return fmt::format("{:012x}", random() & 0xffffffffffffULL);
}

}  // namespace

std::string bunny_access_key_entry(std::string_view profile_code) {
    // One setting per profile, so the row part of the name is always 1.
    return profile_secret_entry(profile_code, kBunnyAccessKeyEntryKind, 1);
}

std::optional<AppSettingRow> read_app_setting(db::Connection& connection, std::string_view key) {
    return db::query_first_row<AppSettingRow>(
        connection, R"sql(SELECT value, secret_reference FROM app_settings WHERE key = ?)sql", key);
}

std::optional<BunnySettingsReply> load_bunny_settings(db::Connection& connection) {
    auto row = read_app_setting(connection, kBunnySettingsKey);
    // A missing row and a row with a null value both count as no settings.
    if (!row || !row->value) return std::nullopt;
    BunnySettingsValue value = parse_settings_value(*row->value);
    // The reply tells whether a reference is stored, never the key; it does not show that the key
    // can still be read.
    return BunnySettingsReply{std::move(value.storage_zone), std::move(value.storage_region),
                              std::move(value.pull_zone_url), row->secret_reference.has_value()};
}

BunnySettingsReply save_bunny_settings(const db::Pool& pool, std::string_view profile_code,
                                       const SaveBunnySettingsRequest& request) {
    auto zone = non_empty_trimmed_text(request.storage_zone);
    if (!zone) throw Error(fmt::format("{} boş olamaz.", "Storage zone"));
    auto pull_zone = non_empty_trimmed_text(request.pull_zone_url);
    if (!pull_zone) throw Error(fmt::format("{} boş olamaz.", "Pull zone URL"));
    const auto region = non_empty_trimmed_text(request.storage_region);

    std::optional<AppSettingRow> row;
    {
        db::Connection connection = pool.acquire();
        row = read_app_setting(connection, kBunnySettingsKey);
    }
    // The credential store is asked holding no connection: it may be slow.
    std::optional<std::string> reference;
    // A blank access key in the request means "keep the present one", so the zone or region can be
    // changed without typing the key again. With no row yet, the reference stays empty.
    if (non_empty_trimmed_text(request.access_key)) {
        reference = store_app_secret(bunny_access_key_entry(profile_code), request.access_key);
    } else if (row) {
        reference = own_key_reference(profile_code, row->secret_reference);
    }

    const std::string value = write_json(BunnySettingsValue{*zone, region, *pull_zone});
    const std::string now = clock::now_rfc3339();
    db::Connection connection = pool.acquire();
    // On a conflict `created_at` is left out of the update, so it keeps the time of the first
    // save.
    connection.execute(
        R"sql(
            INSERT INTO app_settings (key, value, secret_reference, created_at, updated_at)
            VALUES (?, ?, ?, ?, ?) ON CONFLICT(key) DO UPDATE
            SET value = excluded.value, secret_reference = excluded.secret_reference, updated_at =
            excluded.updated_at
        )sql",
        kBunnySettingsKey, value, reference, now, now);
    auto saved = load_bunny_settings(connection);
    if (!saved) throw Error("Bunny ayarları okunamadı.");
    return std::move(*saved);
}

std::optional<std::string> read_process_environment(const char* name) {
    const char* value = std::getenv(name);
    // A value that is not valid UTF-8 counts as unset, while a variable set to an empty text is
    // returned as that empty text.
    if (!value || !text::is_valid_utf8(value)) return std::nullopt;
    return std::string(value);
}

BunnyUploadSettings resolve_bunny_upload_settings(const db::Pool& pool, std::string_view profile_code,
                                                  const EnvironmentReader& environment) {
    std::optional<AppSettingRow> row;
    {
        db::Connection connection = pool.acquire();
        row = read_app_setting(connection, kBunnySettingsKey);
    }
    if (row && row->value) {
        BunnySettingsValue value = parse_settings_value(*row->value);
        const auto reference = own_key_reference(profile_code, row->secret_reference);
        // Compared with the trimmed stored text, so blanks around an unchanged reference cause no
        // write.
        if (reference != non_empty_trimmed_text(row->secret_reference)) {
            // The key moved into the profile's entry (or is gone): the row follows, unless
            // a save changed it in between.
            db::Connection connection = pool.acquire();
            connection.execute(R"sql(
                UPDATE app_settings SET secret_reference = ? WHERE key = ? AND secret_reference IS ?
            )sql",
                               reference, kBunnySettingsKey, row->secret_reference);
        }
        // The row is used as a whole or not at all: without a readable key, its zone, region and
        // pull zone are dropped too and everything comes from the environment, so the two sources
        // never mix.
        if (auto key = read_app_secret(reference)) {
            return BunnyUploadSettings{std::move(value.storage_zone), std::move(value.storage_region),
                                       std::move(value.pull_zone_url), std::move(*key)};
        }
    }
    auto zone = environment("BUNNY_STORAGE_ZONE");
    auto pull_zone = environment("BUNNY_PULL_ZONE_URL");
    auto key = environment("BUNNY_ACCESS_KEY");
    if (!zone || !pull_zone || !key) {
        // clang-format off
        throw Error("Bunny ayarı eksik. Ayarlar > Bunny Görsel Depolama alanında Storage Zone, Pull Zone URL ve Access Key değerlerini kaydedin.");
        // clang-format on
    }
    // The region may be missing; bunny_upload_url then leaves the host as the endpoint gives it.
    return BunnyUploadSettings{std::move(*zone), environment("BUNNY_STORAGE_REGION"), std::move(*pull_zone),
                               std::move(*key)};
}

// With region "de" a base host "host" becomes "de.host", and a zone typed as "/shop/" becomes the
// path segment "shop". The object path is appended unencoded, as its slash has to remain a
// separator, so callers must pass one that needs no encoding.
std::string bunny_upload_url(const BunnyEndpoint& endpoint, const BunnyUploadSettings& settings,
                             std::string_view object_path) {
    const auto region = checked_region(settings.storage_region);
    std::string_view zone = settings.storage_zone;
    while (!zone.empty() && zone.front() == '/') zone.remove_prefix(1);
    while (!zone.empty() && zone.back() == '/') zone.remove_suffix(1);
    if (zone.empty()) throw Error(fmt::format("{} boş olamaz.", "Storage zone"));

    std::string_view base = endpoint.base_url;
    while (!base.empty() && base.back() == '/') base.remove_suffix(1);
    const std::size_t scheme_end = base.find("://");
    std::string url(base);
    // The label goes right behind the "://", which is three characters long. A base without a
    // scheme gets no region.
    if (region && scheme_end != std::string_view::npos) url.insert(scheme_end + 3, *region + ".");
    url += "/";
    url += http::encode_path_segment(zone);
    url += "/";
    url += object_path;
    return url;
}

std::string bunny_object_path(std::string_view file_name, const std::optional<std::string>& content_type,
                              std::int64_t epoch_milliseconds, std::string_view unique) {
    // The time and the random part keep two uploads of one file name apart, even within the same
    // millisecond.
    return fmt::format("products/{}-{}-{}.{}", epoch_milliseconds, image_file_stem(file_name), unique,
                       image_file_extension(file_name, content_type));
}

ImageUrlResult upload_product_image(const db::Pool& pool, std::string_view profile_code,
                                    const UploadProductImageRequest& request, const BunnyEndpoint& endpoint,
                                    const EnvironmentReader& environment) {
    // Size and media type are checked before the settings are resolved, so a refused image costs
    // no database or credential store access.
    if (request.bytes.empty()) throw Error("Görsel dosyası boş olamaz.");
    if (request.bytes.size() > endpoint.max_bytes) {
        throw Error(fmt::format("Görsel dosyası çok büyük. En fazla {} MB yüklenebilir.",
                                endpoint.max_bytes / (1024 * 1024)));
    }
    std::string content_type = "application/octet-stream";
    if (request.content_type && !text::trim(*request.content_type).empty()) {
        // The type is checked untrimmed because it goes into the header exactly as given: "
        // image/png" is refused for its leading blank, whereas a type of blanks alone falls back
        // to the default.
        if (!is_media_type(*request.content_type)) throw Error("Görsel içerik türü geçersiz.");
        content_type = *request.content_type;
    }
    const BunnyUploadSettings settings = resolve_bunny_upload_settings(pool, profile_code, environment);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(clock::now().time_since_epoch()).count();
    // The path is built from the type in the request, not from the default above, so a missing
    // type reaches image_file_extension as missing.
    const std::string object_path =
        bunny_object_path(request.file_name, request.content_type, millis, unique_suffix());

    http::Request put;
    put.method = "PUT";
    put.url = bunny_upload_url(endpoint, settings, object_path);
    put.headers = {{"AccessKey", settings.access_key}, {"Content-Type", content_type}};
    put.credential_headers = {"AccessKey"};
    // The length is passed explicitly because image bytes may contain zeros, at which a plain
    // character pointer would end the text.
    put.body.assign(reinterpret_cast<const char*>(request.bytes.data()), request.bytes.size());
    put.timeout = endpoint.timeout;
    // Redirects are not followed, so the access key and the image go to no address other than the
    // one built above.
    put.max_redirects = 0;

    // The storage service's texts come with the key masked in every form it may echo.
    const SecretScrubber scrubber = SecretScrubber::for_request(put);
    http::Response response;
    try {
        response = http::send(put);
    } catch (const http::TransportError& e) {
        // A timeout gets its own text with the limit in whole seconds, 90000 milliseconds reading
        // as 90; other transport failures pass on their own text, scrubbed.
        if (e.timed_out()) {
            throw Error(
                fmt::format("Bunny görsel yükleme {} saniye içinde tamamlanmadı. Bağlantınızı kontrol edip "
                            "yeniden deneyin.",
                            endpoint.timeout.count() / 1000));
        }
        throw Error(scrubber.scrub(e.what()));
    }
    if (response.status >= 200 && response.status <= 299) {
        // Trailing slashes are removed so that exactly one stands between the pull zone and the
        // object path.
        std::string_view pull_zone = settings.pull_zone_url;
        while (!pull_zone.empty() && pull_zone.back() == '/') pull_zone.remove_suffix(1);
        return ImageUrlResult{std::string(pull_zone) + "/" + object_path};
    }
    // Copied into a string at once, since trim returns a view and the converted text it looks into
    // may not outlive this statement.
    const std::string body(text::trim(text::lossy_utf8(response.body)));
    if (!body.empty()) {
        throw Error(fmt::format("Bunny görsel yükleme başarısız: {} - {}", status_text(response.status),
                                scrubber.excerpt(body)));
    }
    // clang-format off
    throw Error(fmt::format("Bunny görsel yükleme başarısız: {}. Ayarlar > Bunny alanında storage zone, pull zone URL ve access key değerlerini kontrol edin.", status_text(response.status)));
    // clang-format on
}

}  // namespace velmora
