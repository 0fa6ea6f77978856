/*
 * Ties each command name to the entry function that serves it, as a table fixed at compile time. A
 * router built without a table of its own indexes these rows by name, so their order only groups
 * them for the reader and does not affect which entry is found. A row that gives no mode runs as a
 * pool task; restart_app alone is set to run on the calling thread. The array takes its size from
 * the rows, so adding a command means adding a row here and its entry function. Names must be
 * unique, which is checked when a router is built and not by the compiler.
 */
#include "lib/command_table.hpp"

#include <array>

#include "lib/entries/entries.hpp"

namespace velmora {

namespace {

// name, entry (lib/entries/<area>_entries.cpp), how it runs
constexpr std::array kTable = {
    // application core
    CommandRoute{"health_check", entries::health_check},
    CommandRoute{"restart_app", entries::restart_app, CommandMode::Synchronous},
    CommandRoute{"check_central_app_version", entries::check_central_app_version},
    // storage and profiles
    CommandRoute{"database_status", entries::database_status},
    CommandRoute{"list_profiles", entries::list_profiles},
    CommandRoute{"create_profile", entries::create_profile},
    CommandRoute{"activate_profile", entries::activate_profile},
    CommandRoute{"delete_profile", entries::delete_profile},
    CommandRoute{"update_profile_theme", entries::update_profile_theme},
    CommandRoute{"check_profile_folders", entries::check_profile_folders},
    CommandRoute{"attach_profile_folder", entries::attach_profile_folder},
    // XML sources
    CommandRoute{"create_xml_source", entries::create_xml_source},
    CommandRoute{"list_xml_sources", entries::list_xml_sources},
    CommandRoute{"update_xml_source_product_node_path", entries::update_xml_source_product_node_path},
    CommandRoute{"update_xml_source_url", entries::update_xml_source_url},
    CommandRoute{"delete_xml_source", entries::delete_xml_source},
    CommandRoute{"save_field_mappings", entries::save_field_mappings},
    CommandRoute{"list_field_mappings", entries::list_field_mappings},
    CommandRoute{"analyze_xml_url", entries::analyze_xml_url},
    CommandRoute{"analyze_xml_source", entries::analyze_xml_source},
    CommandRoute{"simulate_xml_template", entries::simulate_xml_template},
    CommandRoute{"simulate_xml_source", entries::simulate_xml_source},
    CommandRoute{"get_xml_source_health_report", entries::get_xml_source_health_report},
    CommandRoute{"analyze_xml_catalog_matches", entries::analyze_xml_catalog_matches},
    CommandRoute{"save_xml_catalog_mappings", entries::save_xml_catalog_mappings},
    // catalogue exports
    CommandRoute{"export_products_csv", entries::export_products_csv},
    CommandRoute{"list_export_files", entries::list_export_files},
    CommandRoute{"open_exports_folder", entries::open_exports_folder},
    CommandRoute{"export_products_xlsx", entries::export_products_xlsx},
    // marketplace adapters
    CommandRoute{"preview_product_marketplace_payload", entries::preview_product_marketplace_payload},
    // marketplace accounts and catalogue sync
    CommandRoute{"save_marketplace_account", entries::save_marketplace_account},
    CommandRoute{"list_marketplace_accounts", entries::list_marketplace_accounts},
    CommandRoute{"test_marketplace_account", entries::test_marketplace_account},
    CommandRoute{"sync_marketplace_catalog", entries::sync_marketplace_catalog},
    CommandRoute{"sync_trendyol_categories_to_local", entries::sync_trendyol_categories_to_local},
    CommandRoute{"list_marketplace_categories", entries::list_marketplace_categories},
    CommandRoute{"sync_trendyol_brands_to_local", entries::sync_trendyol_brands_to_local},
    // product readiness
    CommandRoute{"list_product_readiness", entries::list_product_readiness},
    CommandRoute{"check_product_readiness", entries::check_product_readiness},
    // listed-product import
    CommandRoute{"get_trendyol_published_product_counts", entries::get_trendyol_published_product_counts},
    CommandRoute{"import_trendyol_published_products", entries::import_trendyol_published_products},
    CommandRoute{"save_published_product_manual_match", entries::save_published_product_manual_match},
    // publication matrix, sync listings, management and variant links
    CommandRoute{"list_marketplace_publication_matrix", entries::list_marketplace_publication_matrix},
    CommandRoute{"count_failed_publications", entries::count_failed_publications},
    CommandRoute{"list_marketplace_publish_syncs", entries::list_marketplace_publish_syncs},
    CommandRoute{"list_product_marketplace_syncs", entries::list_product_marketplace_syncs},
    CommandRoute{"update_product_marketplace_management", entries::update_product_marketplace_management},
    CommandRoute{"list_marketplace_variant_links", entries::list_marketplace_variant_links},
    CommandRoute{"delete_marketplace_variant_link", entries::delete_marketplace_variant_link},
    CommandRoute{"refresh_trendyol_approvals", entries::refresh_trendyol_approvals},
    // products, variants and images
    CommandRoute{"list_products", entries::list_products},
    CommandRoute{"count_product_pool", entries::count_product_pool},
    CommandRoute{"list_product_variants", entries::list_product_variants},
    CommandRoute{"create_product_variant", entries::create_product_variant},
    CommandRoute{"update_product_variant", entries::update_product_variant},
    CommandRoute{"delete_products", entries::delete_products},
    CommandRoute{"delete_products_by_xml_source", entries::delete_products_by_xml_source},
    CommandRoute{"get_running_product_deletion", entries::get_running_product_deletion},
    CommandRoute{"get_primary_product_image", entries::get_primary_product_image},
    CommandRoute{"list_product_images", entries::list_product_images},
    CommandRoute{"save_primary_product_image", entries::save_primary_product_image},
    CommandRoute{"get_bunny_settings", entries::get_bunny_settings},
    CommandRoute{"save_bunny_settings", entries::save_bunny_settings},
    CommandRoute{"upload_product_image_to_bunny", entries::upload_product_image_to_bunny},
    CommandRoute{"create_supplier", entries::create_supplier},
    CommandRoute{"list_suppliers", entries::list_suppliers},
    CommandRoute{"create_manual_product", entries::create_manual_product},
    CommandRoute{"update_product", entries::update_product},
    // local catalogue and mappings
    CommandRoute{"list_local_brands", entries::list_local_brands},
    CommandRoute{"search_local_brands", entries::search_local_brands},
    CommandRoute{"save_local_brand", entries::save_local_brand},
    CommandRoute{"update_local_brand", entries::update_local_brand},
    CommandRoute{"delete_local_brand", entries::delete_local_brand},
    CommandRoute{"list_source_brands", entries::list_source_brands},
    CommandRoute{"list_local_categories", entries::list_local_categories},
    CommandRoute{"search_local_categories", entries::search_local_categories},
    CommandRoute{"save_local_category", entries::save_local_category},
    CommandRoute{"update_local_category", entries::update_local_category},
    CommandRoute{"delete_local_category", entries::delete_local_category},
    CommandRoute{"list_source_categories", entries::list_source_categories},
    CommandRoute{"list_local_options", entries::list_local_options},
    CommandRoute{"save_local_option", entries::save_local_option},
    CommandRoute{"list_local_option_values", entries::list_local_option_values},
    CommandRoute{"save_local_option_value", entries::save_local_option_value},
    CommandRoute{"list_brand_mappings", entries::list_brand_mappings},
    CommandRoute{"save_brand_mapping", entries::save_brand_mapping},
    CommandRoute{"list_category_mappings", entries::list_category_mappings},
    CommandRoute{"save_category_mapping", entries::save_category_mapping},
    CommandRoute{"list_attribute_mappings", entries::list_attribute_mappings},
    CommandRoute{"save_attribute_mapping", entries::save_attribute_mapping},
    CommandRoute{"list_attribute_value_mappings", entries::list_attribute_value_mappings},
    CommandRoute{"save_attribute_value_mapping", entries::save_attribute_value_mapping},
    CommandRoute{"list_marketplaces", entries::list_marketplaces},
    CommandRoute{"list_marketplace_brands", entries::list_marketplace_brands},
    CommandRoute{"list_marketplace_category_attributes", entries::list_marketplace_category_attributes},
    CommandRoute{"list_marketplace_attribute_values", entries::list_marketplace_attribute_values},
    // XML import runs and price/stock changes
    CommandRoute{"import_xml_source", entries::import_xml_source},
    CommandRoute{"list_xml_price_stock_changes", entries::list_xml_price_stock_changes},
    CommandRoute{"count_xml_price_stock_changes", entries::count_xml_price_stock_changes},
    CommandRoute{"list_xml_price_stock_change_history", entries::list_xml_price_stock_change_history},
    CommandRoute{"enqueue_xml_price_stock_changes", entries::enqueue_xml_price_stock_changes},
    CommandRoute{"update_xml_source_missing_policy", entries::update_xml_source_missing_policy},
    // job queue and runner
    CommandRoute{"run_next_job", entries::run_next_job},
    CommandRoute{"run_due_jobs", entries::run_due_jobs},
    CommandRoute{"enqueue_import_xml_source", entries::enqueue_import_xml_source},
    CommandRoute{"enqueue_marketplace_batch_recheck", entries::enqueue_marketplace_batch_recheck},
    CommandRoute{"enqueue_publish_product", entries::enqueue_publish_product},
    CommandRoute{"enqueue_publish_products_batch", entries::enqueue_publish_products_batch},
    CommandRoute{"enqueue_sync_price_stock", entries::enqueue_sync_price_stock},
    CommandRoute{"enqueue_open_marketplace_product_sale", entries::enqueue_open_marketplace_product_sale},
    CommandRoute{"enqueue_close_marketplace_product_sale", entries::enqueue_close_marketplace_product_sale},
    CommandRoute{"list_jobs", entries::list_jobs},
    CommandRoute{"count_jobs", entries::count_jobs},
    CommandRoute{"clear_jobs", entries::clear_jobs},
    CommandRoute{"retry_failed_job", entries::retry_failed_job},
    // orders and invoices
    CommandRoute{"import_marketplace_orders", entries::import_marketplace_orders},
    CommandRoute{"orders_invoices_overview", entries::orders_invoices_overview},
    CommandRoute{"search_marketplace_orders", entries::search_marketplace_orders},
    CommandRoute{"marketplace_order_detail", entries::marketplace_order_detail},
    CommandRoute{"confirm_order_payable", entries::confirm_order_payable},
    CommandRoute{"enqueue_orders_invoice_workflow", entries::enqueue_orders_invoice_workflow},
    // invoices and invoice provider accounts
    CommandRoute{"create_invoice_draft_for_order", entries::create_invoice_draft_for_order},
    CommandRoute{"create_invoice_drafts_for_pending_orders",
                 entries::create_invoice_drafts_for_pending_orders},
    CommandRoute{"issue_invoice", entries::issue_invoice},
    CommandRoute{"issue_draft_invoices", entries::issue_draft_invoices},
    CommandRoute{"submit_invoice_to_marketplace", entries::submit_invoice_to_marketplace},
    CommandRoute{"set_invoice_document_link", entries::set_invoice_document_link},
    CommandRoute{"submit_issued_invoices_to_marketplace", entries::submit_issued_invoices_to_marketplace},
    CommandRoute{"list_invoice_provider_accounts", entries::list_invoice_provider_accounts},
    CommandRoute{"save_invoice_provider_account", entries::save_invoice_provider_account},
};

}  // namespace

// The span points at a constant with static storage whose names are string literals, so it stays
// valid for the whole run. The router depends on this, since it keeps pointers to the rows and
// uses their names as its lookup keys. The table itself is private to this unit, and callers get a
// read-only view of it. Because the table is a compile-time constant, the function can be called
// even while other globals are still being initialised. Returning a temporary or a rebuilt table
// instead would leave the router with dangling pointers.
std::span<const CommandRoute> command_table() { return kTable; }

}  // namespace velmora
