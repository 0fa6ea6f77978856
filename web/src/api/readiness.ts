// Commands of product readiness and publish queueing: argument and answer types, named as
// the native records.
import type { JobRow } from './jobs';

/** One product's readiness in the readiness list. */
export interface ProductReadinessRow {
  product_id: number;
  name: string;
  brand: string | null;
  category_path: string | null;
  status: string;
  variant_count: number;
  image_count: number;
  readiness_status: string;
  missing_fields: string[];
}

/** `list_product_readiness`. */
export interface ProductReadinessSummary {
  marketplace_id: number;
  checked_count: number;
  ready_count: number;
  blocked_count: number;
  missing_category_mapping_count: number;
  missing_brand_mapping_count: number;
  missing_attribute_mapping_count: number;
  missing_image_count: number;
  invalid_variant_count: number;
  filtered_count: number;
  offset: number;
  item_limit: number;
  checked_at: string;
  items: ProductReadinessRow[];
}

export interface ListProductReadinessRequest {
  marketplace_id: number;
  xml_source_id?: number | null;
  limit?: number | null;
  item_limit?: number | null;
  offset?: number | null;
  filter?: string | null;
}

/** `check_product_readiness`. */
export interface ProductReadinessCheck {
  product_id: number;
  marketplace_id: number;
  status: string;
  missing_fields: string[];
  checked_at: string;
}

/** `preview_product_marketplace_payload`. */
export interface MarketplacePayloadPreview {
  product_id: number;
  marketplace_id: number;
  marketplace_code: string;
  request_body: unknown;
}

export interface PublishEnqueueFailure {
  product_id: number;
  error: string;
}

/** `check_product_readiness`. */
export interface CheckProductReadinessRequest {
  product_id: number;
  marketplace_id: number;
}

/** `enqueue_publish_products_batch`: the products to send to one marketplace. */
export interface EnqueuePublishProductsBatchRequest {
  product_ids: number[];
  marketplace_id: number;
}

/** `enqueue_publish_products_batch`. */
export interface EnqueuePublishProductsBatchResult {
  requested_count: number;
  queued_count: number;
  failed_count: number;
  job_ids: number[];
  failures: PublishEnqueueFailure[];
}

export interface ReadinessCommands {
  list_product_readiness: { args: { request: ListProductReadinessRequest }; answer: ProductReadinessSummary };
  check_product_readiness: {
    args: { request: CheckProductReadinessRequest };
    answer: ProductReadinessCheck;
  };
  preview_product_marketplace_payload: {
    args: { productId: number; marketplaceId: number };
    answer: MarketplacePayloadPreview;
  };
  enqueue_publish_product: { args: { productId: number; marketplaceId: number }; answer: JobRow };
  enqueue_publish_products_batch: {
    args: { request: EnqueuePublishProductsBatchRequest };
    answer: EnqueuePublishProductsBatchResult;
  };
}
