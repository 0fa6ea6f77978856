// The platform's credential store on a machine without a session bus (a server, a
// container): the refusal the user sees says, in Turkish, what is missing.

#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/credential_store.hpp"
#include "platform/error.hpp"
#include "support/temp_folder.hpp"

namespace velmora {
namespace {

TEST(HeadlessCredentialStore, SavingSaysADesktopKeyringIsNeeded) {
    // No bus address, no X display, no user bus socket: what a headless login has.
    // ctest runs each test in a process of its own, so the environment stays here.
    const testing::TempFolder runtime;
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);

    const auto store = make_secret_service_store();
    ScopedCredentialStore scoped(*store);
    try {
        store_app_secret("marketplace-account:p1:1", std::string("{\"api_key\":\"K\"}"));
        FAIL() << "stored without a Secret Service";
    } catch (const Error& e) {
        const std::string text = e.what();
        EXPECT_TRUE(
            text.starts_with("Credential keychain'e yazilamadi: sistem anahtarlığına (Secret Service) "
                             "ulaşılamadı."))
            << text;
        EXPECT_NE(text.find("masaüstü anahtarlığı"), std::string::npos) << text;
        // what to do on this computer, not only what is missing
        EXPECT_NE(text.find("bu bilgisayarda"), std::string::npos) << text;
        EXPECT_NE(text.find("başlatın"), std::string::npos) << text;
        EXPECT_EQ(text.find("api_key"), std::string::npos) << text;
    }
    EXPECT_THROW((void)read_app_secret(std::string("keyring:v1:marketplace-account:p1:1")), Error);
}

}  // namespace
}  // namespace velmora
