#pragma once
// The category attributes of the Trendyol product service for the Trendyol fake, as its
// public documents give them:
//   GET /integration/product/categories/{categoryId}/attributes
//       → {"id","name","displayName","categoryAttributes":[{"allowCustom","attribute":{"id","name"},
//          "categoryId","required","varianter","slicer","allowMultipleAttributeValues",
//          "attributeValues":[{"id","name"}] (left out for an attribute whose values have
//          their own path)}]}
//   GET /integration/product/categories/{categoryId}/attributes/{attributeId}/values?page&size
//       → {"totalElements","totalPages","page","size","content":[{"attributeValueId","attributeValue"}]}
// and the check the V2 product create makes of an item's attributes against them.
//
//   auto categories = trendyol_dress_and_shirt();
//   script_trendyol_category_attributes(fake, categories);

#include <algorithm>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fakes/fake_marketplace.hpp"

namespace velmora::testing {

//! One attribute that a category of the fake catalogue offers, with its allowed values.
struct FakeCategoryAttribute {
    int id = 0;
    std::string name;
    bool required = false;
    bool varianter = false;
    bool slicer = false;
    bool allow_custom = false;
    bool multiple = false;
    std::vector<std::pair<int, std::string>> values;
    //! The values are not in the attribute list's answer, only on the values path.
    bool values_on_own_path = false;
};

struct TrendyolCategories {
    std::map<int, std::pair<std::string, std::vector<FakeCategoryAttribute>>> by_category;
    //! The most values one page of the values path answers, whatever size was asked.
    int value_page_size = 1000;

    const FakeCategoryAttribute* attribute(int category, int id) const {
        const auto found = by_category.find(category);
        if (found == by_category.end()) return nullptr;
        for (const FakeCategoryAttribute& offered : found->second.second)
            if (offered.id == id) return &offered;
        return nullptr;
    }

