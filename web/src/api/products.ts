// Commands of this area: argument and answer types, named as the native records.

import type { DeletedCountResult } from './jobs';

/** A product of the pool with its variant, stock, price and marketplace summaries (`ProductListRow`). */
export interface ProductListRow {
  id: number;
  supplier_name: string;
  xml_source_name: string;
  xml_source_id: number;
  external_product_code: string | null;
  group_code: string | null;
  name: string;
  description: string | null;
  brand: string | null;
  category_path: string | null;
  option_1_name: string | null;
  option_2_name: string | null;
  option_3_name: string | null;
  warranty_period_months: number | null;
  shipping_time_days: number | null;
  cargo_company: string | null;
  cargo_payment_type: string | null;
  product_condition: string | null;
  origin_country: string | null;
  gtin: string | null;
  status: string;
  variant_count: number;
  total_stock: number;
  /** Variants whose stock is unknown (the feed said only "in stock"); total_stock leaves them out. */
  unknown_stock_variants: number;
  min_sale_price: number | null;
  max_sale_price: number | null;
  currency: string | null;
  marketplace_sync_count: number;
  marketplace_codes: string | null;
  marketplace_names: string | null;
  marketplace_last_statuses: string | null;
  marketplace_last_published_at: string | null;
  marketplace_sale_prices: string | null;
  marketplace_stock_quantities: string | null;
  marketplace_currencies: string | null;
  marketplace_listing_statuses: string | null;
  marketplace_managed_flags: string | null;
  marketplace_last_seen_at: string | null;
  last_seen_at: string | null;
  updated_at: string;
  /** Totals of everything the filters select, beyond the listed rows (the same on every row). */
  matching_product_count: number;
  matching_variant_count: number;
  matching_stock_total: number;
  matching_active_product_count: number;
  matching_unknown_stock_variants: number;
}

/** A variant of a product (`ProductVariantRow`). */
export interface ProductVariantRow {
  id: number;
  product_id: number;
  external_variant_code: string | null;
  sku: string | null;
  barcode: string | null;
  option_1_name: string | null;
  option_1_value: string | null;
  option_2_name: string | null;
  option_2_value: string | null;
  option_3_name: string | null;
  option_3_value: string | null;
  purchase_price: number | null;
  sale_price: number | null;
  currency: string;
  tax_rate: number | null;
  stock_quantity: number;
  /** 1 when no stock figure is known (the feed said only "in stock"): stock_quantity means nothing. */
  stock_unknown: number;
  weight: number | null;
  desi: number | null;
  status: string;
  image_url: string | null;
  last_seen_at: string | null;
  updated_at: string;
  /** The fields the seller set by hand, ","-joined column names. */
  hand_edited_fields: string | null;
  /** The feed's own SKU and barcode where they differ from those set by hand. */
  feed_sku: string | null;
  feed_barcode: string | null;
  /** "{marketplace}: {barcode}" of each listing that knows the variant by another barcode, ", "-joined. */
  listing_barcodes: string | null;
}

/** `count_product_pool`: the whole pool of the profile, whatever a list's filter. */
export interface ProductPoolTotals {
  product_count: number;
  active_product_count: number;
  variant_count: number;
  stock_total: number;
  /** Variants whose stock is unknown; `stock_total` does not count them. */
  unknown_stock_variant_count: number;
}

/** `list_products`: every filter optional, an empty text sent as null. */
export interface ProductListRequest {
  query: string | null;
  status: string | null;
  marketplace_status: string | null;
  xml_source_id: number | null;
  issue_filter: string | null;
  /** A cut list's rows carry the totals of the whole selection only when asked. */
  count_totals?: boolean;
}

/** `delete_products`: the ids, or every product the list's filter selects. */
export interface DeleteProductsRequest {
  ids: number[];
  /** "Select all matching": the filter of the list, not only its shown page. */
  filter?: ProductListRequest | null;
}

/** Payload of `product-deletion-progress`. */
export interface ProductDeletionProgress {
  phase: string;
  message: string;
  current: number;
  total: number;
  percent: number;
  job_id: number;
}

export const PRODUCT_DELETION_PROGRESS = 'product-deletion-progress';

