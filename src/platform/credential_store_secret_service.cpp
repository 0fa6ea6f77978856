// The credential store on the Secret Service of the session's D-Bus (gnome-keyring,
// KWallet, ...), through libsecret: the one file of the program that includes it.

#include <libsecret/secret.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/blocking_calls.hpp"
#include "platform/credential_store.hpp"

namespace velmora {

namespace {

// Items are found by the pair (service, entry); the label only names them in a
// keyring browser.
const SecretSchema kSchema = {"com.velmora.desktop.Secret",
                              SECRET_SCHEMA_NONE,
                              {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                               {"entry", SECRET_SCHEMA_ATTRIBUTE_STRING},
                               {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                              0,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr};

// True when the failure is that no Secret Service could be reached at all: no session
// bus (a headless machine: "Cannot autolaunch D-Bus without X11 $DISPLAY"), or a bus
// without a keyring daemon on it.
bool no_secret_service(const GError& error) {
    if (error.domain == G_DBUS_ERROR || error.domain == G_IO_ERROR || error.domain == G_SPAWN_ERROR)
        return true;
    const std::string message = error.message ? error.message : "";
    return message.find("D-Bus") != std::string::npos ||
           message.find("org.freedesktop.secrets") != std::string::npos;
}

struct ErrorHolder {
    GError* error = nullptr;
    ~ErrorHolder() {
        if (error) g_error_free(error);
    }
    std::string text() const {
        const std::string detail = error && error->message ? error->message : "bilinmeyen hata";
        if (!error) return detail;
        if (no_secret_service(*error)) {
            return "sistem anahtarlığına (Secret Service) ulaşılamadı. API bilgilerini saklamak için "
                   "oturumda "
                   "çalışan bir masaüstü anahtarlığı (GNOME Keyring veya KWallet) gerekir (ayrıntı: " +
                   detail + ")";
        }
        if (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED)
            return "sistem anahtarlığı kilitli; kilidini açıp yeniden deneyin (ayrıntı: " + detail + ")";
        return detail;
    }
};

class SecretServiceStore : public CredentialStore {
public:
    void write(std::string_view service, std::string_view entry, std::string_view secret) override {
        blocking_calls::check("anahtarlık erişimi");
        check_credential_entry_name(entry);
        const std::string s(service), e(entry), value(secret);
        const std::string label = "Velmora Desktop: " + e;
        ErrorHolder holder;
        gboolean stored = secret_password_store_sync(&kSchema, SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                     value.c_str(), nullptr, &holder.error, "service",
                                                     s.c_str(), "entry", e.c_str(), nullptr);
        if (!stored || holder.error) throw CredentialStepError(CredentialStep::Write, holder.text());
    }

    std::optional<std::string> read(std::string_view service, std::string_view entry) override {
        blocking_calls::check("anahtarlık erişimi");
        check_credential_entry_name(entry);
        const std::string s(service), e(entry);
        ErrorHolder holder;
        gchar* found = secret_password_lookup_sync(&kSchema, nullptr, &holder.error, "service", s.c_str(),
                                                   "entry", e.c_str(), nullptr);
        if (holder.error) {
            if (found) secret_password_free(found);
            throw CredentialStepError(CredentialStep::Read, holder.text());
        }
        if (!found) return std::nullopt;
        std::string value(found);
        secret_password_free(found);
        return value;
    }

    void remove(std::string_view service, std::string_view entry) override {
        blocking_calls::check("anahtarlık erişimi");
        check_credential_entry_name(entry);
        const std::string s(service), e(entry);
        ErrorHolder holder;
        secret_password_clear_sync(&kSchema, nullptr, &holder.error, "service", s.c_str(), "entry", e.c_str(),
                                   nullptr);
        if (holder.error) throw CredentialStepError(CredentialStep::Write, holder.text());
    }

    std::vector<std::string> entries(std::string_view service) override {
        blocking_calls::check("anahtarlık erişimi");
        const std::string s(service);
        ErrorHolder holder;
        // Locked items are listed too: only their attributes are read, never a secret.
        GList* found = secret_password_search_sync(&kSchema, SECRET_SEARCH_ALL, nullptr, &holder.error,
                                                   "service", s.c_str(), nullptr);
        if (holder.error) {
            g_list_free_full(found, g_object_unref);
            throw CredentialStepError(CredentialStep::Read, holder.text());
        }
        std::vector<std::string> names;
        for (GList* item = found; item != nullptr; item = item->next) {
            GHashTable* attributes = secret_retrievable_get_attributes(SECRET_RETRIEVABLE(item->data));
            if (attributes == nullptr) continue;
            const auto* entry = static_cast<const gchar*>(g_hash_table_lookup(attributes, "entry"));
            if (entry != nullptr) names.emplace_back(entry);
            g_hash_table_unref(attributes);
        }
        g_list_free_full(found, g_object_unref);
        return names;
    }
};

}  // namespace

std::unique_ptr<CredentialStore> make_secret_service_store() {
    return std::make_unique<SecretServiceStore>();
}

}  // namespace velmora
