// Commands of this area: argument and answer types, named as the native records.

/** The CSV layouts; the workbook always has the standard one. */
export type ExportProfile = 'standard' | 'opencart' | 'woocommerce';

/** `export_products_csv` and `export_products_xlsx`: the layout and the pool's two filters. */
export interface ProductCsvExportRequest {
  profile: ExportProfile;
  query: string | null;
  status: string | null;
}

/** The written file and its data rows. */
export interface ProductExportResult {
  file_path: string;
  exported_rows: number;
  /** Cells cut to the 32,767 characters an XLSX cell holds (always 0 for CSV). */
  truncated_cells: number;
  /** The products whose cells were cut, each once. */
  truncated_product_ids: number[];
}

/** `list_export_files`: one finished file of the profile's exports folder (`ExportFileRow`). */
export interface ExportFileRow {
  file_name: string;
  file_path: string;
  size_bytes: number;
  modified_at: string;
}

/** `open_exports_folder`: the folder handed to the file manager (`ExportsFolderAnswer`). */
export interface ExportsFolderAnswer {
  folder_path: string;
  folder_uri: string;
}

export interface ExportCommands {
  export_products_csv: { args: { request: ProductCsvExportRequest }; answer: ProductExportResult };
  export_products_xlsx: { args: { request: ProductCsvExportRequest }; answer: ProductExportResult };
  list_export_files: { args: Record<string, never>; answer: ExportFileRow[] };
  open_exports_folder: { args: Record<string, never>; answer: ExportsFolderAnswer };
}
