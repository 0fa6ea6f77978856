// Commands of this area: argument and answer types, named as the native records.

// eslint-disable-next-line @typescript-eslint/no-empty-object-type -- filled as the area's views move here
export interface CatalogCommands {}

/** A local brand with the number of products that use it (`LocalBrandRow`). */
export interface LocalBrandRow {
  id: number;
  name: string;
  product_count: number;
  is_active: number;
  created_at: string;
  updated_at: string;
}

/** A local category; `full_path` joins the names from the root with " > " (`LocalCategoryRow`). */
export interface LocalCategoryRow {
  id: number;
  parent_id: number | null;
  name: string;
  full_path: string;
  product_count: number;
  is_active: number;
  created_at: string;
  updated_at: string;
}

/** The catalogue searches of the XML wizard's decision steps. */
export interface CatalogSearchCommands {
  search_local_brands: { args: { query: string }; answer: LocalBrandRow[] };
  search_local_categories: { args: { query: string }; answer: LocalCategoryRow[] };
}
