// Commands of the listed-product import: argument and answer types, named as the native records.

/** Listing counts of a marketplace account (`PublishedProductCounts`). */
export interface PublishedProductCounts {
  total: number;
  on_sale: number;
  not_on_sale: number;
  /** Listings Trendyol has locked; an import counts them from each listing's own fields. */
  locked: number;
  /** Listings the seller archived; counted as `locked`. */
  archived: number;
}

/** One listing as the import handled it (`PublishedProductRow`). */
export interface PublishedProductRow {
  marketplace_product_id: string | null;
  product_main_id: string | null;
  name: string;
  barcode: string | null;
  sku: string | null;
  brand: string | null;
  category: string | null;
  /** `auto_matched`, `created`, `manual_review`, `ignored` or `failed`. */
  status: string;
  local_product_id: number | null;
  local_variant_id: number | null;
  reason: string;
}

/** The listings an import answer leaves out of `items`, counted by status (`PublishedUnlistedItems`). */
export interface PublishedUnlistedItems {
  total: number;
  auto_matched: number;
  created: number;
  manual_review: number;
  ignored: number;
  failed: number;
}

/** The answer of `import_trendyol_published_products` (`PublishedProductImportResult`). */
export interface PublishedProductImportResult {
  counts: PublishedProductCounts | null;
  fetched_products: number;
  fetched_variants: number;
  auto_matched_variants: number;
  created_products: number;
  created_variants: number;
  manual_review_products: number;
  ignored_products: number;
  /** Listings whose writes failed and were rolled back alone. */
  failed_products: number;
  /** The first 1,000 listings, then failed and manual-review ones up to 1,000 more. */
  items: PublishedProductRow[];
  message: string;
  /** The listings `items` leaves out. */
  unlisted_items: PublishedUnlistedItems;
  /** Listings Trendyol stated that the reading did not reach (it stopped short). */
  unread_listings: number;
}

/** `save_published_product_manual_match` (`SavePublishedProductManualMatchRequest`). */
export interface SavePublishedProductManualMatchRequest {
  account_id: number;
  marketplace_product_id: string | null;
  product_main_id: string | null;
  barcode: string | null;
  sku: string | null;
  local_product_id: number;
  local_variant_id: number | null;
  marketplace_product_name: string | null;
}

/** `PublishedProductManualMatchResult`. */
export interface PublishedProductManualMatchResult {
  product_id: number;
  variant_id: number | null;
  external_product_id: string;
  message: string;
}

/** `get_trendyol_published_product_counts`. */
export interface PublishedProductCountsRequest {
  account_id: number;
}

/** `import_trendyol_published_products`; no `max_pages` reads every page. */
export interface ImportPublishedProductsRequest {
  account_id: number;
  create_missing: boolean;
  max_pages?: number | null;
}

export interface PublishedImportCommands {
  get_trendyol_published_product_counts: {
    args: { request: PublishedProductCountsRequest };
    answer: PublishedProductCounts;
  };
  import_trendyol_published_products: {
    args: { request: ImportPublishedProductsRequest };
    answer: PublishedProductImportResult;
  };
  save_published_product_manual_match: {
    args: { request: SavePublishedProductManualMatchRequest };
    answer: PublishedProductManualMatchResult;
  };
}
