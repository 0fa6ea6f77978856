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

export interface ExportCommands {
  export_products_csv: { args: { request: ProductCsvExportRequest }; answer: ProductExportResult };
  export_products_xlsx: { args: { request: ProductCsvExportRequest }; answer: ProductExportResult };
}
