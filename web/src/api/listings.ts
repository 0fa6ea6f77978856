// Commands of the listings: the publication matrix, the sync records of a marketplace or
// a product, the management switch, and the price/stock and sale jobs. Named as the
// native records.
import type { JobRow } from './jobs';

/** One connected marketplace account: a column of the matrix (`MarketplaceAccountOptionRow`). */
export interface MarketplaceAccountOptionRow {
  marketplace_id: number;
  marketplace_code: string;
  marketplace_name: string;
  account_id: number;
  account_name: string;
}

/** One cell of the matrix; without a sync record every field from `sync_id` on is null. */
export interface MarketplacePublicationCell extends MarketplaceAccountOptionRow {
  sync_id: number | null;
  external_product_id: string | null;
  marketplace_sale_price: number | null;
  marketplace_stock_quantity: number | null;
  marketplace_currency: string | null;
  marketplace_listing_status: string | null;
  marketplace_last_seen_at: string | null;
  is_managed: number;
  last_publish_status: string | null;
  last_publish_message: string | null;
  last_published_at: string | null;
  last_price_stock_status: string | null;
  last_price_stock_message: string | null;
  last_price_stock_synced_at: string | null;
  updated_at: string | null;
  /** The variants of the product's sends, and how many the marketplace accepted and refused. */
  sent_variant_count: number;
  accepted_variant_count: number;
  refused_variant_count: number;
  /** 1 while Trendyol has not shown the product as approved nor rejected it (an accepted price/stock update does not approve). */
  awaiting_approval: number;
  /** Trendyol's rejection reasons (a JSON array of texts) while it rejects the product; null otherwise. */
  rejection_reasons: string | null;
  /** Why the last approval read failed; null once a read succeeds. */
  approval_read_error: string | null;
  /** 1 when the product's title, description or images changed since the last send the marketplace accepted. */
  content_differs: number;
  /** When the failed price/stock update is tried again by itself; null when no retry waits. */
  price_stock_retry_at: string | null;
  /** While neither of Trendyol's filters lists the product it took: the date of that send ("Listelenmedi"). */
  approval_not_listed_at: string | null;
  /** The date of the send Trendyol left without a word for 14 days (its reads stopped); null otherwise. */
  approval_unanswered_since: string | null;
}

/** `RefreshTrendyolApprovalsRequest`: the account, and the products to read (all waiting ones without). */
export interface RefreshTrendyolApprovalsRequest {
  account_id: number;
  product_ids?: number[] | null;
}

/** One product row of the matrix (`MarketplacePublicationProductRow`). */
export interface MarketplacePublicationProductRow {
  product_id: number;
  product_name: string;
  brand: string | null;
  category_path: string | null;
  sku: string | null;
  barcode: string | null;
  variant_count: number;
  total_stock: number;
  min_sale_price: number | null;
  max_sale_price: number | null;
  currency: string | null;
  status: string;
  marketplaces: MarketplacePublicationCell[];
}

/**
 * `count_failed_publications`: publications whose last send was refused in whole or in
 * part, and those the marketplace rejected after taking them (counted once).
 */
export interface FailedPublicationCounts {
  failed_count: number;
  partial_count: number;
  rejected_count: number;
}

/** The matrix's status filter keys (`PublicationMatrixRequest.status`). */
export type PublicationStatusFilter =
  | 'all'
  | 'not_sent'
  | 'linked'
  | 'diff'
  | 'content'
  | 'failed'
  | 'managed_off'
  | 'on_sale'
  | 'awaiting'
  | 'closed';

/** `PublicationMatrixRequest`: a page of the products the search and filters keep. */
export interface PublicationMatrixRequest {
  query: string | null;
  status: PublicationStatusFilter | null;
  marketplace_id: number | null;
  offset: number | null;
  limit: number | null;
}

/** `PublicationMatrixCounts`: figures over every product the search finds, whatever the filter and page. */
export interface PublicationMatrixCounts {
  products: number;
  linked: number;
  not_sent: number;
  difference: number;
  content: number;
  failed: number;
  unmanaged: number;
  on_sale: number;
  awaiting: number;
  closed: number;
}

