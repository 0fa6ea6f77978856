// Records of the product commands as the interface reads them.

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
}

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
  weight: number | null;
  desi: number | null;
  status: string;
  image_url: string | null;
  last_seen_at: string | null;
  updated_at: string;
}

/** A marketplace sync row as the diff actions read it. */
export interface ProductMarketplaceSyncRow {
  product_id: number;
  marketplace_id: number;
  is_managed: number;
  marketplace_sale_price: number | null;
  marketplace_stock_quantity: number | null;
}

export interface ProductXmlSourceFilter {
  id: number;
  name: string;
  supplier_name: string;
}

export interface BunnySettings {
  storage_zone: string;
  storage_region: string | null;
  pull_zone_url: string;
  has_access_key: boolean;
}
