/*
 * Gives every command the same shape: a function that takes one CommandCall and returns JSON text,
 * which lets a single table hold them all. The call carries what an entry may need: the named
 * arguments, the application state, the event sink, and the hooks for restarting and for opening a
 * folder. The string is the reply of a command that succeeded; it has no place for an error, so a
 * failure raised as Error leaves as an exception. A new command needs its declaration here, a
 * definition and a row in the table, and the signature must stay exactly alike in all three.
 */
#pragma once
// The command entries the command table points at, one small function per command:
// read the arguments in catalogue order, call the body, write its result as JSON.
// Each area's entries live in entries/<area>_entries.cpp.

#include <string>

#include "lib/command_router.hpp"

namespace velmora::entries {

// application core (core_entries.cpp)
std::string health_check(const CommandCall& call);
// Takes no arguments and works through the restart hook of the call. The reply null is reached
// only when that hook returns.
std::string restart_app(const CommandCall& call);
// Needs the application state, unlike health_check, whose body is called with nothing.
std::string check_central_app_version(const CommandCall& call);

// storage and profiles (profile_entries.cpp)
std::string database_status(const CommandCall& call);
std::string list_profiles(const CommandCall& call);
std::string create_profile(const CommandCall& call);
std::string activate_profile(const CommandCall& call);
std::string delete_profile(const CommandCall& call);
std::string update_profile_theme(const CommandCall& call);
std::string check_profile_folders(const CommandCall& call);
std::string attach_profile_folder(const CommandCall& call);

// XML sources (xml_source_entries.cpp)
std::string create_xml_source(const CommandCall& call);
std::string list_xml_sources(const CommandCall& call);
std::string update_xml_source_product_node_path(const CommandCall& call);
std::string update_xml_source_url(const CommandCall& call);
std::string delete_xml_source(const CommandCall& call);
std::string save_field_mappings(const CommandCall& call);
std::string list_field_mappings(const CommandCall& call);
std::string analyze_xml_url(const CommandCall& call);
std::string analyze_xml_source(const CommandCall& call);
std::string simulate_xml_template(const CommandCall& call);
std::string simulate_xml_source(const CommandCall& call);
std::string get_xml_source_health_report(const CommandCall& call);
std::string analyze_xml_catalog_matches(const CommandCall& call);
std::string save_xml_catalog_mappings(const CommandCall& call);

// job queue and runner (jobs_entries.cpp)
std::string run_next_job(const CommandCall& call);
// Takes an optional limit and hands the event sink to its body, so events can go out before the
// reply does. run_next_job takes neither.
std::string run_due_jobs(const CommandCall& call);
std::string enqueue_import_xml_source(const CommandCall& call);
// Needs four arguments: productId, marketplaceId, operation and batchRequestId. The last two are
// text.
std::string enqueue_marketplace_batch_recheck(const CommandCall& call);
std::string enqueue_publish_product(const CommandCall& call);
// Takes one request object, where enqueue_publish_product takes a product id and a marketplace id
// as separate arguments.
std::string enqueue_publish_products_batch(const CommandCall& call);
std::string list_jobs(const CommandCall& call);
std::string count_jobs(const CommandCall& call);
std::string clear_jobs(const CommandCall& call);
std::string retry_failed_job(const CommandCall& call);
std::string enqueue_sync_price_stock(const CommandCall& call);
std::string enqueue_open_marketplace_product_sale(const CommandCall& call);
std::string enqueue_close_marketplace_product_sale(const CommandCall& call);

// catalogue exports (export_entries.cpp)
std::string export_products_csv(const CommandCall& call);
std::string list_export_files(const CommandCall& call);
// Depends on the open_folder hook of the call as well as on the state, so whoever builds the
// CommandCall has to supply it.
std::string open_exports_folder(const CommandCall& call);
// Reads the same request type as the CSV export; a field added for one format is therefore
// accepted by both.
std::string export_products_xlsx(const CommandCall& call);
// products, variants and images (product_entries.cpp)
std::string list_products(const CommandCall& call);
std::string count_product_pool(const CommandCall& call);
std::string list_product_variants(const CommandCall& call);
std::string create_product_variant(const CommandCall& call);
std::string update_product_variant(const CommandCall& call);
// Hands the event sink to its body, as delete_products_by_xml_source does.
// get_running_product_deletion takes the state alone and can be called without knowing which
// deletion was started.
std::string delete_products(const CommandCall& call);
std::string delete_products_by_xml_source(const CommandCall& call);
std::string get_running_product_deletion(const CommandCall& call);
std::string get_primary_product_image(const CommandCall& call);
std::string list_product_images(const CommandCall& call);
// Replies null on success, so a caller that needs the stored image has to ask for it with another
// command.
std::string save_primary_product_image(const CommandCall& call);
std::string get_bunny_settings(const CommandCall& call);
std::string save_bunny_settings(const CommandCall& call);
std::string upload_product_image_to_bunny(const CommandCall& call);
std::string create_supplier(const CommandCall& call);
std::string list_suppliers(const CommandCall& call);
// Its body is create_manual_product_record; a search for velmora::create_manual_product does not
// lead there.
std::string create_manual_product(const CommandCall& call);
// Replies null on success, not the changed product.
std::string update_product(const CommandCall& call);

// marketplace adapters (marketplace_entries.cpp)
std::string preview_product_marketplace_payload(const CommandCall& call);

// product readiness (readiness_entries.cpp)
std::string list_product_readiness(const CommandCall& call);
std::string check_product_readiness(const CommandCall& call);

// marketplace accounts and catalogue sync (marketplace_accounts_entries.cpp)
std::string save_marketplace_account(const CommandCall& call);
std::string list_marketplace_accounts(const CommandCall& call);
std::string test_marketplace_account(const CommandCall& call);
// Sends progress events through the event sink while the body runs; the reply comes once, at the
// end.
std::string sync_marketplace_catalog(const CommandCall& call);
std::string sync_trendyol_categories_to_local(const CommandCall& call);
std::string list_marketplace_categories(const CommandCall& call);
// Sends no progress events, unlike the category sync above.
std::string sync_trendyol_brands_to_local(const CommandCall& call);
// The body behind this command is named without the marketplace: get_published_product_counts. The
// import below follows the same pattern with import_published_products.
std::string get_trendyol_published_product_counts(const CommandCall& call);
std::string import_trendyol_published_products(const CommandCall& call);
std::string save_published_product_manual_match(const CommandCall& call);

// publication matrix, sync listings, management and variant links (publication_entries.cpp)
std::string list_marketplace_publication_matrix(const CommandCall& call);
std::string count_failed_publications(const CommandCall& call);
std::string list_marketplace_publish_syncs(const CommandCall& call);
std::string list_product_marketplace_syncs(const CommandCall& call);
std::string update_product_marketplace_management(const CommandCall& call);
std::string list_marketplace_variant_links(const CommandCall& call);
std::string delete_marketplace_variant_link(const CommandCall& call);
std::string refresh_trendyol_approvals(const CommandCall& call);

// local catalogue and mappings (catalog_entries.cpp)
std::string list_local_brands(const CommandCall& call);
std::string search_local_brands(const CommandCall& call);
std::string save_local_brand(const CommandCall& call);
std::string update_local_brand(const CommandCall& call);
std::string delete_local_brand(const CommandCall& call);
std::string list_source_brands(const CommandCall& call);
std::string list_local_categories(const CommandCall& call);
std::string search_local_categories(const CommandCall& call);
std::string save_local_category(const CommandCall& call);
std::string update_local_category(const CommandCall& call);
std::string delete_local_category(const CommandCall& call);
std::string list_source_categories(const CommandCall& call);
std::string list_local_options(const CommandCall& call);
std::string save_local_option(const CommandCall& call);
// optionId is optional; the save command beside it takes a full request.
std::string list_local_option_values(const CommandCall& call);
std::string save_local_option_value(const CommandCall& call);
std::string list_brand_mappings(const CommandCall& call);
std::string save_brand_mapping(const CommandCall& call);
std::string list_category_mappings(const CommandCall& call);
std::string save_category_mapping(const CommandCall& call);
std::string list_attribute_mappings(const CommandCall& call);
std::string save_attribute_mapping(const CommandCall& call);
// Needs three keys: marketplaceId, marketplaceCategoryId and marketplaceAttributeId. The attribute
// mapping list above needs only the first two.
std::string list_attribute_value_mappings(const CommandCall& call);
std::string save_attribute_value_mapping(const CommandCall& call);
std::string list_marketplaces(const CommandCall& call);
std::string list_marketplace_brands(const CommandCall& call);
std::string list_marketplace_category_attributes(const CommandCall& call);
// Selects by marketplace and attribute, with an optional query. It takes no category, though the
// attribute list above does.
std::string list_marketplace_attribute_values(const CommandCall& call);

// XML import runs and price/stock changes (xml_import_entries.cpp)
std::string import_xml_source(const CommandCall& call);
std::string list_xml_price_stock_changes(const CommandCall& call);
std::string count_xml_price_stock_changes(const CommandCall& call);
std::string list_xml_price_stock_change_history(const CommandCall& call);
std::string enqueue_xml_price_stock_changes(const CommandCall& call);
std::string update_xml_source_missing_policy(const CommandCall& call);

// orders and invoices (orders_entries.cpp)
std::string import_marketplace_orders(const CommandCall& call);
std::string orders_invoices_overview(const CommandCall& call);
std::string search_marketplace_orders(const CommandCall& call);
// Besides orderId it reads an optional text, stands, which counts as "lines" when left out.
std::string confirm_order_payable(const CommandCall& call);
std::string marketplace_order_detail(const CommandCall& call);
// invoices and invoice provider accounts (invoice_entries.cpp)
std::string create_invoice_draft_for_order(const CommandCall& call);
std::string create_invoice_drafts_for_pending_orders(const CommandCall& call);
std::string issue_invoice(const CommandCall& call);
std::string issue_draft_invoices(const CommandCall& call);
// confirmResend is optional and counts as false when left out, so a resend has to be confirmed by
// the caller explicitly.
std::string submit_invoice_to_marketplace(const CommandCall& call);
std::string set_invoice_document_link(const CommandCall& call);
std::string submit_issued_invoices_to_marketplace(const CommandCall& call);
std::string list_invoice_provider_accounts(const CommandCall& call);
// The request holds credentials, so its reading errors are rewritten before they leave the entry.
// save_marketplace_account does the same.
std::string save_invoice_provider_account(const CommandCall& call);
// Defined in jobs_entries.cpp with the other enqueue commands, since its body belongs to the job
// queue.
std::string enqueue_orders_invoice_workflow(const CommandCall& call);

}  // namespace velmora::entries
