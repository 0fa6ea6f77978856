// Reading rules of records from JSON: kinds, presence, key order, array form, and the
// exact reason texts (with positions when read straight from a stored text).

#include "records/json_reader.hpp"

#include <gtest/gtest.h>

#include "records/profile_records.hpp"
#include "records/requests/catalog_requests.hpp"
#include "records/requests/marketplace_requests.hpp"
#include "records/requests/product_pool_requests.hpp"
#include "records/requests/product_requests.hpp"
#include "records/requests/xml_catalog_requests.hpp"
#include "records/requests/xml_source_requests.hpp"

namespace velmora {
namespace {

// The reason of a failed reading, or "ok".
template <typename T>
std::string reason(std::string_view json) {
    // The record itself is dropped, so "ok" tells that the reading passed and nothing about the
    // values. Exceptions of other types pass through and fail the calling test.
    try {
        read_record<T>(json);
        return "ok";
    } catch (const JsonReadError& e) {
        return e.what();
    }
}

// The same for the reader that works straight on the text, whose reasons end in a line and column.
template <typename T>
std::string text_reason(std::string_view json) {
    try {
        read_record_from_text<T>(json);
        return "ok";
    } catch (const JsonReadError& e) {
        return e.what();
    }
}

// One row of a table: the input and the exact text that reason() or text_reason() must give for
// it.
struct Case {
    std::string json;
    std::string expected;
};

// Two refusals must stay apart: "invalid type" for a value of another kind, and "invalid value"
// for an integer that the field cannot hold.
TEST(JsonReaderTest, IntegerKindAcceptsOnlyWholeNumbersInRange) {
    // 9223372036854775808 is 2^63, one above the i64 maximum, but it still fits an unsigned 64-bit
    // integer and so is reported as an integer. 18446744073709551616 is 2^64 and fits neither, so
    // it turns into a floating point number, as does -0. The printed form changes with size: 1e15
    // is written out and 1e16 takes an exponent, 0.00001 is written out and 0.000001 becomes 1e-6.
    // In quoted texts the Turkish letters stay, while the no-break space and the combining accent
    // are escaped.
    const Case cases[] = {
        {R"({"id":"5"})", R"(invalid type: string "5", expected i64)"},
        {R"({"id":5.0})", "invalid type: floating point `5.0`, expected i64"},
        {R"({"id":1e3})", "invalid type: floating point `1000.0`, expected i64"},
        {R"({"id":9223372036854775808})", "invalid value: integer `9223372036854775808`, expected i64"},
        {R"({"id":18446744073709551616})",
         "invalid type: floating point `1.8446744073709552e+19`, expected i64"},
        {R"({"id":-9223372036854775809})",
         "invalid type: floating point `-9.223372036854776e+18`, expected i64"},
        {R"({"id":true})", "invalid type: boolean `true`, expected i64"},
        {R"({"id":[5]})", "invalid type: sequence, expected i64"},
        {R"({"id":{}})", "invalid type: map, expected i64"},
        {R"({"id":-0})", "invalid type: floating point `-0.0`, expected i64"},
        {R"({"id":null})", "invalid type: null, expected i64"},
        {R"({"id":1e16})", "invalid type: floating point `1e+16`, expected i64"},
        {R"({"id":0.000001})", "invalid type: floating point `1e-6`, expected i64"},
        {R"({"id":1.25e-7})", "invalid type: floating point `1.25e-7`, expected i64"},
        {R"({"id":0.00001})", "invalid type: floating point `0.00001`, expected i64"},
        {R"({"id":1e15})", "invalid type: floating point `1000000000000000.0`, expected i64"},
        {R"({"id":"a\"b"})", R"(invalid type: string "a\"b", expected i64)"},
        {R"({"id":"a\nb"})", R"(invalid type: string "a\nb", expected i64)"},
        {R"({"id":"çğı\u0000\t\u00a0e\u0301"})",
         R"(invalid type: string "çğı\0\t\u{a0}e\u{301}", expected i64)"},
        {R"({"id":-9223372036854775808})", "ok"},
        {R"({"id":-4})", "ok"},
    };
    // Streaming the input names the failing row, since all rows share this line.
    for (const auto& c : cases) EXPECT_EQ(reason<DeleteLocalBrandRequest>(c.json), c.expected) << c.json;
    // The table proves acceptance alone; this checks that the sign survives.
    EXPECT_EQ(read_record<DeleteLocalBrandRequest>(R"({"id":-4})").id, -4);
}

// Nothing is coerced between kinds, apart from integers given for a floating point field.
TEST(JsonReaderTest, OtherKindsAndTheirExpectedTexts) {
    // flag
    EXPECT_EQ(reason<UpdateProductMarketplaceManagementRequest>(R"({"sync_id":1,"is_managed":1})"),
              "invalid type: integer `1`, expected a boolean");
    EXPECT_EQ(reason<UpdateProductMarketplaceManagementRequest>(R"({"sync_id":1,"is_managed":"true"})"),
              R"(invalid type: string "true", expected a boolean)");
    // unsigned 64-bit
    EXPECT_EQ(
        reason<ImportPublishedProductsRequest>(R"({"account_id":1,"create_missing":true,"max_pages":-1})"),
        "invalid value: integer `-1`, expected usize");
    // 2.0 is whole, but its kind is floating point, so the type is refused; -1 above is an
    // integer, so there its value is refused.
    EXPECT_EQ(
        reason<ImportPublishedProductsRequest>(R"({"account_id":1,"create_missing":true,"max_pages":2.0})"),
        "invalid type: floating point `2.0`, expected usize");
    // The largest unsigned 64-bit value must arrive exactly. Passing it through a double would
    // round it up to 2^64.
    EXPECT_EQ(read_record<ImportPublishedProductsRequest>(
                  R"({"account_id":1,"create_missing":true,"max_pages":18446744073709551615})")
                  .max_pages,
              18446744073709551615ULL);
    // list of bytes
    EXPECT_EQ(reason<UploadProductImageRequest>(R"({"file_name":"a.png","bytes":[137,80,256]})"),
              "invalid value: integer `256`, expected u8");
    // Bytes run from 0 to 255, so -1 and 256 are the nearest integers outside on either side.
    EXPECT_EQ(reason<UploadProductImageRequest>(R"({"file_name":"a.png","bytes":[-1]})"),
              "invalid value: integer `-1`, expected u8");
    EXPECT_EQ(reason<UploadProductImageRequest>(R"({"file_name":"a.png","bytes":[1.5]})"),
              "invalid type: floating point `1.5`, expected u8");
    // A list of bytes has to be a JSON array; a text is not converted into one.
    EXPECT_EQ(reason<UploadProductImageRequest>(R"({"file_name":"a.png","bytes":"iVBOR"})"),
              R"(invalid type: string "iVBOR", expected a sequence)");
    EXPECT_EQ(reason<UploadProductImageRequest>(R"({"file_name":"a.png","bytes":null})"),
              "invalid type: null, expected a sequence");
    // An empty array is a valid value, whereas null in the same place is refused.
    EXPECT_TRUE(read_record<UploadProductImageRequest>(R"({"file_name":"a.png","bytes":[]})").bytes.empty());
    // list of integers: the element's own text, no position
    EXPECT_EQ(reason<DeleteProductsRequest>(R"({"ids":[1,"a"]})"),
              R"(invalid type: string "a", expected i64)");
    // number: integers convert, texts are refused
    EXPECT_EQ(
        read_record<CreateProductVariantRequest>(R"({"product_id":1,"sale_price":100,"stock_quantity":2})")
            .sale_price,
        100.0);
    // A text that holds a number is still a text, so "100" is refused where 100 passes.
    EXPECT_EQ(
        reason<CreateProductVariantRequest>(R"({"product_id":1,"sale_price":"100","stock_quantity":2})"),
        R"(invalid type: string "100", expected f64)");
    // texts are texts
    EXPECT_EQ(reason<SaveBrandMappingRequest>(
                  R"({"marketplace_id":1,"source_brand":"A","marketplace_brand_id":123})"),
              "invalid type: integer `123`, expected a string");
    // The credentials field is one text, so a caller has to send its JSON as a string and not as a
    // nested object.
    EXPECT_EQ(reason<SaveMarketplaceAccountRequest>(
                  R"({"marketplace_id":1,"name":"A","is_active":true,"credentials":{"api_key":"k"}})"),
              "invalid type: map, expected a string");
}

// Absent fields are reported after the values present have been checked, so a wrong value hides a
// missing field.
TEST(JsonReaderTest, RefusedValueWinsAndKeysAreVisitedInByteOrder) {
    EXPECT_EQ(reason<UpdateLocalBrandRequest>("{}"), "missing field `id`");
    // `id` is missing here too, yet the refusal of `name` is what gets reported.
    EXPECT_EQ(reason<UpdateLocalBrandRequest>(R"({"name":3})"),
              "invalid type: integer `3`, expected a string");
    // `marketplace_attribute_id` sorts before `marketplace_id`, whatever the text order.
    EXPECT_EQ(reason<SaveAttributeMappingRequest>(R"({"marketplace_id":"x","marketplace_attribute_id":5})"),
              "invalid type: integer `5`, expected a string");
    // `name` sorts before `parent_id`, so its refusal is reported although it stands second in the
    // text.
    EXPECT_EQ(reason<UpdateLocalCategoryRequest>(R"({"parent_id":"p","name":1})"),
              "invalid type: integer `1`, expected a string");
    // `marketplace_value_id` is absent as well, but it is optional and so is not the field named.
    EXPECT_EQ(
        reason<SaveAttributeValueMappingRequest>(R"({"marketplace_id":1,"marketplace_category_id":"c",)"
                                                 R"("marketplace_attribute_id":"a","source_value":"v"})"),
        "missing field `marketplace_value_name`");
    EXPECT_EQ(reason<UpdateProductVariantRequest>(R"({"id":1,"stock_quantity":2})"),
              "missing field `product_id`");
    // Capitals are other keys; unknown keys are never looked at.
    EXPECT_EQ(reason<SaveLocalBrandRequest>(R"({"Name":"A"})"), "missing field `name`");
    // Unknown keys may hold any well-formed JSON, here a nested object and a fraction, without
    // changing the result.
    EXPECT_EQ(reason<DeleteLocalBrandRequest>(R"({"id":4,"extra":{"x":[1,true]},"zz":1.5})"), "ok");
    // A repeated key holds its later value.
    EXPECT_EQ(read_record<DeleteLocalBrandRequest>(R"({"id":1,"id":2})").id, 2);
}

TEST(JsonReaderTest, ProfileRequestsFollowTheSameRules) {
    EXPECT_EQ(reason<UpdateProfileThemeRequest>(R"({"theme_key":"rose"})"), "missing field `profile_id`");
    EXPECT_EQ(reason<UpdateProfileThemeRequest>(R"({"profile_id":3})"), "missing field `theme_key`");
    EXPECT_EQ(reason<UpdateProfileThemeRequest>(R"({"theme_key":3})"),
              "invalid type: integer `3`, expected a string");
    // Both values have the wrong kind; `catalog_scope` sorts before `name`, so the integer 1 is
    // the one reported.
    EXPECT_EQ(reason<CreateProfileRequest>(R"({"name":2,"catalog_scope":1})"),
              "invalid type: integer `1`, expected a string");
    EXPECT_EQ(reason<CreateProfileRequest>(R"({"name":null})"), "invalid type: null, expected a string");
    EXPECT_EQ(reason<CreateProfileRequest>(R"({"Name":"A"})"), "missing field `name`");
    // For an optional field, an explicit null and an absent key give the same empty value:
    // `catalog_scope` is null here and `main_catalog_profile_id` is left out.
    auto profile = read_record<CreateProfileRequest>(R"({"name":"A","catalog_scope":null})");
    EXPECT_FALSE(profile.catalog_scope.has_value());
    EXPECT_FALSE(profile.main_catalog_profile_id.has_value());
    EXPECT_EQ(reason<ActivateProfileRequest>(R"({"id":3})"), "missing field `profile_id`");
    // Reading leaves the spaces and the capital as given, so code that needs a normalised key has
    // to do that itself.
    EXPECT_EQ(read_record<UpdateProfileThemeRequest>(R"({"profile_id":1,"theme_key":"  Rose "})").theme_key,
              "  Rose ");
}

TEST(JsonReaderTest, NestingDeeperThan512IsRefused) {
    // Builds that many arrays inside one another: nested(2) is "[[]]".
    const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    // 512 levels are the deepest allowed. The compact dump writes one character for each bracket,
    // so a complete tree gives 2 * 512 = 1024.
    EXPECT_EQ(read_record<nlohmann::json>(nested(512)).dump().size(), 1024u);
    // The record's own object is the first level of its text.
    EXPECT_EQ(reason<DeleteLocalBrandRequest>(R"({"id":1,"x":)" + nested(511) + "}"), "ok");
    // The bracket past the limit is refused where it stands, however deep the rest goes.
    for (const std::size_t depth : {513u, 100000u}) {
        // The prefix is 12 characters long and its object is level 1, so the 512th bracket opens
        // level 513 and stands in column 12 + 512 = 524. Both depths must give this same position,
        // because reading stops there.
        EXPECT_EQ(reason<DeleteLocalBrandRequest>(R"({"id":1,"x":)" + nested(depth) + "}"),
                  "recursion limit exceeded at line 1 column 524")
            << depth;
        EXPECT_EQ(reason<nlohmann::json>(nested(depth)), "recursion limit exceeded at line 1 column 513")
            << depth;
    }
    // Objects count towards the limit as arrays do. Each opening is 5 characters, so 512 of them
    // fill 2560 columns and the refused brace is in column 2561.
    std::string objects;
    for (int i = 0; i < 513; ++i) objects += R"({"a":)";
    objects += "1" + std::string(513, '}');
    EXPECT_EQ(reason<nlohmann::json>(objects), "recursion limit exceeded at line 1 column 2561");
}

// Three sorts of field behave differently: an optional one may be absent or null, a defaulted one
// may be absent but not null, and a required one must be there.
TEST(JsonReaderTest, OptionalAndDefaultedPresence) {
    auto mapping = read_record<SaveAttributeValueMappingRequest>(
        R"({"marketplace_id":1,"marketplace_category_id":"c","marketplace_attribute_id":"a","source_value":"v",)"
        R"("marketplace_value_id":null,"marketplace_value_name":"n"})");
    EXPECT_FALSE(mapping.marketplace_value_id.has_value());

    // An absent flag reads as false, so products are not marked for deletion unless the caller
    // asks for it.
    EXPECT_FALSE(read_record<DeleteXmlSourceRequest>(R"({"id":7})").delete_products.get());
    // Null does not stand for the default; for a defaulted field the key has to be left out.
    EXPECT_EQ(reason<DeleteXmlSourceRequest>(R"({"id":7,"delete_products":null})"),
              "invalid type: null, expected a boolean");
    EXPECT_EQ(read_record<EnqueueXmlPriceStockChangesRequest>(R"({"change_ids":[4,9]})").scope.get(),
              "price_stock");
    EXPECT_EQ(reason<EnqueueXmlPriceStockChangesRequest>(R"({"change_ids":[4,9],"scope":null})"),
              "invalid type: null, expected a string");
    // `change_ids` has no default, so leaving it out is an error even when the defaulted `scope`
    // is given.
    EXPECT_EQ(reason<EnqueueXmlPriceStockChangesRequest>(R"({"scope":"stock_only"})"),
              "missing field `change_ids`");
    EXPECT_EQ(
        reason<SaveXmlOptionMappingItem>(R"({"source_name":"Beden","create_new":true,"rejected":true})"),
        "missing field `values`");
    EXPECT_EQ(reason<SaveXmlOptionMappingItem>(
                  R"({"source_name":"Beden","create_new":true,"rejected":null,"values":[]})"),
              "invalid type: null, expected a boolean");
}

// A record may also be written as an array of its field values. The order of declaration then
// becomes part of the format, and reordering the fields of a struct changes what such input means.
TEST(JsonReaderTest, ArrayFormTakesFieldsInDeclaredOrder) {
    auto r = read_record<CheckProductReadinessRequest>("[7, 2]");
    EXPECT_EQ(r.product_id, 7);
    EXPECT_EQ(r.marketplace_id, 2);
    // Elements are read from the front and the surplus is looked at last, so the wrong "2" in the
    // second place is reported and not the third element. Surplus elements are counted without
    // being checked, so 9 and {} give the same reason.
    const Case cases[] = {
        {"[7]", "invalid length 1, expected struct CheckProductReadinessRequest with 2 elements"},
        {"[]", "invalid length 0, expected struct CheckProductReadinessRequest with 2 elements"},
        {"[7,2,9]", "invalid length 3, expected fewer elements in array"},
        {R"([7,"2",9])", R"(invalid type: string "2", expected i64)"},
        {"[7,2,{}]", "invalid length 3, expected fewer elements in array"},
        {R"("x")", R"(invalid type: string "x", expected struct CheckProductReadinessRequest)"},
        {"null", "invalid type: null, expected struct CheckProductReadinessRequest"},
    };
    for (const auto& c : cases) EXPECT_EQ(reason<CheckProductReadinessRequest>(c.json), c.expected) << c.json;

    EXPECT_EQ(reason<ImportPublishedProductsRequest>("[3,true]"),
              "invalid length 2, expected struct ImportPublishedProductsRequest with 3 elements");
    // The wording turns singular when the record has one field.
    EXPECT_EQ(reason<TestMarketplaceAccountRequest>("[]"),
              "invalid length 0, expected struct TestMarketplaceAccountRequest with 1 element");
    // A default in the middle, and at the end.
    EXPECT_EQ(reason<SaveXmlOptionMappingItem>(R"(["Beden",null,null,true])"),
              "invalid length 5, expected struct SaveXmlOptionMappingItem with 6 elements");
    // Both inputs stop at a count of 5. With four elements, the fifth field takes its default and
    // counts as filled; with five, it is given. The sixth field has no default, so it is the one
    // found missing in both.
    EXPECT_EQ(reason<SaveXmlOptionMappingItem>(R"(["Beden",null,null,true,false])"),
              "invalid length 5, expected struct SaveXmlOptionMappingItem with 6 elements");
    EXPECT_EQ(reason<SaveXmlOptionMappingItem>(R"(["Beden",null,null,true,false,[]])"), "ok");
    // Here the defaulted field is the last one, so the array may simply end before it.
    EXPECT_EQ(read_record<DeleteXmlSourceRequest>("[7]").id, 7);
    EXPECT_EQ(read_record<EnqueueXmlPriceStockChangesRequest>(R"([[4,9],"stock_only"])").scope.get(),
              "stock_only");
    EXPECT_EQ(reason<EnqueueXmlPriceStockChangesRequest>(R"([[4,9],"stock_only",1])"),
              "invalid length 3, expected fewer elements in array");
    // The outer array is the record itself, so 1 is taken as the value of `ids`. The list needs
    // brackets of its own, as in the next check.
    EXPECT_EQ(reason<DeleteProductsRequest>("[1,2]"), "invalid type: integer `1`, expected a sequence");
    EXPECT_EQ(read_record<DeleteProductsRequest>("[[1,2]]").ids, (std::vector<std::int64_t>{1, 2}));
}

// Records inside lists follow the same rules as outer ones, and the reason text stays that of the
// inner failure, without naming the place.
TEST(JsonReaderTest, NestedRecordsInBothFormsPassTheirOwnTexts) {
    // One list may mix both forms: the first mapping is an object, the second an array of its five
    // fields.
    auto request = read_record<SaveFieldMappingsRequest>(
        R"({"xml_source_id":3,"mappings":[{"source_field_path":"a","target_field":"name","is_required":true},)"
        R"(["b","sku",null,null,false]]})");
    ASSERT_EQ(request.mappings.size(), 2u);
    EXPECT_EQ(request.mappings[1].target_field, "sku");
    EXPECT_FALSE(request.mappings[1].is_required);

    // Leaves the options array open, so that each use adds its elements and the closing brackets.
    const std::string options_prefix = R"({"xml_source_id":3,"categories":[],"brands":[],"options":[)";
    // The gap is in the second value of the first option, two lists deep, and the reason names
    // just the field.
    EXPECT_EQ(
        reason<SaveXmlCatalogMappingsRequest>(
            options_prefix +
            R"({"source_name":"Beden","create_new":true,"values":[{"source_value":"S","create_new":true},)"
            R"({"source_value":"XL","matched_id":8,"matched_label":"XL"}]}]})"),
        "missing field `create_new`");
    EXPECT_EQ(reason<SaveXmlCatalogMappingsRequest>(options_prefix + R"("Beden"]})"),
              R"(invalid type: string "Beden", expected struct SaveXmlOptionMappingItem)");
    // A required list is not nullable; having no entries is written as [].
    EXPECT_EQ(reason<SaveXmlCatalogMappingsRequest>(
                  R"({"xml_source_id":3,"categories":null,"brands":[],"options":[]})"),
              "invalid type: null, expected a sequence");
    // A score with a fraction is refused and not rounded.
    EXPECT_EQ(reason<SaveXmlCatalogMappingsRequest>(
                  R"({"xml_source_id":3,"categories":[{"source_value":"G","create_new":true,"score":87.5,)"
                  R"("product_count":1}],"brands":[],"options":[]})"),
              "invalid type: floating point `87.5`, expected i64");
    // Nulls fill optional places and count as elements, which makes 14 here, one short of the 15
    // fields.
    EXPECT_EQ(
        reason<CreateManualProductRequest>(R"({"name":"A","variants":[[null,null,null,null,null,null,null,)"
                                           R"(1.5,null,null,2,null,null,null]]})"),
        "invalid length 14, expected struct CreateManualProductVariantRequest with 15 elements");
    // `barcode` and `variants` are both wrong, and `barcode` sorts first.
    EXPECT_EQ(reason<CreateManualProductRequest>(R"({"name":"A","barcode":5,"variants":5})"),
              "invalid type: integer `5`, expected a string");
    // Elements of a list of texts are not optional, so a null among them is refused.
    EXPECT_EQ(reason<CreateManualProductRequest>(R"({"name":"A","image_urls":["a",null]})"),
              "invalid type: null, expected a string");
}

// In read_record, malformed JSON is reported with a position, unlike the refusals of kind and
// presence above.
TEST(JsonReaderTest, SyntaxErrorsOfTheWholeTextCarryTheirPosition) {
    // Column 9 is the closing brace, where a key was due after the comma.
    EXPECT_EQ(reason<DeleteLocalBrandRequest>(R"({"id":1,})"), "trailing comma at line 1 column 9");
    EXPECT_EQ(reason<DeleteLocalBrandRequest>("{\"id\":1} x"), "trailing characters at line 1 column 10");
    // At the end of input the position is that of the last character read, here the colon in
    // column 6.
    EXPECT_EQ(reason<DeleteLocalBrandRequest>("{\"id\":"), "EOF while parsing a value at line 1 column 6");
    // A number no double can hold is bad JSON, also under a key that is passed over.
    EXPECT_EQ(reason<DeleteLocalBrandRequest>(R"({"id":1,"x":1e999})"),
              "number out of range at line 1 column 17");
    // The number fills columns 13 to 17, and both readers point at its last digit.
    EXPECT_EQ(text_reason<DeleteLocalBrandRequest>(R"({"id":1,"x":1e999})"),
              "number out of range at line 1 column 17");
}

// This reader meets values as they stand in the text, so it can see a repeated key, which
// read_record resolves to the later value. Blanks after the key move the reported position: in the
// `parent_id` case below the second key ends in column 29, but the space before the colon makes it
// 30.
TEST(JsonReaderTest, StoredTextReadingKeepsTextOrderAndPositions) {
    // The column depends on how far reading got. A scalar is consumed first, so "x" is reported at
    // its closing quote in column 9, while an array is refused before its bracket, at the colon in
    // column 6. A surplus element is reported as trailing characters here, where read_record
    // speaks of fewer elements.
    const Case cases[] = {
        {R"({"id":1,"id":2})", "duplicate field `id` at line 1 column 12"},
        {R"({"id":"x"})", R"(invalid type: string "x", expected i64 at line 1 column 9)"},
        {R"({"id":[1]})", "invalid type: sequence, expected i64 at line 1 column 6"},
        {"{}", "missing field `id` at line 1 column 2"},
        {"[1,2]", "trailing characters at line 1 column 4"},
        {"[1,]", "trailing comma at line 1 column 4"},
        {"[]", "invalid length 0, expected struct DeleteLocalBrandRequest with 1 element at line 1 column 2"},
        {"{\n  \"id\": true\n}", "invalid type: boolean `true`, expected i64 at line 2 column 12"},
        {"{\"id\":1} x", "trailing characters at line 1 column 10"},
        {"\"x\"", R"(invalid type: string "x", expected struct DeleteLocalBrandRequest at line 1 column 3)"},
        {R"({"other":[1,2,{"a":[]}],"id":3})", "ok"},
    };
    for (const auto& c : cases) EXPECT_EQ(text_reason<DeleteLocalBrandRequest>(c.json), c.expected) << c.json;
    // A repeated key is refused even when its first value was null.
    EXPECT_EQ(text_reason<UpdateLocalCategoryRequest>(R"({"parent_id":null,"parent_id" :2})"),
              "duplicate field `parent_id` at line 1 column 30");
    // Text order decides which refusal is reported.
    EXPECT_EQ(text_reason<UpdateLocalBrandRequest>(R"({"name":1,"id":"x"})"),
              "invalid type: integer `1`, expected a string at line 1 column 9");
}

TEST(JsonReaderTest, StoredTextGrammarErrors) {
    // After "[1" a comma or bracket may follow, so the end of input is missed by the list; after
    // "[1," a value is due, so it is missed by the value. The rows with texts never reach the
    // refusal of a string as a double, because a bad escape fails while the string is still being
    // read.
    const Case cases[] = {
        {"[", "EOF while parsing a list at line 1 column 1"},
        {"[1", "EOF while parsing a list at line 1 column 2"},
        {"[1,", "EOF while parsing a value at line 1 column 3"},
        {"[1 2]", "expected `,` or `]` at line 1 column 4"},
        {"[]a", "trailing characters at line 1 column 3"},
        {"[00]", "invalid number at line 1 column 3"},
        {"[1.]", "invalid number at line 1 column 4"},
        {"[-]", "invalid number at line 1 column 3"},
        {"[1e]", "invalid number at line 1 column 4"},
        {"[tru]", "expected ident at line 1 column 5"},
        {"[\"a", "EOF while parsing a string at line 1 column 3"},
        {"[\"\\q\"]", "invalid escape at line 1 column 4"},
        {"[\"\\ud800\"]", "unexpected end of hex escape at line 1 column 9"},
        {"[\"\\udc00\"]", "lone leading surrogate in hex escape at line 1 column 8"},
        {"[1e999]", "number out of range at line 1 column 6"},
    };
    for (const auto& c : cases) EXPECT_EQ(text_reason<std::vector<double>>(c.json), c.expected) << c.json;
    // The two halves of the surrogate pair join into one character, followed by the escaped
    // letter.
    EXPECT_EQ(read_record_from_text<std::vector<std::string>>(R"(["\ud83d\ude00\u00e7"])")[0], "😀ç");
}

// A refusal as data: its kind, the member's path, what was wanted and given, the limits
// and the position; no reader of it needs the English text.
TEST(JsonReaderTest, RefusalsCarryTheirKindPathTypesAndLimits) {
    using Kind = JsonRefusal::Kind;
    // Takes the reading as a callable, so that one helper serves records of different types and
    // both readers.
    const auto refusal_of = [](auto read) -> std::pair<JsonRefusal, std::string> {
        try {
            read();
        } catch (const JsonReadError& e) {
            return {e.refusal(), e.path()};
        }
        // A reading that succeeds is a failure here. The empty pair returned afterwards lets the
        // test run on to its other blocks.
        ADD_FAILURE() << "read";
        return {};
    };
    {
        // 256 has the right kind but lies outside the limits, which the refusal carries as 0 and
        // 255. Paths count from zero, so the second byte is bytes[1].
        const auto [r, path] = refusal_of(
            [] { read_record<UploadProductImageRequest>(R"({"file_name":"a.png","bytes":[1,256]})"); });
        EXPECT_EQ(r.kind, Kind::InvalidValue);
        EXPECT_EQ(path, "bytes[1]");
        EXPECT_EQ(r.expected.type, JsonType::Integer);
        EXPECT_EQ(r.expected.name, "u8");
        EXPECT_EQ(r.expected.min, 0);
        EXPECT_EQ(r.expected.max, 255u);
        EXPECT_EQ(r.given, JsonType::Integer);
        // Without a stored text to point into, a refusal of a value has no line.
        EXPECT_FALSE(r.line);
    }
    {
        // The path joins the list, the index and the member. The reason text for the same input,
        // tested above, does not hold it.
        const auto [r, path] = refusal_of([] {
            read_record<SaveXmlCatalogMappingsRequest>(
                R"({"xml_source_id":3,"categories":[{"source_value":"G","create_new":true,"score":87.5,)"
                R"("product_count":1}],"brands":[],"options":[]})");
        });
        EXPECT_EQ(r.kind, Kind::InvalidType);
        EXPECT_EQ(path, "categories[0].score");
        EXPECT_EQ(r.expected.type, JsonType::Integer);
        // The lower limit tells a signed field from an unsigned one, for which it is 0.
        EXPECT_LT(r.expected.min, 0);
        EXPECT_EQ(r.given, JsonType::Float);
    }
    {
        // `count` is the number of elements given and `limit` the number of fields in the record.
        const auto [r, path] = refusal_of([] { read_record<CheckProductReadinessRequest>("[7,2,9]"); });
        EXPECT_EQ(r.kind, Kind::TooManyElements);
        EXPECT_EQ(r.count, 3u);
        EXPECT_EQ(r.limit, 2u);
    }
    {
        // Read from the text, the same kind of refusal also has a position: column 2 is the
        // closing bracket.
        const auto [r, path] = refusal_of([] { read_record_from_text<DeleteLocalBrandRequest>("[]"); });
        EXPECT_EQ(r.kind, Kind::TooFewElements);
        EXPECT_EQ(r.count, 0u);
        EXPECT_EQ(r.limit, 1u);
        EXPECT_EQ(r.line, 1u);
        EXPECT_EQ(r.column, 2u);
    }
    {
        // The line is that of the second `id`, not of the first.
        const auto [r, path] = refusal_of(
            [] { read_record_from_text<DeleteLocalBrandRequest>("{\n  \"id\": 1,\n  \"id\": 2}"); });
        EXPECT_EQ(r.kind, Kind::DuplicateField);
        EXPECT_EQ(r.member, "id");
        EXPECT_EQ(r.line, 3u);
    }
    {
        // The index belongs to the null element, so a caller can point at the exact entry.
        const auto [r, path] = refusal_of(
            [] { read_record<CreateManualProductRequest>(R"({"name":"A","image_urls":["a",null]})"); });
        EXPECT_EQ(r.kind, Kind::InvalidType);
        EXPECT_EQ(path, "image_urls[1]");
        EXPECT_EQ(r.expected.type, JsonType::String);
        EXPECT_EQ(r.given, JsonType::Null);
    }
    {
        // The text would be the wrong kind for `id` as well, but the broken escape comes first,
        // since the whole input is parsed before the fields are checked. That is also why a line
        // is present here.
        const auto [r, path] = refusal_of([] { read_record<DeleteLocalBrandRequest>(R"({"id":"\ud800"})"); });
        EXPECT_EQ(r.kind, Kind::Syntax);
        EXPECT_EQ(r.syntax, JsonSyntax::UnexpectedEndOfHexEscape);
        EXPECT_EQ(r.line, 1u);
    }
}

// When the target is a JSON value and not a record, no field rules apply: unknown members, mixed
// arrays and nulls are kept as they are.
TEST(JsonReaderTest, FreeJsonValuesAreTakenWhole) {
    nlohmann::json value = read_record<nlohmann::json>(R"({"b":[1,2.5],"a":{"x":null}})");
    EXPECT_EQ(value["b"][1], 2.5);
    EXPECT_TRUE(value["a"]["x"].is_null());
}

}  // namespace
}  // namespace velmora