/** `update_product`: the master fields of one product. */
export interface UpdateProductRequest {
  id: number;
  external_product_code: string | null;
  group_code: string | null;
  name: string;
  description: string | null;
  brand: string | null;
  category_path: string | null;
  option_1_name: string | null;
  option_2_name: string | null;
  option_3_name: string | null;
  warranty_period_months: number | null;
  shipping_time_days: number | null;
  cargo_company: string | null;
  cargo_payment_type: string | null;
  product_condition: string | null;
  origin_country: string | null;
  gtin: string | null;
  status: string | null;
}

/** `create_product_variant`: the sales data of a new variant. */
export interface CreateProductVariantRequest {
  product_id: number;
  external_variant_code: string | null;
  sku: string | null;
  barcode: string | null;
  option_1_value: string | null;
  option_2_value: string | null;
  option_3_value: string | null;
  purchase_price: number | null;
  sale_price: number;
  currency: string | null;
  tax_rate: number | null;
  stock_quantity: number;
  weight: number | null;
  desi: number | null;
  status: string | null;
  image_url: string | null;
  /** The variant's own option names; left out, it keeps the stored ones (else the product's). */
  option_1_name?: string | null;
  option_2_name?: string | null;
  option_3_name?: string | null;
}

/** `update_product_variant`: a variant's id beside the same fields. */
export interface UpdateProductVariantRequest extends CreateProductVariantRequest {
  id: number;
}

/** One item of `CreateManualProductRequest.variants`. */
export interface CreateManualProductVariantRequest {
  external_variant_code: string | null;
  sku: string | null;
  barcode: string | null;
  option_1_value: string | null;
  option_2_value: string | null;
  option_3_value: string | null;
  purchase_price: number | null;
  sale_price: number;
  currency: string | null;
  tax_rate: number | null;
  stock_quantity: number;
  weight: number | null;
  desi: number | null;
  /** Left out, the variant is active. */
  status?: string | null;
  image_url: string | null;
}

/** `create_manual_product`: one product with its first sales data and images. */
export interface CreateManualProductRequest {
  external_product_code: string | null;
  group_code: string | null;
  name: string;
  description: string | null;
  brand: string | null;
  category_path: string | null;
  option_1_name: string | null;
  option_2_name: string | null;
  option_3_name: string | null;
  sku: string | null;
  barcode: string | null;
  option_1_value: string | null;
  option_2_value: string | null;
  option_3_value: string | null;
  purchase_price: number | null;
  sale_price: number | null;
  currency: string | null;
  tax_rate: number | null;
  stock_quantity: number | null;
  weight: number | null;
  desi: number | null;
  warranty_period_months: number | null;
  shipping_time_days: number | null;
  cargo_company: string | null;
  cargo_payment_type: string | null;
  product_condition: string | null;
  origin_country: string | null;
  gtin: string | null;
  image_url: string | null;
  image_urls: string[] | null;
  variants: CreateManualProductVariantRequest[] | null;
}

/** `save_primary_product_image`: no URL removes the primary image. */
export interface ProductImageRequest {
  product_id: number;
  image_url: string | null;
}

/** `upload_product_image_to_bunny`: the file's bytes as integers. */
export interface UploadProductImageRequest {
  file_name: string;
  content_type: string | null;
  bytes: number[];
}

/** Answer of `upload_product_image_to_bunny`. */
export interface ImageUrlResult {
  image_url: string;
}

export interface ProductCommands {
  list_products: { args: { request: ProductListRequest }; answer: ProductListRow[] };
  count_product_pool: { args: Record<string, never>; answer: ProductPoolTotals };
  list_product_variants: { args: { productId: number }; answer: ProductVariantRow[] };
  delete_products: { args: { request: DeleteProductsRequest }; answer: DeletedCountResult };
  get_running_product_deletion: { args: Record<string, never>; answer: ProductDeletionProgress | null };
  update_product: { args: { request: UpdateProductRequest }; answer: null };
  create_product_variant: { args: { request: CreateProductVariantRequest }; answer: ProductVariantRow };
  update_product_variant: { args: { request: UpdateProductVariantRequest }; answer: ProductVariantRow };
  create_manual_product: { args: { request: CreateManualProductRequest }; answer: number };
  get_primary_product_image: { args: { productId: number }; answer: string | null };
  /** The product's own image addresses, each once, in their order. */
  list_product_images: { args: { productId: number }; answer: string[] };
  save_primary_product_image: { args: { request: ProductImageRequest }; answer: null };
  upload_product_image_to_bunny: { args: { request: UploadProductImageRequest }; answer: ImageUrlResult };
}
