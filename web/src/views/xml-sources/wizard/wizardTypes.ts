// Records of the XML source wizard as the native side answers them.

export interface XmlFieldCandidate {
  path: string;
  name: string;
  repeat_count: number;
}

export interface XmlSampleField {
  path: string;
  name: string;
  value: string;
  values: string[];
  repeat_count: number;
}

/** Answer of `analyze_xml_url` and `analyze_xml_source`. */
export interface XmlStructureAnalysis {
  suggested_product_node_path: string | null;
  suggested_variant_mode: string;
  suggested_variant_node_path: string | null;
  variant_confidence: number;
  field_candidates: XmlFieldCandidate[];
  sample_fields: XmlSampleField[];
  /** The reader's error and position when the feed was not read to its end. */
  warning?: string | null;
}

export interface XmlPreviewVariant {
  external_variant_code: string | null;
  sku: string | null;
  barcode: string | null;
  option_1_name: string | null;
  option_1_value: string | null;
  option_2_name: string | null;
  option_2_value: string | null;
  option_3_name: string | null;
  option_3_value: string | null;
  stock_quantity: number | null;
  sale_price: number | null;
  purchase_price: number | null;
  currency: string | null;
  tax_rate: number | null;
  desi: number | null;
  image_url: string | null;
}

export interface XmlPreviewProduct {
  name: string | null;
  brand: string | null;
  category_path: string | null;
  external_product_code: string | null;
  group_code: string | null;
  description: string | null;
  images: string[];
  variants: XmlPreviewVariant[];
  warnings: string[];
  /** Filled only on the first card, from the analysis sample. */
  weight?: string | null;
  origin_country?: string | null;
  gtin?: string | null;
}

/** Answer of `simulate_xml_template`. */
export interface XmlPreview {
  product_node_path: string;
  variant_node_path: string | null;
  products: XmlPreviewProduct[];
  warnings: string[];
}

/** A stored field mapping (`list_field_mappings`, `save_field_mappings`). */
export interface FieldMappingRow {
  id: number;
  xml_source_id: number;
  source_field_path: string;
  target_field: string;
  transform_type: string | null;
  default_value: string | null;
  is_required: number;
}

export type ConfidenceStatus = 'matched' | 'review' | 'missing';

/** One row of the field template. */
export interface DraftFieldMapping {
  source_field_path: string;
  target_field: string;
  default_value: string;
  is_required: boolean;
  confirmed: boolean;
  confidence_score: number;
  confidence_status: ConfidenceStatus;
}

/** One element of the `mappings` of `save_field_mappings` and `simulate_xml_template`. */
export interface FieldMappingRequest {
  source_field_path: string;
  target_field: string;
  transform_type: null;
  default_value: string | null;
  is_required: boolean;
}

export interface SupplierRow {
  id: number;
  name: string;
  code: string | null;
}

/** The members of an XML source row that the wizard and the health report read. */
export interface XmlSourceSummary {
  id: number;
  name: string;
  source_type: string;
  source_url: string | null;
  product_count: number;
  catalog_ready_count: number;
  catalog_pending_count: number;
  catalog_category_ready_count: number;
  catalog_brand_ready_count: number;
}

export type XmlTemplateStep = 'fields' | 'categories' | 'brands' | 'options';
