#pragma once
// Trendyol-sized catalogues for the Trendyol fake: numeric brand and category ids, over a
// thousand brands spread over every initial of the Turkish alphabet (so that byte order
// puts Ç, İ, Ö, Ş and Ü after the first 500) and over 500 categories in a tree. A few
// names are fixed, for tests that look them up: the brands "Şahin Örme" (id 9001),
// "Ördek Giyim" (9002), "İpek Yolu" (9003), "Çağla Moda" (9004), "Üstün Çanta" (9005);
// the categories "Kadın Giyim" (100) > "Elbise" (9101) and "Erkek Giyim" (101) >
// "Gömlek" (9102).
//
//   script_trendyol_catalogue(fake, trendyol_large_brands(), trendyol_large_categories());

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fakes/fake_marketplace.hpp"
#include "fakes/trendyol_fake.hpp"

namespace velmora::testing {

//! `count` brands (at least the five fixed ones), ids 1… plus the fixed ids.
inline nlohmann::json trendyol_large_brands(int count = 1205) {
    static const std::vector<std::string> initials = {"A", "B", "C", "Ç", "D", "E", "F", "G", "H",
                                                      "I", "İ", "K", "L", "M", "N", "O", "Ö", "P",
                                                      "R", "S", "Ş", "T", "U", "Ü", "V", "Y", "Z"};
    static const std::vector<std::string> stems = {"ark", "elik", "ınar", "oğan", "ücel", "ıldız", "aşar"};
    nlohmann::json brands = nlohmann::json::array();
    brands.push_back({{"id", 9001}, {"name", "Şahin Örme"}});
    brands.push_back({{"id", 9002}, {"name", "Ördek Giyim"}});
    brands.push_back({{"id", 9003}, {"name", "İpek Yolu"}});
    brands.push_back({{"id", 9004}, {"name", "Çağla Moda"}});
    brands.push_back({{"id", 9005}, {"name", "Üstün Çanta"}});
    for (int i = 0; static_cast<int>(brands.size()) < count; ++i) {
        const std::string name = initials[i % initials.size()] + stems[(i / initials.size()) % stems.size()] +
                                 " Tekstil " + std::to_string(i + 1);
        brands.push_back({{"id", i + 1}, {"name", name}});
    }
    return brands;
}

//! Ten top categories, each with `leaves_per_root` leaves, plus the two fixed leaves.
inline nlohmann::json trendyol_large_categories(int leaves_per_root = 55) {
    static const std::vector<std::string> roots = {"Kadın Giyim", "Erkek Giyim", "Çocuk",    "Ev & Yaşam",
                                                   "Ayakkabı",    "Çanta",       "İç Giyim", "Öğrenci",
                                                   "Şarküteri",   "Ürün Bakım"};
    nlohmann::json tree = nlohmann::json::array();
    int leaf_id = 10000;
    for (std::size_t r = 0; r < roots.size(); ++r) {
        nlohmann::json leaves = nlohmann::json::array();
        if (r == 0)
            leaves.push_back({{"id", 9101}, {"name", "Elbise"}, {"subCategories", nlohmann::json::array()}});
        if (r == 1)
            leaves.push_back({{"id", 9102}, {"name", "Gömlek"}, {"subCategories", nlohmann::json::array()}});
        for (int l = 0; l < leaves_per_root; ++l) {
            leaves.push_back({{"id", leaf_id},
                              {"name", roots[r] + " Ürünü " + std::to_string(leaf_id)},
                              {"subCategories", nlohmann::json::array()}});
            ++leaf_id;
        }
        tree.push_back({{"id", 100 + static_cast<int>(r)}, {"name", roots[r]}, {"subCategories", leaves}});
    }
    return tree;
}

//! GET /integration/product/product-categories answers `categories`; GET
//! /integration/product/brands?page&size answers `brands` in pages of `size`.
inline void script_trendyol_catalogue(FakeMarketplace& fake, nlohmann::json brands,
                                      nlohmann::json categories) {
    fake.on("GET", "/integration/product/product-categories",
            FakeAnswer(nlohmann::json{{"categories", std::move(categories)}}.dump()));
    fake.on(
        "GET", "/integration/product/brands", [brands = std::move(brands)](const RecordedRequest& request) {
            const int page = query_int(request, "page", 0);
            const int size = std::max(1, query_int(request, "size", 1000));
            nlohmann::json slice = nlohmann::json::array();
            for (int i = page * size; i < std::min(static_cast<int>(brands.size()), (page + 1) * size); ++i)
                slice.push_back(brands[static_cast<std::size_t>(i)]);
            return FakeAnswer(nlohmann::json{{"brands", slice}}.dump());
        });
}

}  // namespace velmora::testing
