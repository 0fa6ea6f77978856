// Commands of this area: argument and answer types, named as the native records.

import type { DeletedCountResult } from './jobs';
import type { SaveXmlCatalogMappingsRequest, XmlCatalogMatchAnalysis } from './xmlCatalogMatches';
import type {
  FieldMappingRow,
  SaveFieldMappingsRequest,
  SimulateXmlTemplateRequest,
  XmlPreview,
  XmlStructureAnalysis,
} from './xmlTemplates';

/** A supplier (`list_suppliers`). */
/** `UpdateXmlSourceUrlRequest`: a URL source's new feed address. */
export interface UpdateXmlSourceUrlRequest {
  xml_source_id: number;
  source_url: string;
}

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
  /** The stock a feed's "in stock" words ("Var", "Stokta") stand for. */
  /** Null when the seller gave none. */
  in_stock_quantity: number | null;
  /** 1 when the feed's prices exclude VAT: the import adds each variant's VAT. */
  prices_exclude_vat: number;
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
  /** The source's field mappings: without one every import fails. */
  field_mapping_count: number;
  /** The error of the source's newest failed import job, or null. */
  last_failed_import_job_message: string | null;
  /** Why the newest import run failed (a feed that could not be fetched included), or null. */
  last_import_error_message: string | null;
  /** Why the source's queued import job failed its last attempt (it waits for its retry), or null. */
  active_import_job_error: string | null;
  /** When and why the feed last could not be fetched or read, while no import has started since; null otherwise. */
  last_fetch_failed_at: string | null;
  last_fetch_error: string | null;
  created_at: string;
  updated_at: string;
}

/** One item line of an import run. */
export interface XmlImportItemOutcome {
  status: string;
  /** What the run did with the item ("created", "updated", ...), when it says. */
  outcome: string | null;
  product_name: string | null;
  external_product_code: string | null;
  external_variant_code: string | null;
  group_code: string | null;
  message: string | null;
  /** What the item could not take whole, for an item imported all the same. */
  warning?: string | null;
}

/** What the missing-product policy did after a run. */
export interface XmlMissingSummary {
  previous_product_count: number;
  xml_product_count: number;
  missing_products: number;
  missing_variants: number;
  passive_products: number;
  stock_zero_variants: number;
  marketplace_jobs_queued: number;
  safety_blocked: boolean;
  message: string | null;
}

/** The price/stock changes a run detected. */
export interface XmlPriceStockSummary {
  changed_products: number;
  changed_variants: number;
  marketplace_jobs_queued: number;
  message: string | null;
}

/** The item outcomes an import answer leaves out of `items`, counted by status. */
export interface XmlImportUnlistedItems {
  total: number;
  success: number;
  skipped: number;
  failed: number;
}

/** A field set by hand that an import overwrote with the feed's value, or kept (`XmlOverwrittenHandEdit`). */
export interface XmlOverwrittenHandEdit {
  product_id: number;
  variant_id: number;
  product_name: string;
  variant_label: string | null;
  field: string;
  field_label: string;
}

/** What an import did with the fields the seller set by hand (`XmlHandEditSummary`). */
export interface XmlHandEditSummary {
  kept_fields: number;
  overwritten_fields: number;
  overwritten: XmlOverwrittenHandEdit[];
  message: string | null;
  /** Fields set by hand that the import kept: a product's brand, category, name,
   * description and option names, and a variant's price, stock or measure while its feed
   * gives what it gave when the seller set it. */
  kept_product_fields: number;
  /** The first of them, named. */
  kept: XmlOverwrittenHandEdit[];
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
  /** The first 1,000 outcomes in feed order, then failed ones up to 1,000 more. */
  items: XmlImportItemOutcome[];
  missing_summary: XmlMissingSummary | null;
  price_stock_summary: XmlPriceStockSummary | null;
  /** Variant rows the kept items wrote (a product without variant nodes counts one). */
  written_variants: number;
  /** The outcomes `items` leaves out. */
  unlisted_items: XmlImportUnlistedItems;
  /** What became of the fields the seller set by hand (read as none when left out). */
  hand_edits?: XmlHandEditSummary;
  /** Items imported with a warning (no price, a bad or shared barcode, a cut text). */
  warning_items?: number;
  /** The first 20 of them, "product: reasons", in feed order. */
  first_warnings?: string[];
}

/** The members of an XML source row that the wizard and the health report read. */
export type XmlSourceSummary = Pick<
  XmlSourceRow,
  | 'id'
  | 'name'
  | 'source_type'
  | 'source_url'
  | 'product_count'
  | 'catalog_ready_count'
  | 'catalog_pending_count'
  | 'catalog_category_ready_count'
  | 'catalog_brand_ready_count'
> &
  Partial<Pick<XmlSourceRow, ImportFailureField | 'prices_exclude_vat'>>;

/** The members that tell whether, and why, a source's last import failed. */
export type ImportFailureField =
  | 'last_import_status'
  | 'last_import_error_message'
  | 'last_failed_import_job_message'
  | 'active_import_job_status'
  | 'active_import_job_count'
  | 'active_import_job_error'
  | 'last_fetch_failed_at'
  | 'last_fetch_error';

