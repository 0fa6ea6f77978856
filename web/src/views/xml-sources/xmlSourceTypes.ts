// Records of the XML sources area as the interface reads them.

/** A supplier (`list_suppliers`). */
export interface SupplierRow {
  id: number;
  name: string;
  code: string | null;
  website: string | null;
  is_active: number;
  created_at: string;
  updated_at: string;
}

/** An XML source with its catalogue, import and price/stock counters (`list_xml_sources`). */
export interface XmlSourceRow {
  id: number;
  supplier_id: number;
  supplier_name: string;
  name: string;
  source_type: string;
  source_url: string | null;
  file_path: string | null;
  product_node_path: string | null;
  variant_mode: string;
  group_code_field: string | null;
  is_active: number;
  product_count: number;
  catalog_category_ready_count: number;
  catalog_brand_ready_count: number;
  catalog_ready_count: number;
  catalog_pending_count: number;
  last_imported_at: string | null;
  missing_product_policy: string | null;
  missing_grace_days: number | null;
  missing_drop_threshold_percent: number | null;
  missing_send_stock_zero: number;
  missing_auto_passive: number;
  price_stock_update_policy: string | null;
  price_stock_check_enabled: number;
  price_stock_check_interval_minutes: number | null;
  last_price_stock_checked_at: string | null;
  last_import_status: string | null;
  pending_price_stock_changes: number;
  queued_price_stock_changes: number;
  failed_price_stock_changes: number;
  last_price_stock_change_at: string | null;
  active_import_job_status: string | null;
  active_import_job_count: number;
  last_import_total_items: number;
  last_import_imported_items: number;
  last_import_failed_items: number;
  last_import_created_items: number;
  last_import_updated_items: number;
  last_import_skipped_items: number;
  created_at: string;
  updated_at: string;
}

/** One item line of an import run. */
export interface XmlImportItem {
  status: string;
  product_name: string | null;
  external_product_code: string | null;
  external_variant_code: string | null;
  group_code: string | null;
  message: string | null;
}

/** What the missing-product policy did after a run. */
export interface XmlMissingSummary {
  previous_product_count: number;
  xml_product_count: number;
  missing_products: number;
  stock_zero_variants: number;
  marketplace_jobs_queued: number;
  safety_blocked: boolean;
  message: string;
}

/** The price/stock changes a run detected. */
export interface XmlPriceStockSummary {
  changed_products: number;
  changed_variants: number;
  marketplace_jobs_queued: number;
  message: string;
}

/** Answer of `import_xml_source`. */
export interface XmlImportResult {
  batch_id: number;
  total_items: number;
  imported_items: number;
  failed_items: number;
  created_items: number;
  updated_items: number;
  skipped_items: number;
  product_node_path: string | null;
  first_error_message: string | null;
  items: XmlImportItem[];
  missing_summary: XmlMissingSummary | null;
  price_stock_summary: XmlPriceStockSummary | null;
}

/** A feed value (category path, brand, option value) with its stored decision. */
export interface XmlValueMatch {
  source_value: string;
  product_count: number;
  matched_id: number | null;
  matched_label: string | null;
  score: number;
  will_create_new: boolean;
  is_saved: boolean;
  suggestions: { id: number; label: string; score: number }[];
}

/** An option name of the feed with its stored decision and values. */
export interface XmlOptionMatch {
  source_name: string;
  usage_count: number;
  matched_id: number | null;
  matched_label: string | null;
  score: number;
  will_create_new: boolean;
  is_saved: boolean;
  rejected: boolean;
  suggestions: { id: number; label: string; score: number }[];
  values: XmlValueMatch[];
}

/** Answer of `analyze_xml_catalog_matches`. */
export interface XmlCatalogMatchAnalysis {
  categories: XmlValueMatch[];
  brands: XmlValueMatch[];
  options: XmlOptionMatch[];
  apply_summary: unknown;
}

/** The answer of the two deletion commands. */
export interface DeletedCountResult {
  deleted_count: number;
}
