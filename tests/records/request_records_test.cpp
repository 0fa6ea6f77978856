// One generic check over every request record: its name, field count and first required
// field as the record tables give them, the array form's length texts, the object and
// array forms reading alike, and a value of the wrong kind for the whole record.

#include <gtest/gtest.h>

#include <tuple>

#include "records/json_reader.hpp"
#include "records/json_writer.hpp"
#include "records/requests/catalog_requests.hpp"
#include "records/requests/marketplace_requests.hpp"
#include "records/requests/product_pool_requests.hpp"
#include "records/requests/product_requests.hpp"
#include "records/requests/xml_catalog_requests.hpp"
#include "records/requests/xml_source_requests.hpp"
#if __has_include("records/profile_records.hpp")
#include "records/profile_records.hpp"
// Set only when the profile header exists, so that the four profile records join the tuple in
// EveryRecordReadsByItsTable only in a build that can see their types.
#define VELMORA_HAS_PROFILE_RECORDS 1
#endif

namespace velmora {
namespace {

// What the record tables say of one record.
template <typename T>
struct Expect {
    const char* name;
    std::size_t fields;
    const char* first_required;     // "" when no field is required
    bool last_has_default = false;  // an array one short is then complete
};

using detail::IsOptional;
using detail::IsVector;

// A valid JSON value of each member kind.
template <typename M>
std::string sample() {
    // The wrapper of a defaulted member is peeled off first, and the call repeats for the type it
    // holds. Left to the later branches, the wrapper would be tested as if it were the member's
    // own type.
    if constexpr (is_defaulted_v<M>) {
        return sample<decltype(M::value)>();
    } else if constexpr (IsOptional<M>::value) {
        // null will do for an optional of whatever inner type, so the inner type needs no sample.
        return "null";
    } else if constexpr (std::is_same_v<M, bool>) {
        // bool has to be tested before is_integral_v, which is true for bool as well; the other
        // way round a bool member would get 7.
        return "true";
    } else if constexpr (std::is_same_v<M, double>) {
        return "1.5";
    } else if constexpr (std::is_integral_v<M>) {
        return "7";
    } else if constexpr (std::is_same_v<M, std::string>) {
        return "\"ç\"";
    } else if constexpr (IsVector<M>::value) {
        // One element rather than an empty list, so that a list of records also reads its element
        // record.
        return "[" + sample<typename M::value_type>() + "]";
    } else {
        // Whatever is left is taken to be a nested record and written in its array form, member by
        // member through the same function. A record holding an int64 and a string gives [7,"ç"].
        std::string out = "[";
        boost::mp11::mp_for_each<record_members<M>>([&](auto member) {
            if (out.size() > 1) out += ",";
            // The member's type comes from its pointer inside decltype, where nothing is
            // evaluated, so no M is built. The access yields a reference, which remove_cvref_t
            // strips so that the type tests above can match.
            out += sample<std::remove_cvref_t<decltype(std::declval<M&>().*member.pointer)>>();
        });
        return out + "]";
    }
}

// The sample values of the record's fields, in declared order.
template <typename T>
std::vector<std::string> samples() {
    std::vector<std::string> values;
    boost::mp11::mp_for_each<record_members<T>>([&](auto member) {
        values.push_back(sample<std::remove_cvref_t<decltype(std::declval<T&>().*member.pointer)>>());
    });
    return values;
}

// count may differ from the number of values, which is how the wrong-length arrays are made: a
// smaller count cuts values off the end, a larger one adds null. With values 7 and true, a count
// of 1 gives [7] and a count of 3 gives [7,true,null].
std::string join_array(const std::vector<std::string>& values, std::size_t count) {
    std::string out = "[";
    for (std::size_t i = 0; i < count; ++i) out += (i ? "," : "") + (i < values.size() ? values[i] : "null");
    return out + "]";
}

// Turns the outcome of a read into text, ok or the message of the JsonReadError, so that
// check_record can compare success and failure alike. Another exception type is not caught here
// and fails the test.
template <typename T>
std::string reason(std::string_view json) {
    try {
        read_record<T>(json);
        return "ok";
    } catch (const JsonReadError& e) {
        return e.what();
    }
}

// Runs all the checks for one record, with T deduced from the Expect entry. The trace carries the
// record's name because the same lines run for each entry, and a failure would otherwise not show
// whose it is.
template <typename T>
void check_record(const Expect<T>& expect) {
    SCOPED_TRACE(expect.name);
    const std::string n = std::to_string(expect.fields);
    EXPECT_EQ(record_name<T>(), expect.name);
    // ASSERT rather than EXPECT, since the array checks below count with expect.fields and would
    // only report follow-on errors. It returns from this call alone; the fold in the test goes on
    // with the next record.
    ASSERT_EQ(record_field_count<T>, expect.fields);
    EXPECT_EQ(array_expected<T>(), std::string("struct ") + expect.name + " with " + n +
                                       (expect.fields == 1 ? " element" : " elements"));

    // The first character of first_required is the terminating zero for an empty string, so the
    // dereference tells whether a field is required at all. ProductListRequest has none and must
    // read from an empty object.
    EXPECT_EQ(reason<T>("{}"), *expect.first_required
                                   ? std::string("missing field `") + expect.first_required + "`"
                                   : std::string("ok"));

    std::vector<std::string> values = samples<T>();
    EXPECT_EQ(reason<T>(join_array(values, expect.fields)), "ok");
    // An array needs a value in each place even for optional fields, unless the last one has a
    // default. DeleteProductsRequest passes with one value of two, while DeleteLocalBrandRequest
    // gets [] and must report invalid length 0, expected struct DeleteLocalBrandRequest with 1
    // element.
    EXPECT_EQ(reason<T>(join_array(values, expect.fields - 1)),
              expect.last_has_default ? std::string("ok")
                                      : "invalid length " + std::to_string(expect.fields - 1) +
                                            ", expected " + array_expected<T>());
    EXPECT_EQ(reason<T>(join_array(values, expect.fields + 1)),
              "invalid length " + std::to_string(expect.fields + 1) + ", expected fewer elements in array");
    EXPECT_EQ(reason<T>(R"("x")"),
              std::string(R"(invalid type: string "x", expected struct )") + expect.name);
    EXPECT_EQ(reason<T>("5"), std::string("invalid type: integer `5`, expected struct ") + expect.name);

    // The object with the same values reads as the same record.
    std::string object = "{";
    std::size_t i = 0;
    boost::mp11::mp_for_each<record_members<T>>([&](auto member) {
        // values was filled by the same walk over record_members, so i points at the value of this
        // member. The counter is kept by hand because mp_for_each passes no index.
        object += std::string(i ? "," : "") + "\"" + member.name + "\":" + values[i];
        ++i;
    });
    object += "}";
    EXPECT_EQ(write_json(read_record<T>(object)),
              write_json(read_record<T>(join_array(values, expect.fields))));
}

TEST(RequestRecordsTest, EveryRecordReadsByItsTable) {
    // A tuple, because each Expect<T> is a type of its own and no array could hold them. The
    // fourth value is given only where the last field has a default.
    const auto records = std::tuple{
#ifdef VELMORA_HAS_PROFILE_RECORDS
        Expect<CreateProfileRequest>{"CreateProfileRequest", 3, "name"},
        Expect<ActivateProfileRequest>{"ActivateProfileRequest", 1, "profile_id"},
        Expect<DeleteProfileRequest>{"DeleteProfileRequest", 1, "profile_id"},
        Expect<UpdateProfileThemeRequest>{"UpdateProfileThemeRequest", 2, "profile_id"},
#endif
        Expect<SaveLocalBrandRequest>{"SaveLocalBrandRequest", 1, "name"},
        Expect<UpdateLocalBrandRequest>{"UpdateLocalBrandRequest", 2, "id"},
        Expect<DeleteLocalBrandRequest>{"DeleteLocalBrandRequest", 1, "id"},
        Expect<SaveLocalCategoryRequest>{"SaveLocalCategoryRequest", 2, "name"},
        Expect<UpdateLocalCategoryRequest>{"UpdateLocalCategoryRequest", 3, "id"},
        Expect<DeleteLocalCategoryRequest>{"DeleteLocalCategoryRequest", 1, "id"},
        Expect<SaveLocalOptionRequest>{"SaveLocalOptionRequest", 1, "name"},
        Expect<SaveLocalOptionValueRequest>{"SaveLocalOptionValueRequest", 2, "option_id"},
        Expect<SaveBrandMappingRequest>{"SaveBrandMappingRequest", 3, "marketplace_id"},
        Expect<SaveCategoryMappingRequest>{"SaveCategoryMappingRequest", 3, "marketplace_id"},
        Expect<SaveAttributeMappingRequest>{"SaveAttributeMappingRequest", 4, "marketplace_id"},
        Expect<SaveAttributeValueMappingRequest>{"SaveAttributeValueMappingRequest", 6, "marketplace_id"},
        Expect<CreateManualProductRequest>{"CreateManualProductRequest", 31, "name"},
        Expect<CreateManualProductVariantRequest>{"CreateManualProductVariantRequest", 15, "sale_price"},
        Expect<UpdateProductRequest>{"UpdateProductRequest", 18, "id"},
        Expect<CreateProductVariantRequest>{"CreateProductVariantRequest", 19, "product_id"},
        Expect<UpdateProductVariantRequest>{"UpdateProductVariantRequest", 20, "id"},
        Expect<ProductListRequest>{"ProductListRequest", 6, ""},
        Expect<UploadProductImageRequest>{"UploadProductImageRequest", 3, "file_name"},
        Expect<DeleteProductsRequest>{"DeleteProductsRequest", 2, "ids", true},
        Expect<DeleteProductsByXmlSourceRequest>{"DeleteProductsByXmlSourceRequest", 1, "xml_source_id"},
        Expect<ProductImageRequest>{"ProductImageRequest", 2, "product_id"},
        Expect<SaveBunnySettingsRequest>{"SaveBunnySettingsRequest", 4, "storage_zone"},
        Expect<CreateSupplierRequest>{"CreateSupplierRequest", 3, "name"},
        Expect<ProductCsvExportRequest>{"ProductCsvExportRequest", 3, ""},
        Expect<CreateXmlSourceRequest>{"CreateXmlSourceRequest", 8, "supplier_id"},
        Expect<DeleteXmlSourceRequest>{"DeleteXmlSourceRequest", 2, "id", true},
        Expect<AnalyzeXmlUrlRequest>{"AnalyzeXmlUrlRequest", 1, "source_url"},
        Expect<UpdateXmlSourceProductNodePathRequest>{"UpdateXmlSourceProductNodePathRequest", 2,
                                                      "xml_source_id"},
        Expect<SaveFieldMappingsRequest>{"SaveFieldMappingsRequest", 2, "xml_source_id"},
        Expect<SaveFieldMappingItem>{"SaveFieldMappingItem", 5, "source_field_path"},
        Expect<SimulateXmlSourceRequest>{"SimulateXmlSourceRequest", 2, "xml_source_id"},
        Expect<SimulateXmlTemplateRequest>{"SimulateXmlTemplateRequest", 6, "source_url"},
        Expect<AnalyzeXmlCatalogMatchesRequest>{"AnalyzeXmlCatalogMatchesRequest", 1, "xml_source_id"},
        Expect<XmlSourceHealthReportRequest>{"XmlSourceHealthReportRequest", 1, "xml_source_id"},
        Expect<SaveXmlCatalogMappingsRequest>{"SaveXmlCatalogMappingsRequest", 4, "xml_source_id"},
        Expect<SaveXmlCatalogMappingItem>{"SaveXmlCatalogMappingItem", 6, "source_value"},
        Expect<SaveXmlOptionMappingItem>{"SaveXmlOptionMappingItem", 6, "source_name"},
        Expect<SaveXmlOptionValueMappingItem>{"SaveXmlOptionValueMappingItem", 3, "source_value"},
        Expect<UpdateXmlSourceMissingPolicyRequest>{"UpdateXmlSourceMissingPolicyRequest", 11,
                                                    "xml_source_id"},
        Expect<ListXmlPriceStockChangesRequest>{"ListXmlPriceStockChangesRequest", 4, ""},
        Expect<EnqueueXmlPriceStockChangesRequest>{"EnqueueXmlPriceStockChangesRequest", 2, "change_ids",
                                                   true},
        Expect<SaveMarketplaceAccountRequest>{"SaveMarketplaceAccountRequest", 7, "marketplace_id"},
        Expect<TestMarketplaceAccountRequest>{"TestMarketplaceAccountRequest", 1, "account_id"},
        Expect<PublishedProductCountsRequest>{"PublishedProductCountsRequest", 1, "account_id"},
        Expect<ImportPublishedProductsRequest>{"ImportPublishedProductsRequest", 3, "account_id"},
        Expect<SavePublishedProductManualMatchRequest>{"SavePublishedProductManualMatchRequest", 8,
                                                       "account_id"},
        Expect<ListMarketplaceVariantLinksRequest>{"ListMarketplaceVariantLinksRequest", 1, "account_id"},
        Expect<DeleteMarketplaceVariantLinkRequest>{"DeleteMarketplaceVariantLinkRequest", 1, "id"},
        Expect<ListMarketplacePublishSyncsRequest>{"ListMarketplacePublishSyncsRequest", 3, "marketplace_id"},
        Expect<UpdateProductMarketplaceManagementRequest>{"UpdateProductMarketplaceManagementRequest", 3,
                                                          "sync_id"},
        Expect<CheckProductReadinessRequest>{"CheckProductReadinessRequest", 2, "product_id"},
        Expect<ListProductReadinessRequest>{"ListProductReadinessRequest", 6, "marketplace_id"},
        Expect<EnqueuePublishProductsBatchRequest>{"EnqueuePublishProductsBatchRequest", 2, "product_ids"},
        Expect<MarketplaceOrderImportRequest>{"MarketplaceOrderImportRequest", 3, ""},
        Expect<SaveInvoiceProviderAccountRequest>{"SaveInvoiceProviderAccountRequest", 6, "provider_code"},
    };
    std::size_t count = 0;
    std::size_t fields = 0;
    // The comma fold takes the entries from left to right: it runs the checks, then adds one to
    // count and the entry's field number to fields. A new entry therefore changes both totals.
    std::apply(
        [&](const auto&... expect) { ((check_record(expect), ++count, fields += expect.fields), ...); },
        records);
#ifdef VELMORA_HAS_PROFILE_RECORDS
    EXPECT_EQ(count, 60u);
    EXPECT_EQ(fields, 276u);
#else
    EXPECT_EQ(count, 56u);
    EXPECT_EQ(fields, 267u);
#endif
}

}  // namespace
}  // namespace velmora
