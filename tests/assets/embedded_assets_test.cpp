// Lookup, fallback order, decoding and MIME types of the embedded interface files.

#include "assets/embedded_assets.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace velmora::assets {
namespace {

// Encodes text as a single Brotli stream. The encoder reads size as the room in out and writes
// back the encoded length, so one variable serves as both limit and result. A failure is recorded
// but does not stop the calling test.
std::string brotli(const std::string& text) {
    std::size_t size = BrotliEncoderMaxCompressedSize(text.size()) + 16;
    std::string out(size, '\0');
    EXPECT_TRUE(BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                                      text.size(), reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                                      reinterpret_cast<std::uint8_t*>(out.data())));
    // Cut to the written length, since the unused zero bytes would otherwise count as part of the
    // stored entry.
    out.resize(size);
    return out;
}

// A small table of real Brotli entries, kept alive for the test's duration.
class AssetTable {
public:
    // Bodies are compressed here, once per entry; the MIME type is only worked out in table().
    void add(std::string path, const std::string& body) {
        paths_.push_back(std::move(path));
        bodies_.push_back(brotli(body));
    }
    // Stores the bytes as they are, which is how a test gets an entry that does not decode.
    void add_raw(std::string path, std::string stored) {
        paths_.push_back(std::move(path));
        bodies_.push_back(std::move(stored));
    }
    // Builds the entries over the strings held here. Their data pointers lead into bodies_, so
    // call this after the last add and keep the object alive while the span is in use: a further
    // add may move the strings, and short ones carry their bytes along with them.
    std::span<const EmbeddedAsset> table() {
        // Starting from empty lets a test call table() repeatedly without listing an entry twice.
        entries_.clear();
        for (std::size_t i = 0; i < paths_.size(); ++i) {
            entries_.push_back({paths_[i], mime_type_for_path(paths_[i]),
                                reinterpret_cast<const unsigned char*>(bodies_[i].data()),
                                bodies_[i].size()});
        }
        return entries_;
    }

private:
    std::vector<std::string> paths_;
    std::vector<std::string> bodies_;
    std::vector<EmbeddedAsset> entries_;
};

TEST(AssetKey, NormalisesTheRequestPath) {
    // Query and fragment are dropped, a missing leading slash is added and a trailing one removed.
    // Escapes are decoded after the slashes are handled: "//" becomes the start page, but
    // "/%2Fetc" keeps both slashes as "//etc". Malformed escapes such as "%zz" or a cut-off "%4"
    // stay in the key unchanged.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "/index.html"},
        {"/", "/index.html"},
        {"//", "/index.html"},
        {"/?token=abc", "/index.html"},
        {"/assets/index-1.js", "/assets/index-1.js"},
        {"/assets/index-1.js?v=2#top", "/assets/index-1.js"},
        {"/settings/", "/settings"},
        {"favicon.svg", "/favicon.svg"},
        {"/a%20b.css", "/a b.css"},
        {"/%C3%BCr%C3%BCn", "/\xC3\xBCr\xC3\xBCn"},
        {"/%2Fetc", "//etc"},
        {"/bad%zzescape%4", "/bad%zzescape%4"},
    };
    for (const auto& [request, key] : cases) EXPECT_EQ(asset_key_for_request(request), key) << request;
}

TEST(FindAsset, FollowsTheFallbackOrder) {
    AssetTable assets;
    assets.add("/index.html", "start");
    assets.add("/about.html", "about");
    assets.add("/docs/index.html", "docs");
    assets.add("/docs.html", "docs page");
    assets.add("/favicon.svg", "<svg/>");
    assets.add("/a b.css", "spaced");
    const auto table = assets.table();

    // The exact key is tried first, then the key with ".html", then with "/index.html", and last
    // the start page. "/docs/index" therefore hits by its ".html" form, while "/no/such/file.js"
    // gets the start page despite its script extension.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/", "/index.html"},
        {"", "/index.html"},
        {"/favicon.svg", "/favicon.svg"},
        {"/about", "/about.html"},
        {"/about/", "/about.html"},
        {"/docs", "/docs.html"},  // ".html" is tried before "/index.html"
        {"/docs/index", "/docs/index.html"},
        {"/a%20b.css", "/a b.css"},
        {"/no/such/file.js", "/index.html"},
        {"/products", "/index.html"},
    };
    for (const auto& [request, path] : cases) {
        const EmbeddedAsset* asset = find_asset(table, request);
        // Must be an ASSERT, because the next line dereferences the pointer.
        ASSERT_NE(asset, nullptr) << request;
        EXPECT_EQ(asset->path, path) << request;
    }
}

// The last fallback is itself a lookup of "/index.html", so a table without that entry, or an
// empty one, answers NotFound even for "/".
TEST(FindAsset, WithoutAStartPageAnUnknownPathIsNotFound) {
    AssetTable assets;
    assets.add("/app.js", "x");
    ServedAsset served;
    EXPECT_EQ(serve_asset(assets.table(), "/missing", served), ServeStatus::NotFound);
    EXPECT_EQ(serve_asset(assets.table(), "/", served), ServeStatus::NotFound);
    EXPECT_EQ(serve_asset({}, "/", served), ServeStatus::NotFound);
}

