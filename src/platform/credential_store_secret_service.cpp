// The credential store on the Secret Service of the session's D-Bus (gnome-keyring,
// KWallet, ...), through libsecret: the one file of the program that includes it.

#include <libsecret/secret.h>

#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

#include "platform/blocking_calls.hpp"
#include "platform/credential_store.hpp"

namespace velmora {

namespace {

// Items are found by (service, entry) and owned by the data folder named in `folder`; an
// item without `folder` was written before folders had identities. The label only names
// them in a keyring browser.
const SecretSchema kSchema = {"com.velmora.desktop.Secret",
                              SECRET_SCHEMA_NONE,
                              {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                               {"entry", SECRET_SCHEMA_ATTRIBUTE_STRING},
                               {"folder", SECRET_SCHEMA_ATTRIBUTE_STRING},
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
                   "oturumda çalışan bir masaüstü anahtarlığı (GNOME Keyring veya KWallet) gerekir: bu "
                   "bilgisayarda masaüstü oturumuna giriş yapın ya da anahtarlık uygulamasını başlatın "
                   "(ör. \"gnome-keyring-daemon --start\"), sonra yeniden deneyin (ayrıntı: " +
                   detail + ")";
        }
        if (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED) {
            return "sistem anahtarlığı kilitli: bu bilgisayarda anahtarlığın kilidini açın (\"Parolalar ve "
                   "Anahtarlar\" uygulamasından ya da oturum parolanızla), sonra yeniden deneyin (ayrıntı: " +
                   detail + ")";
        }
        return detail;
    }
    // A failure of the connection itself (the D-Bus peer gone, its objects or session
    // unknown), which a new connection may mend.
    bool connection_lost() const {
        if (!error) return false;
        if (error->domain == G_IO_ERROR) return error->code == G_IO_ERROR_CLOSED;
        if (error->domain != G_DBUS_ERROR) return false;
        switch (error->code) {
            case G_DBUS_ERROR_SERVICE_UNKNOWN:
            case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
            case G_DBUS_ERROR_NO_REPLY:
            case G_DBUS_ERROR_DISCONNECTED:
            case G_DBUS_ERROR_UNKNOWN_OBJECT:
                return true;
            default:
                return false;
        }
    }
    [[noreturn]] void fail(CredentialStep step) const;
};

// A step that failed on a connection a restarted Secret Service left behind.
class ConnectionLost : public CredentialStepError {
public:
    using CredentialStepError::CredentialStepError;
};

void ErrorHolder::fail(CredentialStep step) const {
    if (connection_lost()) throw ConnectionLost(step, text());
    throw CredentialStepError(step, text());
}

struct Attributes {
    GHashTable* table = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
    Attributes() = default;
    Attributes(const Attributes&) = delete;
    Attributes& operator=(const Attributes&) = delete;
    ~Attributes() { g_hash_table_unref(table); }
    void set(const char* key, std::string_view value) {
        g_hash_table_insert(table, g_strdup(key), g_strndup(value.data(), value.size()));
    }
};

// The items found, released with the list.
struct Items {
    GList* list = nullptr;
    Items() = default;
    Items(Items&& other) noexcept : list(other.list) { other.list = nullptr; }
    Items& operator=(Items&&) = delete;
    ~Items() { g_list_free_full(list, g_object_unref); }
};

// The `folder` attribute of an item; empty when it has none.
std::string folder_of(SecretItem* item) {
    GHashTable* attributes = secret_item_get_attributes(item);
    if (attributes == nullptr) return {};
    const auto* folder = static_cast<const gchar*>(g_hash_table_lookup(attributes, "folder"));
    std::string out = folder != nullptr ? folder : "";
    g_hash_table_unref(attributes);
    return out;
}

std::string attribute_of(SecretItem* item, const char* key) {
    GHashTable* attributes = secret_item_get_attributes(item);
    if (attributes == nullptr) return {};
    const auto* value = static_cast<const gchar*>(g_hash_table_lookup(attributes, key));
    std::string out = value != nullptr ? value : "";
    g_hash_table_unref(attributes);
    return out;
}

std::string label_of(std::string_view entry, std::string_view folder) {
    std::string label = "Velmora Desktop: " + std::string(entry);
    if (!folder.empty()) label += " (" + std::string(folder) + ")";
    return label;
}

// Calls share libsecret's cached connection to the Secret Service; dropping it (after the
// service restarted) waits until no call uses it.
std::shared_mutex g_connection;

// Runs `call`; when its connection failed, once more on a new one. A Secret Service that was
// restarted (a crashed or replaced keyring daemon) leaves the cached connection naming
// the daemon that ended, with its session gone, and every call on it fails until it is
// made anew.
template <class Call>
auto reconnecting(Call&& call) {
    {
        std::shared_lock lock(g_connection);
        try {
            return call();
        } catch (const ConnectionLost&) {
        }
    }
    {
        std::unique_lock lock(g_connection);
        secret_service_disconnect();
    }
    std::shared_lock lock(g_connection);
    return call();
}

class SecretServiceStore : public CredentialStore {
public:
    void write(std::string_view service, std::string_view entry, std::string_view secret) override {
        blocking_calls::check("anahtarlık erişimi");
        check_credential_entry_name(entry);
        reconnecting([&] { write_once(service, entry, secret); });
    }

