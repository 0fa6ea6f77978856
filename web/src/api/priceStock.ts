// Commands of this area: argument and answer types, named as the native records.

/** A detected price/stock change with its latest marketplace and job state. */
export interface XmlPriceStockChangeRow {
  id: number;
  xml_source_id: number | null;
  xml_source_name: string | null;
  supplier_name: string | null;
  product_id: number;
  product_name: string;
  variant_id: number | null;
  sku: string | null;
  barcode: string | null;
  external_variant_code: string | null;
  change_type: string;
  old_sale_price: number | null;
  new_sale_price: number | null;
  old_stock_quantity: number | null;
  new_stock_quantity: number | null;
  old_currency: string | null;
  new_currency: string | null;
  status: string;
  detected_at: string;
  processed_at: string | null;
  marketplace_summary: string | null;
  last_price_stock_status: string | null;
  last_price_stock_message: string | null;
  last_price_stock_batch_id: string | null;
  last_price_stock_batch_status: string | null;
  last_price_stock_synced_at: string | null;
  queued_job_id: number | null;
  queued_job_status: string | null;
  queued_job_message: string | null;
  queued_job_updated_at: string | null;
  queued_job_attempt_count: number | null;
  queued_job_max_attempts: number | null;
  /** When a send of the product that waits for its planned retry goes out again; null when none waits. */
  price_stock_retry_at?: string | null;
  /** "{marketplace}: {barcode}" of each listing that knows the variant by another barcode, ", "-joined. */
  listing_barcodes?: string | null;
}

/** One send-history entry of a change. */
export interface PriceStockChangeHistoryRow {
  id: number;
  change_id: number;
  product_id: number;
  variant_id: number | null;
  job_id: number | null;
  marketplace_id: number | null;
  marketplace_name: string | null;
  event_type: string;
  status: string;
  message: string | null;
  batch_id: string | null;
  batch_status: string | null;
  created_at: string;
}

/** One change of a queueing request with what was queued for it. */
export interface PriceStockChangeQueueItem {
  change_id: number;
  product_id: number | null;
  product_name: string | null;
  marketplace_count: number;
  queued_job_count: number;
  status: string;
  reason: string;
  marketplace_names: string | null;
}

/** Answer of `enqueue_xml_price_stock_changes`. */
export interface EnqueueXmlPriceStockChangesResult {
  selected_changes: number;
  affected_products: number;
  marketplace_jobs_queued: number;
  skipped_products: number;
  items: PriceStockChangeQueueItem[];
  message: string;
}

/** The statuses and change types `list_xml_price_stock_changes` filters by. */
export type ChangeStatusFilter = 'pending' | 'queued' | 'completed' | 'failed' | 'all';
export type ChangeTypeFilter = 'all' | 'price' | 'stock' | 'price_stock';

/** What `enqueue_xml_price_stock_changes` sends: prices and stocks, or stocks only. */
export type EnqueueScope = 'price_stock' | 'stock_only';

/** `list_xml_price_stock_changes`: no source lists every source's changes. */
export interface ListXmlPriceStockChangesRequest {
  xml_source_id: number | null;
  status: ChangeStatusFilter;
  change_type: ChangeTypeFilter;
  limit: number;
}

/** `enqueue_xml_price_stock_changes`. */
export interface EnqueueXmlPriceStockChangesRequest {
  change_ids: number[];
  scope: EnqueueScope;
}

/** `count_xml_price_stock_changes`: the totals of each status under a source and type filter. */
export interface XmlPriceStockChangeCounts {
  pending: number;
  queued: number;
  completed: number;
  failed: number;
}

export interface PriceStockCommands {
  list_xml_price_stock_changes: { args: { request: ListXmlPriceStockChangesRequest }; answer: XmlPriceStockChangeRow[] };
  count_xml_price_stock_changes: { args: { request: ListXmlPriceStockChangesRequest }; answer: XmlPriceStockChangeCounts };
  enqueue_xml_price_stock_changes: {
    args: { request: EnqueueXmlPriceStockChangesRequest };
    answer: EnqueueXmlPriceStockChangesResult;
  };
  list_xml_price_stock_change_history: { args: { changeId: number }; answer: PriceStockChangeHistoryRow[] };
}