TEST(ServeAsset, DecodesTheHitAndMarksTheStartPage) {
    AssetTable assets;
    // One repeated letter packs into very few bytes, so the decoded body is far larger than the
    // stored one and the decoder cannot size its output from the entry.
    const std::string large(200000, 'v');
    assets.add("/index.html", "<!doctype html>");
    assets.add("/assets/index-x.js", large);
    const auto table = assets.table();

    ServedAsset served;
    ASSERT_EQ(serve_asset(table, "/assets/index-x.js", served), ServeStatus::Found);
    EXPECT_EQ(served.body, large);
    EXPECT_EQ(served.mime_type, "text/javascript; charset=utf-8");
    EXPECT_FALSE(served.start_page);

    // The same served object is used again, so body, type and flag must all be replaced. The flag
    // follows the entry that was served, not the requested path.
    ASSERT_EQ(serve_asset(table, "/anything", served), ServeStatus::Found);
    EXPECT_EQ(served.body, "<!doctype html>");
    EXPECT_EQ(served.mime_type, "text/html; charset=utf-8");
    EXPECT_TRUE(served.start_page);
}

TEST(ServeAsset, AnUndecodableEntryFailsAloneAndOthersStillServe) {
    AssetTable assets;
    assets.add("/index.html", "start");
    // Half of a valid stream begins correctly and then ends early, whereas the other bad entry is
    // wrong from its first bytes; both must give Undecodable.
    const std::string good = brotli("truncated body that is long enough to be cut");
    assets.add_raw("/cut.js", good.substr(0, good.size() / 2));
    assets.add_raw("/garbage.css", "\xff\xff\xff\xff not brotli");
    const auto table = assets.table();

    ServedAsset served;
    EXPECT_EQ(serve_asset(table, "/cut.js", served), ServeStatus::Undecodable);
    EXPECT_EQ(serve_asset(table, "/garbage.css", served), ServeStatus::Undecodable);
    ASSERT_EQ(serve_asset(table, "/", served), ServeStatus::Found);
    EXPECT_EQ(served.body, "start");
}

TEST(MimeType, ByExtension) {
    // Only a dot in the last path segment counts, so "/dir.v2/file" has no extension. Letter case
    // is ignored, the last extension decides ("gz" for "/archive.tar.gz"), and an unknown one
    // gives the octet-stream type.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/index.html", "text/html; charset=utf-8"},
        {"/assets/index-DmGd1VQW.js", "text/javascript; charset=utf-8"},
        {"/assets/index-Bc33coB5.css", "text/css; charset=utf-8"},
        {"/velmora-icon.png", "image/png"},
        {"/favicon.svg", "image/svg+xml"},
        {"/ICON.PNG", "image/png"},
        {"/data.json", "application/json"},
        {"/noextension", "application/octet-stream"},
        {"/dir.v2/file", "application/octet-stream"},
        {"/archive.tar.gz", "application/octet-stream"},
    };
    for (const auto& [path, type] : cases) EXPECT_EQ(mime_type_for_path(path), type) << path;
}

TEST(ContentSecurityPolicy, KeepsScriptsLocalAndAllowsTheBridge) {
    const std::string csp(content_security_policy());
    // The closing semicolon is part of the searched text, so a further source appended to the
    // directive fails the test.
    EXPECT_NE(csp.find("script-src 'self' velmora:;"), std::string::npos);
    EXPECT_NE(csp.find("connect-src 'self' velmora:;"), std::string::npos);
    EXPECT_NE(csp.find("img-src 'self' velmora: http: https: data:;"), std::string::npos);
    EXPECT_NE(csp.find("object-src 'none'"), std::string::npos);
    // Rules out 'unsafe-inline' and 'unsafe-eval' in every directive at once.
    EXPECT_EQ(csp.find("unsafe"), std::string::npos);
}

// The table built from the interface: every entry decodes, and the start page names
// only files that are in the table.
TEST(EmbeddedTable, IsConsistentWhenTheInterfaceWasBuilt) {
    const auto table = embedded_asset_table();
    // Stops here on an empty table, over which the loop below would pass without checking
    // anything.
    ASSERT_FALSE(table.empty()) << "no interface build output was embedded";
    for (const auto& asset : table) {
        EXPECT_EQ(asset.path.front(), '/');
        EXPECT_EQ(asset.mime_type, mime_type_for_path(asset.path));
        EXPECT_TRUE(decode_asset(asset).has_value()) << asset.path;
    }
    ServedAsset start;
    ASSERT_EQ(serve_asset("/", start), ServeStatus::Found);
    EXPECT_TRUE(start.start_page);
    EXPECT_NE(start.body.find("<div id=\"root\"></div>"), std::string::npos);
    // Captures src and href values that begin with a slash, up to the closing quote; relative
    // references are not matched.
    const std::regex reference(R"re((?:src|href)="(/[^"]+)")re");
    int references = 0;
    for (auto it = std::sregex_iterator(start.body.begin(), start.body.end(), reference);
         it != std::sregex_iterator(); ++it, ++references) {
        const std::string path = (*it)[1];
        const EmbeddedAsset* asset = find_asset(path);
        ASSERT_NE(asset, nullptr) << path;
        // An unknown path falls back to the start page and so still gives a non-null asset.
        // Comparing the paths is what reveals a file missing from the table.
        EXPECT_EQ(asset->path, path) << "the start page names a file that is not embedded";
    }
    EXPECT_GE(references, 3);  // script bundle, stylesheet, page icon
    EXPECT_NE(find_asset("/velmora-icon.png"), nullptr);
}

}  // namespace
}  // namespace velmora::assets
