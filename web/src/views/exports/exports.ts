// The export view's rules without React: the request it sends, the command it calls
// and the texts it shows.

import { formatCount } from '../../format';
import type { ExportProfile, ProductCsvExportRequest, ProductExportResult } from '../../api/exports';

export type ExportFormat = 'csv' | 'xlsx';

/** The request as sent: the search as typed (the command trims it), empty texts as null. */
export function exportRequest(profile: ExportProfile, search: string, status: string): ProductCsvExportRequest {
  return { profile, query: search === '' ? null : search, status: status === '' ? null : status };
}

/** The filter an export uses, in words: none means every product. */
export function exportFilterText(search: string, status: string): string {
  const parts: string[] = [];
  if (search !== '') parts.push(`arama "${search}"`);
  if (status === 'active') parts.push('durum Aktif');
  else if (status === 'passive') parts.push('durum Pasif');
  return parts.length === 0 ? 'Filtre yok: tüm ürünler aktarılır.' : `Filtre: ${parts.join(' · ')}`;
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

/** The form's title: the chosen format, not always CSV. */
export function exportTitle(format: ExportFormat): string {
  return `Ürün ${formatLabel(format)} Dışa Aktarımı`;
}

/** A file's size in Turkish units: "812 B", "4,2 KB", "1,5 MB". */
export function formatFileSize(bytes: number): string {
  const units = ['B', 'KB', 'MB', 'GB'];
  let value = bytes;
  let unit = 0;
  while (value >= 1024 && unit < units.length - 1) {
    value /= 1024;
    unit += 1;
  }
  const digits = unit === 0 ? 0 : 1;
  return `${value.toLocaleString('tr-TR', { minimumFractionDigits: digits, maximumFractionDigits: digits })}\u00a0${units[unit]}`;
}

/** The layouts are CSV layouts: the choice is shown only for CSV. */
export const showsProfileChoice = (format: ExportFormat) => format === 'csv';

const LISTED_PRODUCTS = 10;

export function exportDoneMessage(result: ProductExportResult, format: ExportFormat): string {
  const done = `${result.exported_rows} satır ${formatLabel(format)} dosyasına aktarıldı.`;
  const cut = result.truncated_cells ?? 0;
  if (cut <= 0) return done;
  const ids = result.truncated_product_ids ?? [];
  const listed = ids.slice(0, LISTED_PRODUCTS).map((id) => `#${id}`);
  if (ids.length > LISTED_PRODUCTS) listed.push(`+${formatCount(ids.length - LISTED_PRODUCTS)}`);
  const products = listed.length > 0 ? ` (ürün: ${listed.join(', ')})` : '';
  return `${done} ${formatCount(cut)} hücre 32.767 karakterde kesildi${products}.`;
}