    std::optional<std::string> read(std::string_view service, std::string_view entry) override {
        blocking_calls::check("anahtarlık erişimi");
        check_credential_entry_name(entry);
        return reconnecting([&] { return read_once(service, entry); });
    }

    void remove(std::string_view service, std::string_view entry) override {
        blocking_calls::check("anahtarlık erişimi");
        check_credential_entry_name(entry);
        reconnecting([&] { remove_once(service, entry); });
    }

    std::vector<std::string> entries(std::string_view service) override {
        blocking_calls::check("anahtarlık erişimi");
        return reconnecting([&] { return entries_once(service); });
    }

private:
    static void write_once(std::string_view service, std::string_view entry, std::string_view secret) {
        const std::string folder = credential_folder_identity();
        Attributes attributes;
        attributes.set("service", service);
        attributes.set("entry", entry);
        if (!folder.empty()) attributes.set("folder", folder);
        const std::string label = label_of(entry, folder), value(secret);
        ErrorHolder holder;
        gboolean stored = secret_password_storev_sync(&kSchema, attributes.table, SECRET_COLLECTION_DEFAULT,
                                                      label.c_str(), value.c_str(), nullptr, &holder.error);
        if (!stored || holder.error) holder.fail(CredentialStep::Write);
    }

    static std::optional<std::string> read_once(std::string_view service, std::string_view entry) {
        const std::string folder = credential_folder_identity();
        Items items = search(service, entry, CredentialStep::Read,
                             static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK |
                                                            SECRET_SEARCH_LOAD_SECRETS));
        SecretItem* own = nullptr;
        SecretItem* unowned = nullptr;
        for (GList* at = items.list; at != nullptr; at = at->next) {
            auto* item = SECRET_ITEM(at->data);
            const std::string owner = folder_of(item);
            if (owner == folder && own == nullptr) own = item;
            if (owner.empty() && unowned == nullptr) unowned = item;
        }
        SecretItem* chosen = own != nullptr ? own : unowned;
        if (chosen == nullptr) return std::nullopt;
        SecretValue* value = secret_item_get_secret(chosen);
        if (value == nullptr) throw CredentialStepError(CredentialStep::Read, "kayıt okunamadı");
        std::string secret = secret_value_get_text(value) != nullptr ? secret_value_get_text(value) : "";
        secret_value_unref(value);
        // An entry of no folder may be read by every folder copied from the one that wrote
        // it: this folder keeps a copy of its own and leaves it to the others.
        if (chosen == unowned && !folder.empty()) write_once(service, entry, secret);
        return secret;
    }

    static void remove_once(std::string_view service, std::string_view entry) {
        const std::string folder = credential_folder_identity();
        Items items = search(service, entry, CredentialStep::Write, SECRET_SEARCH_ALL);
        std::vector<SecretItem*> own, unowned;
        for (GList* at = items.list; at != nullptr; at = at->next) {
            auto* item = SECRET_ITEM(at->data);
            const std::string owner = folder_of(item);
            if (owner == folder) own.push_back(item);
            if (owner.empty() && !folder.empty()) unowned.push_back(item);
        }
        // An entry of no folder goes with this folder's copy of it (see the interface).
        if (!own.empty()) own.insert(own.end(), unowned.begin(), unowned.end());
        for (SecretItem* item : own) {
            ErrorHolder holder;
            if (!secret_item_delete_sync(item, nullptr, &holder.error) || holder.error)
                holder.fail(CredentialStep::Write);
        }
    }

    static std::vector<std::string> entries_once(std::string_view service) {
        const std::string folder = credential_folder_identity();
        // Locked items are listed too: only their attributes are read, never a secret.
        Items items = search(service, std::nullopt, CredentialStep::Read, SECRET_SEARCH_ALL);
        std::vector<std::string> names;
        for (GList* at = items.list; at != nullptr; at = at->next) {
            auto* item = SECRET_ITEM(at->data);
            if (folder_of(item) != folder) continue;
            std::string entry = attribute_of(item, "entry");
            if (!entry.empty()) names.push_back(std::move(entry));
        }
        return names;
    }

    static Items search(std::string_view service, std::optional<std::string_view> entry, CredentialStep step,
                        SecretSearchFlags flags) {
        Attributes attributes;
        attributes.set("service", service);
        if (entry) attributes.set("entry", *entry);
        ErrorHolder holder;
        Items items;
        items.list =
            secret_service_search_sync(nullptr, &kSchema, attributes.table, flags, nullptr, &holder.error);
        if (holder.error) holder.fail(step);
        return items;
    }
};

}  // namespace

std::unique_ptr<CredentialStore> make_secret_service_store() {
    return std::make_unique<SecretServiceStore>();
}

}  // namespace velmora
