// Uploads against a loopback fake of the storage API, with settings stored in the
// profile (the key in an in-memory credential store) or taken from the environment.

#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "core/database/database.hpp"
#include "core/products/image_storage.hpp"
#include "fakes/bunny_storage.hpp"
#include "platform/credential_store.hpp"
#include "support/error_of.hpp"
#include "support/temp_folder.hpp"

namespace velmora {
namespace {

using velmora::testing::error_of;

// Each test stores settings with store(), fills env_, scripts the fake's answers and then calls
// upload(). The result is checked from both ends: the returned URL or error text, and the requests
// the fake recorded.
class ImageUploadTest : public ::testing::Test {
protected:
    // Without this the endpoint would keep its default address, the real storage host that the URL
    // test below expects.
    void SetUp() override { endpoint_.base_url = fake_.base(); }

    UploadProductImageRequest image(std::string name = "Yaz Elbisesi.JPG",
                                    std::optional<std::string> type = std::nullopt) {
        return UploadProductImageRequest{std::move(name), std::move(type), {0xff, 0xd8, 0x00, 0x7f}};
    }
    // The lookup reads env_ instead of the process environment, so a variable set on the
    // developer's machine cannot change a result. A name not in the map counts as unset.
    ImageUrlResult upload(const UploadProductImageRequest& request) {
        return upload_product_image(pool_, "p1", request, endpoint_,
                                    [this](const char* name) -> std::optional<std::string> {
                                        auto found = env_.find(name);
                                        if (found == env_.end()) return std::nullopt;
                                        return found->second;
                                    });
    }
    void store(const std::string& zone, std::optional<std::string> region, const std::string& pull,
               std::optional<std::string> key) {
        save_bunny_settings(pool_, "p1",
                            SaveBunnySettingsRequest{zone, std::move(region), pull, std::move(key)});
    }

