// Records of the catalogue decisions of an XML source, whose commands are declared in
// xmlSources.ts: the match analysis of its categories, brands and options and the save.

export interface CatalogCandidate {
  id: number;
  label: string;
  score: number;
}

export interface XmlValueMatchSuggestion {
  source_value: string;
  product_count: number;
  matched_id: number | null;
  matched_label: string | null;
  score: number;
  will_create_new: boolean;
  is_saved: boolean;
  suggestions: CatalogCandidate[];
}

export interface XmlOptionMatchSuggestion {
  source_name: string;
  usage_count: number;
  matched_id: number | null;
  matched_label: string | null;
  score: number;
  will_create_new: boolean;
  is_saved: boolean;
  rejected: boolean;
  suggestions: CatalogCandidate[];
  values: XmlValueMatchSuggestion[];
}

export interface XmlCatalogApplySummary {
  category_products_updated: number;
  brand_products_updated: number;
  total_products_updated: number;
  categories_saved: number;
  brands_saved: number;
  options_saved: number;
}

export interface XmlCatalogMatchAnalysis {
  categories: XmlValueMatchSuggestion[];
  brands: XmlValueMatchSuggestion[];
  options: XmlOptionMatchSuggestion[];
  apply_summary: XmlCatalogApplySummary | null;
  /** Present only on a save whose re-analysis failed: the save itself stands. */
  analysis_error?: string | null;
}

/** One decision for a category path or a brand text of the feed. */
export interface SaveXmlCatalogMappingItem {
  source_value: string;
  target_id: number | null;
  target_label: string | null;
  create_new: boolean;
  score: number;
  product_count: number;
}

/** One decision for a value of an option of the feed. */
export interface SaveXmlOptionValueMappingItem {
  source_value: string;
  matched_id: number | null;
  create_new: boolean;
}

/** One decision for an option name of the feed, with its values. */
export interface SaveXmlOptionMappingItem {
  source_name: string;
  matched_id: number | null;
  matched_label: string | null;
  create_new: boolean;
  rejected: boolean;
  values: SaveXmlOptionValueMappingItem[];
}

/** `save_xml_catalog_mappings`: the source's complete set of decisions. */
export interface SaveXmlCatalogMappingsRequest {
  xml_source_id: number;
  categories: SaveXmlCatalogMappingItem[];
  brands: SaveXmlCatalogMappingItem[];
  options: SaveXmlOptionMappingItem[];
}

