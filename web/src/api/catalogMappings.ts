// Commands of the catalogue mappings and the synced marketplace catalogues: argument and
// answer types, named as the native records.

/** One marketplace (`MarketplaceRow`). */
export interface MarketplaceRow {
  id: number;
  code: string;
  name: string;
  is_active: number;
}

/** A distinct category path of the product pool with its product count. */
export interface SourceCategoryCount {
  category_path: string;
  product_count: number;
}

/** A distinct brand text of the product pool with its product count. */
export interface SourceBrandCount {
  brand: string;
  product_count: number;
}

export interface CategoryMappingRow {
  id: number;
  marketplace_id: number;
  marketplace_name: string;
  source_category_path: string;
  marketplace_category_id: string;
  is_active: number;
  created_at: string;
  updated_at: string;
}

export interface BrandMappingRow {
  id: number;
  marketplace_id: number;
  marketplace_name: string;
  source_brand: string;
  marketplace_brand_id: string;
  confidence_score: number | null;
  is_approved: number;
  created_at: string;
  updated_at: string;
}

export interface AttributeMappingRow {
  id: number;
  marketplace_id: number;
  marketplace_category_id: string;
  source_field: string;
  marketplace_attribute_id: string;
  marketplace_attribute_name: string | null;
  is_required: number | null;
  is_variant_attribute: number | null;
  is_active: number;
  created_at: string;
  updated_at: string;
}

export interface AttributeValueMappingRow {
  id: number;
  marketplace_id: number;
  marketplace_category_id: string;
  marketplace_attribute_id: string;
  marketplace_attribute_name: string | null;
  source_value: string;
  marketplace_value_id: string | null;
  marketplace_value_name: string;
  is_active: number;
  created_at: string;
  updated_at: string;
  /** 1 when the category's latest attribute sync no longer lists the mapped value id. */
  no_longer_listed: number;
}

export interface MarketplaceBrandRow {
  id: number;
  marketplace_id: number;
  marketplace_brand_id: string;
  name: string;
  normalized_name: string | null;
  is_active: number;
  last_synced_at: string | null;
}

export interface MarketplaceCategoryAttributeRow {
  id: number;
  marketplace_id: number;
  marketplace_category_id: string;
  marketplace_attribute_id: string;
  name: string;
  is_required: number;
  is_variant_attribute: number;
  allows_custom_value: number;
  last_synced_at: string | null;
  /** 'marketplace' when read from the marketplace's own list, 'default' for the built-in set. */
  origin: string;
}

export interface MarketplaceAttributeValueRow {
  id: number;
  marketplace_id: number;
  marketplace_attribute_id: string;
  marketplace_value_id: string | null;
  value_name: string;
  normalized_value: string | null;
}

export interface SaveCategoryMappingRequest {
  marketplace_id: number;
  source_category_path: string;
  marketplace_category_id: string;
}

export interface SaveBrandMappingRequest {
  marketplace_id: number;
  source_brand: string;
  marketplace_brand_id: string;
}

export interface SaveAttributeMappingRequest {
  marketplace_id: number;
  marketplace_category_id: string;
  source_field: string;
  marketplace_attribute_id: string;
}

export interface SaveAttributeValueMappingRequest {
  marketplace_id: number;
  marketplace_category_id: string;
  marketplace_attribute_id: string;
  source_value: string;
  marketplace_value_id: string | null;
  marketplace_value_name: string;
}

type NoArgs = Record<string, never>;
type ForMarketplace = { marketplaceId: number };
type ForCategory = ForMarketplace & { marketplaceCategoryId: string };

// Every save answers the refreshed list it changed.
export interface CatalogMappingCommands {
  list_marketplaces: { args: NoArgs; answer: MarketplaceRow[] };
  list_source_categories: { args: NoArgs; answer: SourceCategoryCount[] };
  list_source_brands: { args: NoArgs; answer: SourceBrandCount[] };
  list_category_mappings: { args: ForMarketplace; answer: CategoryMappingRow[] };
  list_brand_mappings: { args: ForMarketplace; answer: BrandMappingRow[] };
  /** With a non-blank `query`: brands whose name (Turkish-folded) starts with it, then those holding it. */
  list_marketplace_brands: { args: ForMarketplace & { query?: string }; answer: MarketplaceBrandRow[] };
  list_marketplace_category_attributes: { args: ForCategory; answer: MarketplaceCategoryAttributeRow[] };
  list_attribute_mappings: { args: ForCategory; answer: AttributeMappingRow[] };
  /** With a non-blank `query`: values whose name (Turkish-folded) starts with it, then those holding it, over all stored values. */
  list_marketplace_attribute_values: {
    args: ForMarketplace & { marketplaceAttributeId: string; query?: string };
    answer: MarketplaceAttributeValueRow[];
  };
  list_attribute_value_mappings: {
    args: ForCategory & { marketplaceAttributeId: string };
    answer: AttributeValueMappingRow[];
  };
  save_category_mapping: { args: { request: SaveCategoryMappingRequest }; answer: CategoryMappingRow[] };
  save_brand_mapping: { args: { request: SaveBrandMappingRequest }; answer: BrandMappingRow[] };
  save_attribute_mapping: { args: { request: SaveAttributeMappingRequest }; answer: AttributeMappingRow[] };
  save_attribute_value_mapping: {
    args: { request: SaveAttributeValueMappingRequest };
    answer: AttributeValueMappingRow[];
  };
}