    // The order of these members matters, since they are destroyed from the last to the first: the
    // pool goes before the folder that holds its file, and the scope before the credential store
    // it refers to.
    testing::TempFolder folder_;
    db::Pool pool_ = db::open_profile_database(folder_ / "p.sqlite");
    MemoryCredentialStore secrets_;
    ScopedCredentialStore scoped_{secrets_};
    testing::FakeBunnyStorage fake_;
    BunnyEndpoint endpoint_;
    std::map<std::string, std::string> env_;
};

// The environment is filled with a complete set of other values, so the test also shows that
// complete stored settings win over it.
TEST_F(ImageUploadTest, StoredSettingsUploadUnderAUniqueObjectName) {
    store("/velmora-zone/", std::nullopt, "https://cdn.example.com//", "gizli-anahtar");
    env_ = {{"BUNNY_STORAGE_ZONE", "env"},
            {"BUNNY_PULL_ZONE_URL", "https://env"},
            {"BUNNY_ACCESS_KEY", "env-key"}};
    const auto first = upload(image());
    const auto second = upload(image("Yaz Elbisesi.JPG", std::string("image/jpeg")));
    // The name is 13 digits of milliseconds, the file name in lower case with a hyphen for the
    // space, 12 hex digits and the extension in lower case. The hex part keeps two uploads of one
    // name apart even within the same millisecond.
    const std::regex form(R"(https://cdn\.example\.com/products/\d{13}-yaz-elbisesi-[0-9a-f]{12}\.jpg)");
    EXPECT_TRUE(std::regex_match(first.image_url, form)) << first.image_url;
    EXPECT_NE(first.image_url, second.image_url);

    auto uploads = fake_.uploads();
    ASSERT_EQ(uploads.size(), 2u);
    // The object path is the URL's part after the pull zone, put behind the zone. The slashes
    // around the stored zone and at the end of the pull zone are dropped, so none is doubled.
    EXPECT_EQ(uploads[0].path,
              "/velmora-zone/" + first.image_url.substr(std::string("https://cdn.example.com/").size()));
    EXPECT_EQ(uploads[0].access_key, "gizli-anahtar");
    // With no type given, the .JPG extension is not used to guess one.
    EXPECT_EQ(uploads[0].content_type, "application/octet-stream");
    EXPECT_EQ(uploads[1].content_type, "image/jpeg");
    // The length is given because the third byte is zero: without it the expected string would end
    // after two bytes.
    EXPECT_EQ(uploads[0].body, std::string("\xff\xd8\x00\x7f", 4));
}

TEST_F(ImageUploadTest, RefusedAnswersAndRequests) {
    store("zone", std::nullopt, "https://cdn", "gizli-anahtar");
    fake_.answer(401, "");
    EXPECT_EQ(error_of([&] { upload(image()); }),
              "Bunny görsel yükleme başarısız: 401 Unauthorized. Ayarlar > Bunny alanında storage zone, pull "
              "zone URL "
              "ve access key değerlerini kontrol edin.");
    // The service's own text is passed on to the user, trimmed, with the access key it happens to
    // repeat replaced by asterisks.
    fake_.answer(500, "  {\"Message\":\"disk dolu, anahtar gizli-anahtar\"}\n");
    EXPECT_EQ(error_of([&] { upload(image()); }),
              "Bunny görsel yükleme başarısız: 500 Internal Server Error - {\"Message\":\"disk dolu, anahtar "
              "***\"}");
    fake_.answer(599, "");
    EXPECT_NE(error_of([&] { upload(image()); }).find("599 <unknown status code>."), std::string::npos);

    EXPECT_EQ(error_of([&] { upload(image("a.png", std::string("image/png; x=\"y\r\n"))); }),
              "Görsel içerik türü geçersiz.");
    EXPECT_EQ(error_of([&] {
                  upload(UploadProductImageRequest{"a.jpg", std::nullopt, {}});
              }),
              "Görsel dosyası boş olamaz.");
    // The image has four bytes, one over the limit. The message gives the limit in whole
    // megabytes, so three bytes show as 0.
    endpoint_.max_bytes = 3;
    EXPECT_EQ(error_of([&] { upload(image()); }), "Görsel dosyası çok büyük. En fazla 0 MB yüklenebilir.");
    // Raises the limit again, so that the next upload fails on its region and not on its size.
    endpoint_.max_bytes = 1 << 20;

    store("zone", std::string("../evil"), "https://cdn", std::nullopt);
    EXPECT_EQ(error_of([&] { upload(image()); }),
              "Bunny depolama bölgesi geçersiz. Bölge yalnızca küçük harf, rakam ve tire içerebilir (örneğin "
              "de, ny, "
              "sg).");
    EXPECT_EQ(fake_.uploads().size(), 3u);  // only the three answered requests reached the service
}

// The two sources are not mixed. The stored settings lack a key and the environment has just the
// key, so together they would be complete, yet the upload is refused. Once the environment holds
// all three values, it is used and the stored zone plays no part.
TEST_F(ImageUploadTest, WithoutCompleteStoredSettingsTheEnvironmentServesAlone) {
    store("stored-zone", std::nullopt, "https://stored", std::nullopt);
    env_ = {{"BUNNY_ACCESS_KEY", "env-key"}};
    const std::string missing =
        "Bunny ayarı eksik. Ayarlar > Bunny Görsel Depolama alanında Storage Zone, Pull Zone URL ve Access "
        "Key "
        "değerlerini kaydedin.";
    EXPECT_EQ(error_of([&] { upload(image()); }), missing);
    env_ = {{"BUNNY_STORAGE_ZONE", "env zone"},
            {"BUNNY_PULL_ZONE_URL", "https://env-cdn/"},
            {"BUNNY_ACCESS_KEY", "env-key"}};
    // The name has no extension, so .webp comes from the content type.
    const auto result = upload(image("photo", std::string("image/webp")));
    EXPECT_TRUE(result.image_url.starts_with("https://env-cdn/products/")) << result.image_url;
    EXPECT_TRUE(result.image_url.ends_with(".webp"));
    auto uploads = fake_.uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_TRUE(uploads[0].path.starts_with("/env zone/products/"))
        << uploads[0].path;  // decoded by the fake
    EXPECT_EQ(uploads[0].access_key, "env-key");

    // This is valid JSON of the wrong shape. The environment is still complete here, but
    // unreadable stored settings are reported instead of being passed over. Only the start of the
    // message is compared, as the rest is detail about the parse.
    pool_.execute(R"sql(UPDATE app_settings SET value = '[1]')sql");
    EXPECT_EQ(error_of([&] { upload(image()); }).rfind("Bunny ayar JSON gecersiz: ", 0), 0u);
}

TEST(BunnyUploadUrl, RegionPrefixesTheHostAndTheZoneIsOneSegment) {
    BunnyEndpoint endpoint;
    // Outer slashes and blanks are trimmed first, then the slash left inside the zone is escaped:
    // "/zone/a/" becomes "zone%2Fa" and cannot add a path segment.
    BunnyUploadSettings settings{"/zone/a/", std::string(" de "), "https://cdn", "k"};
    EXPECT_EQ(bunny_upload_url(endpoint, settings, "products/1-a-b.jpg"),
              "https://de.storage.bunnycdn.com/zone%2Fa/products/1-a-b.jpg");
    settings.storage_region = "  ";
    EXPECT_EQ(bunny_upload_url(endpoint, settings, "p"), "https://storage.bunnycdn.com/zone%2Fa/p");
    // The region becomes part of the host name, so a dot, slash or colon in it could point the
    // request, and the key with it, at another host or port.
    for (const char* bad : {"DE", "de.evil.com", "de/", "de:80", "ü"}) {
        settings.storage_region = bad;
        EXPECT_THROW(bunny_upload_url(endpoint, settings, "p"), Error) << bad;
    }
    settings.storage_region.reset();
    settings.storage_zone = "///";
    EXPECT_EQ(error_of([&] { bunny_upload_url(endpoint, settings, "p"); }), "Storage zone boş olamaz.");
    // Nothing of this name reaches the path: "image" takes the place of the name and "jpg" that of
    // the extension.
    EXPECT_EQ(bunny_object_path("../../etc/passwd", std::nullopt, 1700000000000, "abc"),
              "products/1700000000000-image-abc.jpg");
}

}  // namespace
}  // namespace velmora