export interface XmlMatchIssue {
  source_value: string;
  product_count: number;
  best_candidate: string | null;
  score: number;
  severity: string;
  explanation: string;
  action_label: string;
}

export interface XmlProductIssue {
  product_id: number;
  product_name: string;
  sku: string | null;
  barcode: string | null;
  category_path: string | null;
  brand: string | null;
  issue_type: string;
  explanation: string;
  action_label: string;
}

export interface XmlSourceHealthReport {
  xml_source_id: number;
  product_count: number;
  variant_count: number;
  catalog_ready_count: number;
  catalog_pending_count: number;
  category_ready_count: number;
  category_missing_count: number;
  brand_ready_count: number;
  brand_missing_count: number;
  image_missing_count: number;
  price_missing_count: number;
  stock_missing_count: number;
  barcode_missing_count: number;
  unmatched_categories: XmlMatchIssue[];
  unmatched_brands: XmlMatchIssue[];
  sample_product_issues: XmlProductIssue[];
  /** Items the last finished import took with a warning, and the first of their texts. */
  import_warning_count?: number;
  import_warnings?: string[];
}

/** `create_supplier`. */
export interface CreateSupplierRequest {
  name: string;
  code: string | null;
  website: string | null;
}

/** `create_xml_source`. */
export interface CreateXmlSourceRequest {
  supplier_id: number;
  name: string;
  source_type: string;
  source_url: string | null;
  file_path: string | null;
  product_node_path: string | null;
  variant_mode: string;
  group_code_field: string | null;
}

/** `delete_xml_source`. */
export interface DeleteXmlSourceRequest {
  id: number;
  delete_products: boolean;
}

/** `update_xml_source_product_node_path`. */
export interface UpdateXmlSourceProductNodePathRequest {
  xml_source_id: number;
  product_node_path: string;
}

/** `update_xml_source_missing_policy`: every key required; a number sent as null is
 *  refused by the native side with its argument error. */
export interface UpdateXmlSourceMissingPolicyRequest {
  xml_source_id: number;
  missing_product_policy: string;
  missing_grace_days: number | null;
  missing_drop_threshold_percent: number | null;
  missing_send_stock_zero: boolean;
  missing_auto_passive: boolean;
  price_stock_update_policy: string;
  price_stock_check_enabled: boolean;
  price_stock_check_interval_minutes: number | null;
  /** The stock "in stock" words stand for; null for none (such a variant's stock is unknown). */
  in_stock_quantity: number | null;
  prices_exclude_vat?: boolean;
}

/** `delete_products_by_xml_source`. */
export interface DeleteProductsByXmlSourceRequest {
  xml_source_id: number;
}

/** `analyze_xml_catalog_matches`. */
export interface AnalyzeXmlCatalogMatchesRequest {
  xml_source_id: number;
}

/** `get_xml_source_health_report`. */
export interface XmlSourceHealthReportRequest {
  xml_source_id: number;
}

/** `analyze_xml_url`. */
export interface AnalyzeXmlUrlRequest {
  source_url: string;
}

type NoArgs = Record<string, never>;

export interface XmlSourceCommands {
  list_suppliers: { args: NoArgs; answer: SupplierRow[] };
  create_supplier: { args: { request: CreateSupplierRequest }; answer: SupplierRow };
  list_xml_sources: { args: NoArgs; answer: XmlSourceRow[] };
  create_xml_source: { args: { request: CreateXmlSourceRequest }; answer: XmlSourceRow };
  delete_xml_source: { args: { request: DeleteXmlSourceRequest }; answer: DeletedCountResult };
  delete_products_by_xml_source: { args: { request: DeleteProductsByXmlSourceRequest }; answer: DeletedCountResult };
  analyze_xml_url: { args: { request: AnalyzeXmlUrlRequest }; answer: XmlStructureAnalysis };
  analyze_xml_source: { args: { sourceId: number }; answer: XmlStructureAnalysis };
  update_xml_source_product_node_path: {
    args: { request: UpdateXmlSourceProductNodePathRequest };
    answer: XmlSourceRow;
  };
  /** `update_xml_source_url`: a URL source's new feed address; its failed fetch is forgotten. */
  update_xml_source_url: {
    args: { request: UpdateXmlSourceUrlRequest };
    answer: XmlSourceRow;
  };
  list_field_mappings: { args: { xmlSourceId: number }; answer: FieldMappingRow[] };
  save_field_mappings: { args: { request: SaveFieldMappingsRequest }; answer: FieldMappingRow[] };
  simulate_xml_template: { args: { request: SimulateXmlTemplateRequest }; answer: XmlPreview };
  analyze_xml_catalog_matches: { args: { request: AnalyzeXmlCatalogMatchesRequest }; answer: XmlCatalogMatchAnalysis };
  save_xml_catalog_mappings: { args: { request: SaveXmlCatalogMappingsRequest }; answer: XmlCatalogMatchAnalysis };
  update_xml_source_missing_policy: {
    args: { request: UpdateXmlSourceMissingPolicyRequest };
    answer: XmlSourceRow;
  };
  get_xml_source_health_report: { args: { request: XmlSourceHealthReportRequest }; answer: XmlSourceHealthReport };
  import_xml_source: { args: { sourceId: number }; answer: XmlImportResult };
}