    //! Why the create refuses the item's category and attributes; none when it takes them.
    std::optional<std::string> item_fault(const nlohmann::json& item) const {
        if (!item.is_object() || !item.contains("categoryId") || !item["categoryId"].is_number_integer())
            return "categoryId sayı olmalı.";
        const int category = item["categoryId"].get<int>();
        const auto found = by_category.find(category);
        if (found == by_category.end()) return "Kategori bulunamadı: " + std::to_string(category);
        std::vector<int> sent;
        if (!item.contains("attributes") || !item["attributes"].is_array()) return "attributes eksik.";
        for (const nlohmann::json& attribute : item["attributes"]) {
            if (!attribute.contains("attributeId") || !attribute["attributeId"].is_number_integer())
                return "attributeId sayı olmalı.";
            const int id = attribute["attributeId"].get<int>();
            const FakeCategoryAttribute* offered = this->attribute(category, id);
            if (!offered) return "Kategoride olmayan özellik: " + std::to_string(id);
            sent.push_back(id);
            const bool has_ids = attribute.contains("attributeValueIds");
            const bool has_text = attribute.contains("attributeValue");
            if (has_ids == has_text)
                return "Özellik " + offered->name + ": attributeValueIds ya da attributeValue.";
            if (has_text) {
                if (!offered->allow_custom) return "Özellik " + offered->name + " serbest değer almaz.";
                if (!attribute["attributeValue"].is_string()) return "attributeValue metin olmalı.";
                continue;
            }
            const nlohmann::json& ids = attribute["attributeValueIds"];
            if (!ids.is_array() || ids.empty()) return "Özellik " + offered->name + ": değer yok.";
            if (ids.size() > 1 && !offered->multiple) return "Özellik " + offered->name + " tek değer alır.";
            for (const nlohmann::json& value : ids) {
                const bool known = value.is_number_integer() &&
                                   std::any_of(offered->values.begin(), offered->values.end(),
                                               [&](const auto& v) { return v.first == value.get<int>(); });
                if (!known) return "Özellik " + offered->name + " için geçersiz değer: " + value.dump();
            }
        }
        for (const FakeCategoryAttribute& offered : found->second.second) {
            if (offered.required && std::find(sent.begin(), sent.end(), offered.id) == sent.end())
                return "Zorunlu özellik eksik: " + offered.name;
        }
        return std::nullopt;
    }
};

//! Two leaf categories of the large catalogue with different required attributes:
//! "Elbise" (9101): Beden 338 (required, varianter, values S M L XL XXL only on its own
//! path, 6980…6984), Renk 47 (required, slicer, custom values, no list), Yaş Grubu 346
//! (required: Bebek 4290, Yetişkin 4293), Materyal 14 (optional, several values: Pamuk 82,
//! Polyester 109); "Gömlek" (9102): Cinsiyet 343 (required: Erkek 4294, Kadın 4295),
//! Materyal 14 (optional: Pamuk 82, Keten 85), Renk 47 (optional, custom values).
inline std::shared_ptr<TrendyolCategories> trendyol_dress_and_shirt() {
    auto categories = std::make_shared<TrendyolCategories>();
    categories->by_category[9101] = {
        "Elbise",
        {{.id = 338,
          .name = "Beden",
          .required = true,
          .varianter = true,
          .values = {{6980, "S"}, {6981, "M"}, {6982, "L"}, {6983, "XL"}, {6984, "XXL"}},
          .values_on_own_path = true},
         {.id = 47,
          .name = "Renk",
          .required = true,
          .slicer = true,
          .allow_custom = true,
          .values_on_own_path = true},
         {.id = 346, .name = "Yaş Grubu", .required = true, .values = {{4290, "Bebek"}, {4293, "Yetişkin"}}},
         {.id = 14, .name = "Materyal", .multiple = true, .values = {{82, "Pamuk"}, {109, "Polyester"}}}}};
    categories->by_category[9102] = {
        "Gömlek",
        {{.id = 343, .name = "Cinsiyet", .required = true, .values = {{4294, "Erkek"}, {4295, "Kadın"}}},
         {.id = 14, .name = "Materyal", .values = {{82, "Pamuk"}, {85, "Keten"}}},
         {.id = 47, .name = "Renk", .allow_custom = true, .values_on_own_path = true}}};
    return categories;
}

//! The attribute list of a category is built at each request from `categories`, so a test
//! may change what Trendyol lists between reads (the values routes are those scripted).
inline nlohmann::json trendyol_attribute_list(const TrendyolCategories& categories, int category) {
    const auto& entry = categories.by_category.at(category);
    nlohmann::json list = nlohmann::json::array();
    for (const FakeCategoryAttribute& offered : entry.second) {
        nlohmann::json attribute{{"allowCustom", offered.allow_custom},
                                 {"attribute", {{"id", offered.id}, {"name", offered.name}}},
                                 {"categoryId", category},
                                 {"required", offered.required},
                                 {"varianter", offered.varianter},
                                 {"slicer", offered.slicer},
                                 {"allowMultipleAttributeValues", offered.multiple}};
        if (!offered.values_on_own_path) {
            nlohmann::json values = nlohmann::json::array();
            for (const auto& [id, name] : offered.values) values.push_back({{"id", id}, {"name", name}});
            attribute["attributeValues"] = values;
        }
        list.push_back(attribute);
    }
    return {
        {"id", category}, {"name", entry.first}, {"displayName", entry.first}, {"categoryAttributes", list}};
}

inline void script_trendyol_category_attributes(FakeMarketplace& fake,
                                                std::shared_ptr<const TrendyolCategories> categories) {
    for (const auto& [category, entry] : categories->by_category) {
        const std::string base =
            "/integration/product/categories/" + std::to_string(category) + "/attributes";
        fake.on("GET", base, [categories, category = category](const RecordedRequest&) {
            return FakeAnswer(trendyol_attribute_list(*categories, category).dump());
        });
        for (const FakeCategoryAttribute& offered : entry.second) {
            fake.on("GET", base + "/" + std::to_string(offered.id) + "/values",
                    [categories, offered](const RecordedRequest& request) {
                        const int page = std::max(0, std::atoi(request.param("page").c_str()));
                        const int asked =
                            request.param("size").empty() ? 10 : std::atoi(request.param("size").c_str());
                        const int size = std::clamp(asked, 1, std::min(1000, categories->value_page_size));
                        const int total = static_cast<int>(offered.values.size());
                        nlohmann::json content = nlohmann::json::array();
                        for (int i = page * size; i < std::min(total, (page + 1) * size); ++i) {
                            const auto& [id, name] = offered.values[static_cast<std::size_t>(i)];
                            content.push_back({{"attributeValueId", id}, {"attributeValue", name}});
                        }
                        return FakeAnswer(nlohmann::json{
                            {"totalElements", total},
                            {"totalPages", (total + size - 1) / size},
                            {"page", page},
                            {"size", size},
                            {"content",
                             content}}.dump());
                    });
        }
    }
}

}  // namespace velmora::testing
