// Deletions cut short by a crash, finished by the next start: a deletion marked before its
// secrets and folder went, leftovers of deletions older builds did not finish, and a
// store that could not be reached while deleting.

#include "core/profiles/profile_deletion.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "commands/profiles.hpp"
#include "core/app_state.hpp"
#include "platform/credential_store.hpp"
#include "support/temp_folder.hpp"

namespace velmora {
namespace {

using velmora::testing::TempFolder;

// The memory store, refusing every call while `down` is set (a keyring that is locked or
// gone).
class FlakyStore : public MemoryCredentialStore {
public:
    bool down = false;
    void write(std::string_view s, std::string_view e, std::string_view v) override {
        refuse();
        MemoryCredentialStore::write(s, e, v);
    }
    void remove(std::string_view s, std::string_view e) override {
        refuse();
        MemoryCredentialStore::remove(s, e);
    }
    std::vector<std::string> entries(std::string_view s) override {
        refuse();
        return MemoryCredentialStore::entries(s);
    }

private:
    void refuse() const {
        if (down) throw CredentialStepError(CredentialStep::Read, "anahtarlık kilitli");
    }
};

class ProfileDeletion : public ::testing::Test {
protected:
    std::int64_t create(const std::string& name) {
        const ProfilesOverview overview = create_profile(*state_, CreateProfileRequest{name, {}, {}});
        std::int64_t id = 0;
        for (const auto& p : overview.profiles) id = std::max(id, p.id);
        return id;
    }
    std::string code_of(const ProfilesOverview& overview, const std::string& name) {
        for (const auto& p : overview.profiles)
            if (p.name == name) return p.code;
        return {};
    }
    //! A secret of each service for the profile `code`.
    void give_secrets(const std::string& code) {
        store_.write(kAppSecretsService, profile_secret_entry(code, "marketplace-account", 1), "k");
        store_.write(kAppSecretsService, profile_secret_entry(code, "bunny-storage-access-key", 1), "b");
        store_.write(kInvoiceProviderSecretsService,
                     profile_secret_entry(code, "invoice-provider-account", 2), "i");
    }
    std::size_t secrets_of(const std::string& code) {
        std::size_t count = 0;
        for (std::string_view service : {kAppSecretsService, kInvoiceProviderSecretsService}) {
            for (const std::string& entry : store_.MemoryCredentialStore::entries(service))
                count += is_profile_secret_entry(entry, code) ? 1 : 0;
        }
        return count;
    }
    void restart() {
        state_.reset();
        state_ = std::make_unique<AppState>(init_registry(folder_.path()));
    }
    std::int64_t marks() {
        return state_->registry_pool().query_int64(R"sql(SELECT COUNT(*) FROM profile_deletions)sql");
    }

    TempFolder folder_;
    FlakyStore store_;
    ScopedCredentialStore scoped_{store_};
    std::unique_ptr<AppState> state_ = std::make_unique<AppState>(init_registry(folder_.path()));
};

TEST_F(ProfileDeletion, ADeletionCutShortAfterItsMarkIsFinishedAtTheNextStart) {
    const std::int64_t id = create("Mağaza");
    give_secrets("magaza");
    give_secrets("default");
    // What a kill right after the commit leaves: the mark, no row, secrets and folder.
    {
        db::Transaction tx = state_->registry_pool().begin_write();
        ProfileRecord profile;
        profile.code = "magaza";
        profile.database_path = (folder_ / "profiles" / "magaza" / "quorrin.sqlite").string();
        mark_profile_deletion(tx, profile);
        tx.execute(R"sql(DELETE FROM profiles WHERE id = ?)sql", id);
        tx.commit();
    }
    // Until it is finished, its folder keeps the code taken.
    EXPECT_EQ(code_of(create_profile(*state_, CreateProfileRequest{"Mağaza", {}, {}}), "Mağaza"), "magaza-2");

    restart();
    EXPECT_EQ(secrets_of("magaza"), 0u);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "profiles" / "magaza"));
    EXPECT_EQ(marks(), 0);
    EXPECT_EQ(secrets_of("default"), 3u);
    EXPECT_TRUE(std::filesystem::exists(state_->active_database_path()));
    EXPECT_TRUE(std::filesystem::exists(folder_ / "profiles" / "magaza-2" / "quorrin.sqlite"));
}

TEST_F(ProfileDeletion, AStoreThatCannotBeReachedKeepsTheMarkUntilAStartReachesIt) {
    const std::int64_t id = create("Depo");
    give_secrets("depo");
    store_.down = true;
    delete_profile(*state_, DeleteProfileRequest{id});  // answered: the profile is gone from the list
    EXPECT_FALSE(std::filesystem::exists(folder_ / "profiles" / "depo"));
    EXPECT_EQ(marks(), 1);
    restart();  // still down
    EXPECT_EQ(marks(), 1);
    store_.down = false;
    EXPECT_EQ(secrets_of("depo"), 3u);
    restart();
    EXPECT_EQ(marks(), 0);
    EXPECT_EQ(secrets_of("depo"), 0u);
    EXPECT_EQ(code_of(create_profile(*state_, CreateProfileRequest{"Depo", {}, {}}), "Depo"), "depo");
}

