// The export view's rules without React: the request it sends, the command it calls
// and the texts it shows.

import type { ExportProfile, ProductCsvExportRequest, ProductExportResult } from '../../api/exports';

export type ExportFormat = 'csv' | 'xlsx';

/** The request as sent: the search as typed (the command trims it), empty texts as null. */
export function exportRequest(profile: ExportProfile, search: string, status: string): ProductCsvExportRequest {
  return { profile, query: search === '' ? null : search, status: status === '' ? null : status };
}

export function exportCommand(format: ExportFormat): 'export_products_csv' | 'export_products_xlsx' {
  return format === 'xlsx' ? 'export_products_xlsx' : 'export_products_csv';
}

/** "CSV" or "XLSX", as the button and the message show the format. */
export function formatLabel(format: ExportFormat): string {
  return format.toUpperCase();
}

export function exportButtonLabel(format: ExportFormat, running: boolean): string {
  return `${formatLabel(format)} ${running ? 'hazırlanıyor' : 'dışa aktar'}`;
}

export function exportDoneMessage(result: ProductExportResult, format: ExportFormat): string {
  return `${result.exported_rows} satır ${formatLabel(format)} dosyasına aktarıldı.`;
}
