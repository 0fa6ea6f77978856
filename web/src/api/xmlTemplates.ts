// Records of the XML field template, whose commands are declared in xmlSources.ts: the
// feed's structure analysis, the preview of a template and the stored field mappings.

export interface XmlFieldCandidate {
  path: string;
  name: string;
  repeat_count: number;
  /** How often the field occurs per product over the feed, in percent (at most 100). */
  item_percent?: number;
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
  /** The price the close rival of the sale price field holds (asked for by `rival_price_path`). */
  rival_sale_price?: number | null;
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
}

/** A preview product as the template step shows it: on the first card, with the texts the
 *  analysis sample adds. */
export interface XmlPreviewCard extends XmlPreviewProduct {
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
  created_at: string;
  updated_at: string;
}

/** One element of the `mappings` of `save_field_mappings` and `simulate_xml_template`. */
export interface SaveFieldMappingItem {
  source_field_path: string;
  target_field: string;
  transform_type: null;
  default_value: string | null;
  is_required: boolean;
}

/** `save_field_mappings`: the source's complete new list. */
export interface SaveFieldMappingsRequest {
  xml_source_id: number;
  mappings: SaveFieldMappingItem[];
}

/** `simulate_xml_template`: a preview with trial mappings, nothing stored. */
export interface SimulateXmlTemplateRequest {
  source_url: string;
  product_node_path: string;
  mappings: SaveFieldMappingItem[];
  limit: number;
  /** A field whose price each variant also shows beside its sale price. */
  rival_price_path?: string | null;
  /** The VAT basis the preview's prices are settled on: true when they exclude VAT. */
  prices_exclude_vat?: boolean | null;
}

