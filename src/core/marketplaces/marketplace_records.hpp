#pragma once
// The records that flow through the marketplace adapters: the account with its settings
// and credentials texts, the settings records read from those texts, the adapter inputs
// (also the wire bodies of the generic and Pazarama APIs) and the adapter results.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/record.hpp"
#include "records/results/marketplace_catalog.hpp"
#include "records/rows/order_rows.hpp"

namespace velmora::marketplace {

//! The account every operation receives: the marketplace's code and the account's
//! settings and credentials JSON texts. The credentials are already resolved: an adapter
//! never sees a credential reference.
struct MarketplaceAccountCredentialsRow {
    std::optional<std::int64_t> account_id;
    std::string code;
    std::optional<std::string> credentials_encrypted;
    std::optional<std::string> settings;
    std::int64_t marketplace_id = 0;
};
VELMORA_RECORD(MarketplaceAccountCredentialsRow, account_id, code, credentials_encrypted, settings,
               marketplace_id)

//! Per-operation modes, paths, methods and answer paths of an account, with its base URL,
//! seller number and authentication form. Only the exact mode "live" calls out.
struct MarketplaceHttpSettings {
    std::optional<std::string> supplier_id;
    std::optional<std::string> catalog_mode;
    std::optional<std::string> submit_mode;
    std::optional<std::string> base_url;
    std::optional<std::string> category_path;
    std::optional<std::string> brand_path;
    std::optional<std::string> submit_path;
    std::optional<std::string> submit_method;
    std::optional<std::string> price_stock_mode;
    std::optional<std::string> price_stock_path;
    std::optional<std::string> price_stock_method;
    std::optional<std::string> order_mode;
    std::optional<std::string> order_path;
    std::optional<std::string> order_array_path;
    std::optional<std::string> order_items_path;
    std::optional<std::string> invoice_submission_mode;
    std::optional<std::string> invoice_submission_path;
    std::optional<std::string> invoice_submission_method;
    std::optional<std::string> invoice_submission_response_message_path;
    std::optional<std::string> auth_type;
    std::optional<std::string> category_array_path;
    std::optional<std::string> brand_array_path;
    std::optional<std::string> submit_response_id_path;
    std::optional<std::string> submit_response_message_path;
    std::optional<std::string> price_stock_response_message_path;
    std::optional<std::string> batch_result_mode;
    std::optional<std::string> batch_result_path;
    std::optional<std::string> batch_result_status_path;
    std::optional<std::string> batch_result_message_path;
    //! The order list's paging and filters: the page parameter ("page" when not named),
    //! where the answer says its page count, its current page and its next link, and the
    //! query keys of the date window (epoch milliseconds) and of the status filter (none
    //! sent where no key is named).
    std::optional<std::string> order_page_param;
    std::optional<std::string> order_total_pages_path;
    std::optional<std::string> order_current_page_path;
    std::optional<std::string> order_next_path;
    std::optional<std::string> order_start_date_param;
    std::optional<std::string> order_end_date_param;
    std::optional<std::string> order_status_param;
    std::optional<std::string> category_attribute_path;
    std::optional<std::string> category_attribute_values_path;
};
VELMORA_RECORD(MarketplaceHttpSettings, supplier_id, catalog_mode, submit_mode, base_url, category_path,
               brand_path, submit_path, submit_method, price_stock_mode, price_stock_path, price_stock_method,
               order_mode, order_path, order_array_path, order_items_path, invoice_submission_mode,
               invoice_submission_path, invoice_submission_method, invoice_submission_response_message_path,
               auth_type, category_array_path, brand_array_path, submit_response_id_path,
               submit_response_message_path, price_stock_response_message_path, batch_result_mode,
               batch_result_path, batch_result_status_path, batch_result_message_path, order_page_param,
               order_total_pages_path, order_current_page_path, order_next_path, order_start_date_param,
               order_end_date_param, order_status_param, category_attribute_path,
               category_attribute_values_path)

//! The secrets of an account, used by the request authentication.
struct MarketplaceCredentials {
    std::optional<std::string> api_key;
    std::optional<std::string> api_secret;
    std::optional<std::string> token;
};
VELMORA_RECORD(MarketplaceCredentials, api_key, api_secret, token)

//! Product defaults of an account, copied into a publish payload.
struct MarketplaceProductDefaults {
    std::optional<std::string> default_cargo_company_id;
    std::optional<double> default_dimensional_weight;
    std::optional<double> default_vat_rate;
};
VELMORA_RECORD(MarketplaceProductDefaults, default_cargo_company_id, default_dimensional_weight,
               default_vat_rate)

//! The same three keys, as the readiness rules read them.
struct ReadinessMarketplaceSettings {
    std::optional<std::string> default_cargo_company_id;
    std::optional<double> default_dimensional_weight;
    std::optional<double> default_vat_rate;
    std::optional<std::string> catalog_mode;
};
VELMORA_RECORD(ReadinessMarketplaceSettings, default_cargo_company_id, default_dimensional_weight,
               default_vat_rate, catalog_mode)

// ---- adapter inputs (also wire bodies) ----

struct MarketplaceImagePayload {
    std::string url;
};
VELMORA_RECORD(MarketplaceImagePayload, url)

//! One attribute value of a product or of a variant.
struct MarketplaceAttributePayload {
    std::string marketplace_attribute_id;
    std::string name;
    std::string value;
    std::optional<std::string> marketplace_value_id;
    std::optional<std::string> marketplace_value_name;
    bool is_variant_attribute = false;
    //! The marketplace groups listings by this attribute (Trendyol's slicer); travels with
    //! the payload only, never in another marketplace's body.
    bool is_slicer = false;
};
VELMORA_RECORD(MarketplaceAttributePayload, marketplace_attribute_id, name, value, marketplace_value_id,
               marketplace_value_name, is_variant_attribute)

struct MarketplaceVariantPayload {
    std::int64_t variant_id = 0;
    std::string sku;
    std::string barcode;
    std::optional<std::string> option_1_name;
    std::optional<std::string> option_1_value;
    std::optional<std::string> option_2_name;
    std::optional<std::string> option_2_value;
    std::optional<std::string> option_3_name;
    std::optional<std::string> option_3_value;
    double sale_price = 0;
    std::string currency;
    std::int64_t stock_quantity = 0;
    std::optional<double> tax_rate;
    std::optional<double> dimensional_weight;
    std::vector<MarketplaceAttributePayload> attributes;
};
VELMORA_RECORD(MarketplaceVariantPayload, variant_id, sku, barcode, option_1_name, option_1_value,
               option_2_name, option_2_value, option_3_name, option_3_value, sale_price, currency,
               stock_quantity, tax_rate, dimensional_weight, attributes)

//! One product with its variants: the input of `publish_products`.
struct MarketplaceProductPayload {
    std::int64_t product_id = 0;
    std::string name;
    std::optional<std::string> description;
    std::optional<std::string> brand;
    std::string marketplace_brand_id;
    std::optional<std::string> category_path;
    std::string marketplace_category_id;
    std::optional<std::string> default_cargo_company_id;
    std::optional<double> default_dimensional_weight;
    std::optional<double> default_vat_rate;
    std::vector<MarketplaceImagePayload> images;
    std::vector<MarketplaceAttributePayload> attributes;
    std::vector<MarketplaceVariantPayload> variants;
    //! The product's own group code (`productMainId` on Trendyol); travels with the payload
    //! only, never in another marketplace's body.
    std::string product_main_id;
    //! The account's delivery time in whole days (its "delivery_time" setting), when it
    //! names one; travels with the payload only, as Trendyol's `deliveryOption`.
    std::optional<std::int64_t> delivery_duration;
};
VELMORA_RECORD(MarketplaceProductPayload, product_id, name, description, brand, marketplace_brand_id,
               category_path, marketplace_category_id, default_cargo_company_id, default_dimensional_weight,
               default_vat_rate, images, attributes, variants)

struct MarketplacePriceStockItem {
    std::int64_t variant_id = 0;
    std::string sku;
    std::string barcode;
    double sale_price = 0;
    std::string currency;
    std::int64_t stock_quantity = 0;
};
VELMORA_RECORD(MarketplacePriceStockItem, variant_id, sku, barcode, sale_price, currency, stock_quantity)

//! New prices and stock of one product's variants: the input of `update_price_stock`.
struct MarketplacePriceStockPayload {
    std::int64_t product_id = 0;
    std::vector<MarketplacePriceStockItem> variants;
};
VELMORA_RECORD(MarketplacePriceStockPayload, product_id, variants)

//! One issued invoice: the input of `send_invoice_link`.
struct MarketplaceInvoiceLinkPayload {
    std::int64_t invoice_id = 0;
    std::int64_t order_id = 0;
    std::string marketplace_order_id;
    std::string invoice_number;
    std::string document_url;
};
VELMORA_RECORD(MarketplaceInvoiceLinkPayload, invoice_id, order_id, marketplace_order_id, invoice_number,
               document_url)

//! The order window of `fetch_order_pages`.
struct MarketplaceOrderPageRequest {
    std::optional<std::int64_t> start_date_ms;
    std::optional<std::int64_t> end_date_ms;
    std::optional<std::string> status;
    std::int64_t limit = 500;
};
VELMORA_RECORD(MarketplaceOrderPageRequest, start_date_ms, end_date_ms, status, limit)

// ---- adapter results ----

struct NormalizedMarketplaceOrderLine {
    std::string product_name;
    std::optional<std::string> marketplace_line_id;
    std::optional<std::string> sku;
    std::optional<std::string> barcode;
    std::int64_t quantity = 1;
    double unit_price = 0;
    std::optional<double> tax_rate;
    double tax_amount = 0;
    double line_total = 0;
    //! The line's own status word when the marketplace gives one ("Cancelled" for a
    //! line cancelled out of a running order).
    std::optional<std::string> line_status;
    //! What was taken off the line's gross (the seller's and the marketplace's discounts);
    //! `line_total` is the net amount the customer paid and `unit_price` its unit share.
    double discount_amount = 0;
};
VELMORA_RECORD(NormalizedMarketplaceOrderLine, product_name, marketplace_line_id, sku, barcode, quantity,
               unit_price, tax_rate, tax_amount, line_total, line_status, discount_amount)

//! One order in the marketplace-neutral form.
struct NormalizedMarketplaceOrder : OrderInvoiceFigures {
    std::string marketplace_order_id;
    std::string status;
    std::optional<std::string> ordered_at;
    std::vector<NormalizedMarketplaceOrderLine> lines;
    //! When the marketplace last changed the order, when it says (same form as
    //! `ordered_at`); it decides which copy of an order listed twice is kept, and is not
    //! stored.
    std::optional<std::string> last_modified_at;
    //! Why the marketplace's order object could not be read (its key, as far as it was
    //! found, stands in `marketplace_order_id`); such an order is listed, never stored.
    std::optional<std::string> unreadable_reason;
    //! The order time as it came when no form reads it (`ordered_at` is none then).
    std::optional<std::string> ordered_at_text;
    //! What the order says the customer pays (`totalPrice`, `payableAmount`, `grandTotal`,
    //! …, else its stated gross less its stated discount); none when it says neither. The
    //! invoice is made of the lines, and an invoice is drafted only where they agree.
    std::optional<double> stated_payable;
};
VELMORA_RECORD_EXTENDS(NormalizedMarketplaceOrder, OrderInvoiceFigures, marketplace_order_id, status,
                       ordered_at, lines, last_modified_at, unreadable_reason, ordered_at_text,
                       stated_payable)

//! One item of a batch answer that names its variant by barcode or stock code: refused
//! (its reasons, the marketplace's own texts joined by " | ", in `reason`), still
//! unconfirmed (its words say it waits, or no word of it decides), or taken.
//! `code`: another code that names it (a product code, an id); `text`: an item given as
//! a text, which names the variants whose codes it carries.
struct MarketplaceBatchItemResult {
    std::optional<std::string> barcode;
    std::optional<std::string> sku;
    bool failed = false;
    std::string reason;
    bool unconfirmed = false;
    std::optional<std::string> code;
    std::optional<std::string> text;
};
VELMORA_RECORD(MarketplaceBatchItemResult, barcode, sku, failed, reason, unconfirmed, code, text)

//! Result of `check_batch_result`: callers keep polling only while `is_completed` is false.
//! `items` holds the answer's items in their order, for the outcome of each variant.
struct MarketplaceBatchResult {
    std::string marketplace_code;
    std::string batch_request_id;
    std::string status;
    std::string message;
    bool is_completed = false;
    bool is_success = false;
    std::vector<MarketplaceBatchItemResult> items;
    //! A send of two parts (an approved Trendyol product's content and variants): one part
    //! was taken and the other refused, whatever the variants' own items say.
    bool taken_in_part = false;
    //! Of such a send, the content part was refused: the marketplace holds the content it
    //! had, not the sent one.
    bool content_refused = false;
};
VELMORA_RECORD(MarketplaceBatchResult, marketplace_code, batch_request_id, status, message, is_completed,
               is_success, items, taken_in_part, content_refused)

//! Result of `publish_products`. A present `batch_request_id` names a batch whose outcome
//! is asked for later with `check_batch_result`; without one the submission is finished.
//! `unconfirmed`: the marketplace took the send (a 2xx) but its answer could not be read,
//! so neither a batch id nor its outcome is known.
//! `verdict`: what a live answer that could be read says of the send itself (its items,
//! its status, its success flag), for a marketplace whose batches cannot be asked for.
//! `unconfirmed` is also set for an empty answer (no body, `{}` or `[]`): silence is no
//! word of success.
struct MarketplaceSubmitResult {
    std::string marketplace_code;
    std::string message;
    std::optional<std::string> external_product_id;
    std::optional<std::string> batch_request_id;
    bool unconfirmed = false;
    std::optional<MarketplaceBatchResult> verdict;
};
VELMORA_RECORD(MarketplaceSubmitResult, marketplace_code, message, external_product_id, batch_request_id,
               unconfirmed, verdict)

struct MarketplacePriceStockResult {
    std::string marketplace_code;
    std::string message;
    std::optional<std::string> batch_request_id;
    bool unconfirmed = false;
    std::optional<MarketplaceBatchResult> verdict;
};
VELMORA_RECORD(MarketplacePriceStockResult, marketplace_code, message, batch_request_id, unconfirmed, verdict)

struct MarketplaceInvoiceLinkResult {
    std::string marketplace_code;
    std::string message;
};
VELMORA_RECORD(MarketplaceInvoiceLinkResult, marketplace_code, message)

}  // namespace velmora::marketplace