TEST_F(ProfileDeletion, AStartRemovesNothingItDidNotMarkAndOffersUnknownCataloguesBack) {
    create("Kalan");
    give_secrets("kalan");
    // What this registry does not know: a backup copy, a profile of a newer registry with
    // its secrets, an entry written before folders had identities, another folder's entry
    // of the same name, a folder without a database and a hidden one.
    std::filesystem::create_directories(folder_ / "profiles" / "default-yedek");
    std::filesystem::copy_file(folder_ / "profiles" / "default" / "quorrin.sqlite",
                               folder_ / "profiles" / "default-yedek" / "quorrin.sqlite");
    create("Yeni Mağaza");
    give_secrets("yeni-magaza");
    state_->registry_pool().execute(R"sql(DELETE FROM profiles WHERE code = 'yeni-magaza')sql");
    store_.write_for_folder("", kAppSecretsService, "bunny-storage-access-key", "ortak");
    store_.write_for_folder("baska-klasor", kAppSecretsService,
                            profile_secret_entry("kalan", "marketplace-account", 1), "başkası");
    std::filesystem::create_directories(folder_ / "profiles" / "bos-klasor");
    std::filesystem::create_directories(folder_ / "profiles" / ".gizli");

    for (int start = 0; start < 2; ++start) restart();
    for (const char* kept :
         {"default-yedek/quorrin.sqlite", "yeni-magaza/quorrin.sqlite", "bos-klasor", ".gizli"})
        EXPECT_TRUE(std::filesystem::exists(folder_ / "profiles" / kept)) << kept;
    EXPECT_EQ(secrets_of("yeni-magaza"), 3u);
    EXPECT_EQ(secrets_of("kalan"), 3u);
    EXPECT_TRUE(store_.holds("", kAppSecretsService, "bunny-storage-access-key"));
    EXPECT_TRUE(store_.holds("baska-klasor", kAppSecretsService,
                             profile_secret_entry("kalan", "marketplace-account", 1)));

    const ProfileFolderFindings findings = check_profile_folders(*state_);
    std::vector<std::string> offered;
    for (const auto& folder : findings.unregistered_folders) offered.push_back(folder.name);
    EXPECT_EQ(offered, (std::vector<std::string>{"default-yedek", "yeni-magaza"}));
    EXPECT_EQ(findings.unregistered_folders[1].product_count, 0);
    EXPECT_GT(findings.unregistered_folders[1].size_bytes, 0);

    // Attached, the newer profile is whole again: its folder, its secrets, its code.
    const ProfilesOverview overview =
        attach_profile_folder(*state_, AttachProfileFolderRequest{"yeni-magaza", std::string("Yeni Mağaza")});
    EXPECT_EQ(code_of(overview, "Yeni Mağaza"), "yeni-magaza");
    EXPECT_EQ(check_profile_folders(*state_).unregistered_folders.size(), 1u);
    try {
        attach_profile_folder(*state_, AttachProfileFolderRequest{"bos-klasor", {}});
        FAIL() << "a folder without a database was attached";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Profil klasörü bulunamadı ya da zaten bir profile ait: bos-klasor");
    }
    // Deleting a profile takes only this folder's entries of it.
    std::int64_t id = 0;
    for (const auto& p : overview.profiles)
        if (p.code == "kalan") id = p.id;
    delete_profile(*state_, DeleteProfileRequest{id});
    EXPECT_EQ(secrets_of("kalan"), 0u);
    EXPECT_TRUE(store_.holds("baska-klasor", kAppSecretsService,
                             profile_secret_entry("kalan", "marketplace-account", 1)));
}

TEST(ProfileDeletionStart, ALostRegistryFindsItsFoldersAndKeepsItsIdentity) {
    // app.db gone, the catalogues and an entry of an older build still there.
    TempFolder folder;
    MemoryCredentialStore store;
    ScopedCredentialStore scoped(store);
    std::filesystem::create_directories(folder / "profiles" / "magaza");
    { std::ofstream(folder / "profiles" / "magaza" / "quorrin.sqlite") << "db"; }
    const std::string entry = profile_secret_entry("magaza", "marketplace-account", 1);
    store.write_for_folder("", kAppSecretsService, entry, "k");
    for (int start = 0; start < 2; ++start) {
        AppState state(init_registry(folder.path()));
        EXPECT_TRUE(std::filesystem::exists(folder / "profiles" / "magaza" / "quorrin.sqlite"));
    }
    EXPECT_TRUE(store.holds("", kAppSecretsService, entry));
    // The first read copies the entry into the folder's own; a registry made anew keeps the
    // identity beside it.
    EXPECT_EQ(store.read(kAppSecretsService, entry), "k");
    EXPECT_TRUE(store.holds("", kAppSecretsService, entry));
    std::filesystem::remove(folder / "app.db");
    AppState again(init_registry(folder.path()));
    EXPECT_EQ(store.entries(kAppSecretsService), std::vector<std::string>{entry});
    const ProfileFolderFindings findings = check_profile_folders(again);
    ASSERT_EQ(findings.unregistered_folders.size(), 1u);
    EXPECT_EQ(findings.unregistered_folders[0].name, "magaza");
    EXPECT_FALSE(findings.unregistered_folders[0].product_count);  // "db" is no database
}

}  // namespace
}  // namespace velmora