/** `list_marketplace_publication_matrix`. */
export interface MarketplacePublicationMatrix {
  columns: MarketplaceAccountOptionRow[];
  /** One page (200 at most) of the products that pass the search and filters. */
  products: MarketplacePublicationProductRow[];
  offset: number;
  matching_product_count: number;
  catalog_product_count: number;
  counts: PublicationMatrixCounts;
}

/** One sync record as a line of a marketplace's publish log (`PublishSyncRow`). */
export interface PublishSyncRow {
  id: number;
  product_id: number;
  marketplace_id: number;
  product_name: string;
  brand: string | null;
  category_path: string | null;
  marketplace_name: string;
  marketplace_code: string;
  external_product_id: string | null;
  last_publish_status: string | null;
  last_publish_message: string | null;
  last_published_at: string | null;
  last_publish_batch_id: string | null;
  last_publish_batch_status: string | null;
  last_publish_batch_checked_at: string | null;
  updated_at: string;
}

/** One product's sync record with one marketplace, in full (`ProductMarketplaceSyncRow`). */
export interface ProductMarketplaceSyncRow {
  id: number;
  product_id: number;
  marketplace_id: number;
  marketplace_name: string;
  marketplace_code: string;
  external_product_id: string | null;
  marketplace_sale_price: number | null;
  marketplace_stock_quantity: number | null;
  marketplace_currency: string | null;
  marketplace_listing_status: string | null;
  marketplace_last_seen_at: string | null;
  is_managed: number;
  management_note: string | null;
  management_updated_at: string | null;
  last_publish_status: string | null;
  last_publish_message: string | null;
  last_published_at: string | null;
  last_publish_batch_id: string | null;
  last_publish_batch_status: string | null;
  last_publish_batch_checked_at: string | null;
  last_price_stock_status: string | null;
  last_price_stock_message: string | null;
  last_price_stock_synced_at: string | null;
  last_price_stock_batch_id: string | null;
  last_price_stock_batch_status: string | null;
  last_price_stock_batch_checked_at: string | null;
  updated_at: string;
  /** Trendyol's rejection reasons (a JSON array of texts) while it rejects the product. */
  rejection_reasons: string | null;
}

export interface ListMarketplacePublishSyncsRequest {
  marketplace_id: number;
  status?: string | null;
  limit?: number | null;
}

export interface UpdateProductMarketplaceManagementRequest {
  sync_id: number;
  is_managed: boolean;
  note?: string | null;
}

type ProductOnMarketplace = { productId: number; marketplaceId: number };

export interface ListingCommands {
  list_marketplace_publication_matrix: {
    args: { request?: PublicationMatrixRequest };
    answer: MarketplacePublicationMatrix;
  };
  count_failed_publications: { args: Record<string, never>; answer: FailedPublicationCounts };
  list_marketplace_publish_syncs: {
    args: { request: ListMarketplacePublishSyncsRequest };
    answer: PublishSyncRow[];
  };
  list_product_marketplace_syncs: { args: { productId: number }; answer: ProductMarketplaceSyncRow[] };
  update_product_marketplace_management: {
    args: { request: UpdateProductMarketplaceManagementRequest };
    answer: ProductMarketplaceSyncRow;
  };
  enqueue_marketplace_batch_recheck: {
    args: { productId: number; marketplaceId: number; operation: string; batchRequestId: string };
    answer: JobRow;
  };
  enqueue_sync_price_stock: { args: ProductOnMarketplace; answer: JobRow };
  enqueue_open_marketplace_product_sale: { args: ProductOnMarketplace; answer: JobRow };
  enqueue_close_marketplace_product_sale: { args: ProductOnMarketplace; answer: JobRow };
  /** Reads Trendyol's word again on the chosen (or every) waiting product of the account. */
  refresh_trendyol_approvals: {
    args: { request: RefreshTrendyolApprovalsRequest };
    answer: JobRow;
  };
}
