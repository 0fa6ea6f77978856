// Golden JSON of result and row records: key order, nulls for absent values, 0/1 flags
// as integers, empty lists, nested records in place.

#include <gtest/gtest.h>

#include <limits>

#include "records/json_writer.hpp"
#include "records/results/app_results.hpp"
#include "records/results/marketplace_results.hpp"
#include "records/results/order_results.hpp"
#include "records/results/xml_results.hpp"
#include "records/rows/catalog_rows.hpp"
#include "records/rows/job_rows.hpp"
#include "records/rows/product_rows.hpp"
#include "records/rows/publication_rows.hpp"
#include "records/rows/shared_rows.hpp"
#include "records/rows/xml_rows.hpp"

namespace velmora {
namespace {

// The record's keys in written order, joined with ",".
template <typename T>
std::string keys_of() {
    // The names come from the record's table alone, so no T has to be built and no value can
    // disturb the comparison. A change of order in the record shows up as one differing string.
    std::string out;
    boost::mp11::mp_for_each<record_members<T>>([&](auto member) {
        if (!out.empty()) out += ",";
        out += member.name;
    });
    return out;
}

TEST(ResultRecordsTest, CatalogueRowsWriteFlagsAsIntegersAndNullParents) {
    // The values are given by position, so they must follow the member order of the row; nullopt
    // stands at parent_id, for a category without a parent.
    LocalCategoryRow top{
        1, std::nullopt, "Giyim", "Giyim", 3, 1, "2026-01-01T00:00:00+00:00", "2026-01-02T00:00:00+00:00"};
    EXPECT_EQ(
        write_json(std::vector<LocalCategoryRow>{top}),
        R"([{"id":1,"parent_id":null,"name":"Giyim","full_path":"Giyim","product_count":3,"is_active":1,)"
        R"("created_at":"2026-01-01T00:00:00+00:00","updated_at":"2026-01-02T00:00:00+00:00"}])");
    BrandMappingRow mapping;
    // NaN has no form in JSON, so the field holding it is written as null. The row is otherwise
    // left at its defaults, from which is_approved comes out as the integer 0, not false.
    mapping.confidence_score = std::numeric_limits<double>::quiet_NaN();
    // The searched text spans two neighbouring keys, so it also proves that is_approved follows
    // confidence_score directly. find gives npos when the text is absent.
    EXPECT_NE(write_json(mapping).find(R"("confidence_score":null,"is_approved":0)"), std::string::npos);
}

TEST(ResultRecordsTest, ProductListRowHasItsFortyFourKeysInOrder) {
    // The adjacent literals join into one string with nothing between them, so each comma must
    // stand inside a literal. Some breaks fall within a key: matching_unknown_stock_ and variants
    // form one name.
    EXPECT_EQ(
        keys_of<ProductListRow>(),
        "id,supplier_name,xml_source_name,xml_source_id,external_product_code,group_code,name,description,"
        "brand,"
        "category_path,option_1_name,option_2_name,option_3_name,warranty_period_months,shipping_time_days,"
        "cargo_company,cargo_payment_type,product_condition,origin_country,gtin,status,variant_count,"
        "total_stock,unknown_stock_variants,min_sale_price,max_sale_price,currency,marketplace_sync_count,"
        "marketplace_codes,"
        "marketplace_names,marketplace_last_statuses,marketplace_last_published_at,marketplace_sale_prices,"
        "marketplace_stock_quantities,marketplace_currencies,marketplace_listing_statuses,"
        "marketplace_managed_flags,marketplace_last_seen_at,last_seen_at,updated_at,matching_product_count,"
        "matching_variant_count,matching_stock_total,matching_active_product_count,matching_unknown_stock_"
        "variants");
    ProductListRow row;
    row.id = 5;
    row.name = "Tişört \"V\"";
    row.status = "active";
    std::string json = write_json(row);
    // Position 0 means that the text starts with this fragment. The plain text fields left alone
    // are written as "", xml_source_id as 0, and the unset optional as null, so a reader of the
    // JSON can tell absent from empty.
    EXPECT_EQ(json.find(R"({"id":5,"supplier_name":"","xml_source_name":"","xml_source_id":0,)"
                        R"("external_product_code":null,)"),
              0u);
    // In the raw literal the backslash before each quote is part of the expected text. The Turkish
    // letters are written as they are, not as numeric escapes.
    EXPECT_NE(json.find(R"("name":"Tişört \"V\"")"), std::string::npos);
    EXPECT_NE(
        json.find(
            R"("min_sale_price":null,"max_sale_price":null,"currency":null,"marketplace_sync_count":0)"),
        std::string::npos);
}

TEST(ResultRecordsTest, PublicationMatrixCellsWithoutSyncRecord) {
    MarketplacePublicationMatrix matrix;
    matrix.columns.push_back({2, "trendyol", "Trendyol", 9, "Ana hesap"});
    MarketplacePublicationProductRow product;
    product.product_id = 4;
    product.product_name = "Çanta";
    product.status = "active";
    product.min_sale_price = 149.9;
    MarketplacePublicationCell cell;
    cell.marketplace_id = 2;
    cell.marketplace_code = "trendyol";
    cell.marketplace_name = "Trendyol";
    cell.account_id = 9;
    cell.account_name = "Ana hesap";
    // push_back copies, so the cell has to be complete before it goes into the product, and the
    // product before it goes into the matrix. A field set later would be missing from the output.
    product.marketplaces.push_back(cell);
    matrix.products.push_back(product);
    // No sync field of the cell was set: the optional ones come out as null and the counters as 0,
    // but is_managed is 1 by default. counts was not touched either and is still written with all
    // its keys.
    EXPECT_EQ(
        write_json(matrix),
        R"({"columns":[{"marketplace_id":2,"marketplace_code":"trendyol","marketplace_name":"Trendyol",)"
        R"("account_id":9,"account_name":"Ana hesap"}],"products":[{"product_id":4,"product_name":"Çanta",)"
        R"("brand":null,"category_path":null,"sku":null,"barcode":null,"variant_count":0,"total_stock":0,)"
        R"("min_sale_price":149.9,"max_sale_price":null,"currency":null,"status":"active","marketplaces":[)"
        R"({"marketplace_id":2,"marketplace_code":"trendyol","marketplace_name":"Trendyol","account_id":9,)"
        R"("account_name":"Ana hesap","sync_id":null,"external_product_id":null,"marketplace_sale_price":null,)"
        R"("marketplace_stock_quantity":null,"marketplace_currency":null,"marketplace_listing_status":null,)"
        R"("marketplace_last_seen_at":null,"is_managed":1,"last_publish_status":null,)"
        R"("last_publish_message":null,"last_published_at":null,"last_price_stock_status":null,)"
        R"("last_price_stock_message":null,"last_price_stock_synced_at":null,"updated_at":null,)"
        R"("sent_variant_count":0,"accepted_variant_count":0,"refused_variant_count":0,"awaiting_approval":0,)"
        R"("rejection_reasons":null,"approval_read_error":null,"content_differs":0,)"
        R"("price_stock_retry_at":null,"approval_not_listed_at":null,"approval_unanswered_since":null}]}],)"
        R"("offset":0,"matching_product_count":0,"catalog_product_count":0,)"
        R"("counts":{"products":0,"linked":0,"not_sent":0,"difference":0,"content":0,"failed":0,)"
        R"("unmanaged":0,"on_sale":0,"awaiting":0,"closed":0}})");
    EXPECT_EQ(write_json(MarketplacePublicationMatrix{}),
              R"({"columns":[],"products":[],)"
              R"("offset":0,"matching_product_count":0,"catalog_product_count":0,)"
              R"("counts":{"products":0,"linked":0,"not_sent":0,"difference":0,"content":0,"failed":0,)"
              R"("unmanaged":0,"on_sale":0,"awaiting":0,"closed":0}})");
}

TEST(ResultRecordsTest, CommandResultsWithEmptyListsAndAbsentValues) {
    // The empty braces stand for missing_fields and give []. The time is plain text to the writer
    // and keeps its milliseconds and offset.
    EXPECT_EQ(write_json(ProductReadinessCheck{5, 2, "ready", {}, "2026-03-01T10:00:00.123+00:00"}),
              R"({"product_id":5,"marketplace_id":2,"status":"ready","missing_fields":[],)"
              R"("checked_at":"2026-03-01T10:00:00.123+00:00"})");
    // Seven values are given for eight members. The last, changed_required_categories, is left to
    // its default and is written as an empty list, not left out.
    EXPECT_EQ(
        write_json(MarketplaceCatalogSyncResult{1, "Trendyol", "trendyol", std::nullopt, 10, 3, "t"}),
        R"({"marketplace_id":1,"marketplace_name":"Trendyol","adapter_code":"trendyol","account_id":null,)"
        R"("category_count":10,"brand_count":3,"synced_at":"t","changed_required_categories":[]})");
    EXPECT_EQ(write_json(EnqueuePublishProductsBatchResult{2, 2, 0, {11, 12}, {}}),
              R"({"requested_count":2,"queued_count":2,"failed_count":0,"job_ids":[11,12],"failures":[]})");
    // stopped_early is a real bool and is written as false, unlike flags such as is_active in the
    // category row, which are integers.
    EXPECT_EQ(
        write_json(RunDueJobsResult{0, 0, false, "Bekleyen iş yok.", {}}),
        R"({"processed_count":0,"postponed_count":0,"stopped_early":false,"message":"Bekleyen iş yok.",)"
        R"("runs":[]})");
    EXPECT_EQ(write_json(DeletedCountResult{3}), R"({"deleted_count":3})");
    EXPECT_EQ(write_json(XmlCatalogMatchAnalysis{}),
              R"({"categories":[],"brands":[],"options":[],"apply_summary":null})");
    EXPECT_EQ(write_json(std::optional<JobRunResult>{}), "null");
    // The body is parsed with b before a and comes out with a first, since nlohmann::json keeps
    // object keys sorted.
    EXPECT_EQ(
        write_json(
            MarketplacePayloadPreview{1, 2, "generic", nlohmann::json::parse(R"({"b":1,"a":[true]})")}),
        R"({"product_id":1,"marketplace_id":2,"marketplace_code":"generic","request_body":{"a":[true],"b":1}})");
}

TEST(ResultRecordsTest, OrderDetailWritesNonFiniteTotalsAsNull) {
    MarketplaceOrderDetail detail;
    // Infinity has no form in JSON either. The null it gives looks the same as that of an absent
    // text field such as buyer_email, while discount_total, which is not set here, is 0.0.
    detail.gross_total = std::numeric_limits<double>::infinity();
    detail.tax_total = 20.0;
    std::string json = write_json(detail);
    EXPECT_NE(
        json.find(R"("buyer_name":null,"buyer_email":null,"buyer_phone":null,"shipping_address":null,)"
                  R"("billing_address":null,"gross_total":null,"tax_total":20.0,"discount_total":0.0,)"),
        std::string::npos);
    EXPECT_NE(json.find(R"("items":[],"readiness_messages":[],"invoice_change_message":null,)"
                        R"("state_reason":null,"invoiced_total":0.0,"invoiced_gross_total":0.0,)"
                        R"("invoiced_discount_total":0.0,"invoiced_tax_total":0.0,"stated_payable":null,)"
                        R"("payable_disagreement":null,"payable_confirmed":false})"),
              std::string::npos);
}

TEST(ResultRecordsTest, ReadinessSummaryKeyOrder) {
    EXPECT_EQ(keys_of<ProductReadinessSummary>(),
              "marketplace_id,checked_count,ready_count,blocked_count,missing_category_mapping_count,"
              "missing_brand_mapping_count,missing_attribute_mapping_count,missing_image_count,invalid_"
              "variant_count,"
              "filtered_count,offset,item_limit,checked_at,items");
}

}  // namespace
}  // namespace velmora
