// Commands of the marketplace accounts: argument and answer types, named as the native records.

/** One account with its marketplace; `credentials_encrypted` only says where the keys are
 *  kept ("local-db", "legacy-keychain", "missing-key": saved but not found in this data folder, "awaiting-copy": waiting for the copy from the folder this one was copied from, or none), never the keys (`MarketplaceAccountRow`).
 *  `key_refused_at` / `key_refused_road`: when and on which road the marketplace last refused
 *  the key (a 401), until one of its calls is taken again. */
export interface MarketplaceAccountRow {
  id: number;
  marketplace_id: number;
  marketplace_name: string;
  marketplace_code: string;
  name: string;
  credentials_encrypted: string | null;
  settings: string | null;
  is_active: number;
  created_at: string;
  updated_at: string;
  key_refused_at: string | null;
  key_refused_road: string | null;
}

/** `credentials` and `settings` are JSON texts; null credentials keep the stored ones. */
export interface SaveMarketplaceAccountRequest {
  id: number | null;
  marketplace_id: number;
  name: string;
  credentials: string | null;
  settings: string | null;
  is_active: boolean;
  /** New credentials are tested before they are kept; a failed test keeps nothing. */
  verify?: boolean;
}

export interface TestMarketplaceAccountRequest {
  account_id: number;
}

export interface MarketplaceAccountTestResult {
  success: boolean;
  marketplace_name: string;
  message: string;
  category_count: number;
  brand_count: number;
}

export interface MarketplaceCatalogSyncResult {
  marketplace_id: number;
  marketplace_name: string;
  adapter_code: string;
  account_id: number | null;
  category_count: number;
  brand_count: number;
  synced_at: string;
  /** The mapped categories (full paths) whose required attributes this sync changed. */
  changed_required_categories: string[];
}

/** Payload of `marketplace-catalog-sync-progress`. */
export interface MarketplaceCatalogSyncProgress {
  phase: string;
  message: string;
  current: number;
  total: number;
  percent: number;
}

export const MARKETPLACE_CATALOG_SYNC_PROGRESS = 'marketplace-catalog-sync-progress';

export interface TrendyolCatalogSyncResult {
  marketplace_id: number;
  marketplace_name: string;
  category_count: number;
  brand_count: number;
  synced_at: string;
}

/** One category of a marketplace's synced catalogue (`MarketplaceCategoryRow`). */
export interface MarketplaceCategoryRow {
  id: number;
  marketplace_id: number;
  marketplace_category_id: string;
  parent_category_id: string | null;
  name: string;
  full_path: string | null;
  is_leaf: number;
  last_synced_at: string | null;
}

/** One link between a marketplace listing and a local product or variant. */
export interface MarketplaceVariantLinkRow {
  id: number;
  marketplace_id: number;
  marketplace_code: string;
  marketplace_account_id: number | null;
  product_id: number;
  variant_id: number | null;
  external_product_id: string;
  marketplace_product_name: string | null;
  barcode: string | null;
  sku: string | null;
  match_source: string;
  status: string;
  local_product_name: string;
  local_variant_sku: string | null;
  local_variant_barcode: string | null;
  local_variant_code: string | null;
  updated_at: string;
}

type NoArgs = Record<string, never>;

/** `list_marketplace_variant_links`. */
export interface ListMarketplaceVariantLinksRequest {
  account_id: number;
}

/** `delete_marketplace_variant_link`. */
export interface DeleteMarketplaceVariantLinkRequest {
  id: number;
}

export interface MarketplaceAccountCommands {
  save_marketplace_account: { args: { request: SaveMarketplaceAccountRequest }; answer: MarketplaceAccountRow[] };
  list_marketplace_accounts: { args: NoArgs; answer: MarketplaceAccountRow[] };
  test_marketplace_account: { args: { request: TestMarketplaceAccountRequest }; answer: MarketplaceAccountTestResult };
  sync_marketplace_catalog: { args: { marketplaceId: number }; answer: MarketplaceCatalogSyncResult };
  sync_trendyol_categories_to_local: { args: NoArgs; answer: TrendyolCatalogSyncResult };
  sync_trendyol_brands_to_local: { args: NoArgs; answer: TrendyolCatalogSyncResult };
  /** With a non-blank `query`: categories whose path (Turkish-folded) starts with it, then those holding it. */
  list_marketplace_categories: { args: { marketplaceId: number; query?: string }; answer: MarketplaceCategoryRow[] };
  list_marketplace_variant_links: { args: { request: ListMarketplaceVariantLinksRequest }; answer: MarketplaceVariantLinkRow[] };
  delete_marketplace_variant_link: { args: { request: DeleteMarketplaceVariantLinkRequest }; answer: MarketplaceVariantLinkRow[] };
}
