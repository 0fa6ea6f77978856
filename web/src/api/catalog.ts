// Commands of this area: argument and answer types, named as the native records.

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

/** An option of the option dictionary (`LocalOptionRow`). */
export interface LocalOptionRow {
  id: number;
  name: string;
  value_count: number;
  is_active: number;
  created_at: string;
  updated_at: string;
}

/** A value of a dictionary option (`LocalOptionValueRow`). */
export interface LocalOptionValueRow {
  id: number;
  option_id: number;
  option_name: string;
  value: string;
  is_active: number;
  created_at: string;
  updated_at: string;
}

export interface SaveLocalBrandRequest {
  name: string;
}

export interface UpdateLocalBrandRequest {
  id: number;
  name: string;
}

export interface DeleteLocalBrandRequest {
  id: number;
}

/** A new category under `parent_id`, or a root category without one. */
export interface SaveLocalCategoryRequest {
  parent_id: number | null;
  name: string;
}

export interface UpdateLocalCategoryRequest {
  id: number;
  parent_id: number | null;
  name: string;
}

/** Deletes the category with its whole subtree. */
export interface DeleteLocalCategoryRequest {
  id: number;
}

export interface SaveLocalOptionRequest {
  name: string;
}

export interface SaveLocalOptionValueRequest {
  option_id: number;
  value: string;
}

type NoArgs = Record<string, never>;

// Every write answers the whole list it changed.
export interface CatalogCommands {
  list_local_brands: { args: NoArgs; answer: LocalBrandRow[] };
  save_local_brand: { args: { request: SaveLocalBrandRequest }; answer: LocalBrandRow[] };
  update_local_brand: { args: { request: UpdateLocalBrandRequest }; answer: LocalBrandRow[] };
  delete_local_brand: { args: { request: DeleteLocalBrandRequest }; answer: LocalBrandRow[] };
  list_local_categories: { args: NoArgs; answer: LocalCategoryRow[] };
  save_local_category: { args: { request: SaveLocalCategoryRequest }; answer: LocalCategoryRow[] };
  update_local_category: { args: { request: UpdateLocalCategoryRequest }; answer: LocalCategoryRow[] };
  delete_local_category: { args: { request: DeleteLocalCategoryRequest }; answer: LocalCategoryRow[] };
  list_local_options: { args: NoArgs; answer: LocalOptionRow[] };
  save_local_option: { args: { request: SaveLocalOptionRequest }; answer: LocalOptionRow[] };
  list_local_option_values: { args: { optionId: number | null }; answer: LocalOptionValueRow[] };
  save_local_option_value: { args: { request: SaveLocalOptionValueRequest }; answer: LocalOptionValueRow[] };
  search_local_brands: { args: { query: string }; answer: LocalBrandRow[] };
  search_local_categories: { args: { query: string }; answer: LocalCategoryRow[] };
}
