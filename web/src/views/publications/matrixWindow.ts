// Pure texts of the matrix's window: which rows of how many the page shows, the summary's
// product figure, and the status pills with the native figures they read. Every figure
// comes from the native count over every product the search finds, never from the page.

import type { MarketplacePublicationMatrix, PublicationMatrixCounts, PublicationStatusFilter } from '../../api/listings';
import { formatCount } from '../../format';

/** Rows one page of the matrix holds at most. */
export const MATRIX_PAGE_SIZE = 200;

export const STATUS_PILLS: readonly { key: PublicationStatusFilter; label: string; count: keyof PublicationMatrixCounts }[] = [
  { key: 'all', label: 'Tümü', count: 'products' },
  { key: 'not_sent', label: 'Gönderilmemiş', count: 'not_sent' },
  { key: 'linked', label: 'Bağlı', count: 'linked' },
  { key: 'diff', label: 'Fiyat/Stok farklı', count: 'difference' },
  { key: 'content', label: 'İçerik farklı', count: 'content' },
  { key: 'failed', label: 'Hatalı gönderim', count: 'failed' },
  { key: 'managed_off', label: 'Yönetim dışı', count: 'unmanaged' },
  { key: 'on_sale', label: 'Satışta', count: 'on_sale' },
  { key: 'awaiting', label: 'Onay bekliyor', count: 'awaiting' },
  { key: 'closed', label: 'Satışa kapalı', count: 'closed' },
];

type Window = Pick<MarketplacePublicationMatrix, 'offset' | 'matching_product_count'> & { products: readonly unknown[] };

/**
 * The rows the page shows of the products the filters keep: "ilk 200 / 1.240 ürün" on a
 * first page that does not hold them all, "201–400 / 1.240 ürün" further on, "254 ürün"
 * for a page that holds them all.
 */
export function windowText(matrix: Window): string {
  const n = formatCount;
  const total = matrix.matching_product_count;
  const shown = matrix.products.length;
  if (matrix.offset === 0 && shown >= total) return `${n(total)} ürün`;
  if (matrix.offset === 0) return `ilk ${n(shown)} / ${n(total)} ürün`;
  return `${n(matrix.offset + 1)}–${n(matrix.offset + shown)} / ${n(total)} ürün`;
}

/** Whether a page lies before and after this one. */
export function pageSteps(matrix: Window): { previous: boolean; next: boolean } {
  return {
    previous: matrix.offset > 0,
    next: matrix.offset + matrix.products.length < matrix.matching_product_count,
  };
}

/** The summary's product figure and its note: the search's products beside the catalogue's. */
export function productFigure(
  matrix: Pick<MarketplacePublicationMatrix, 'counts' | 'catalog_product_count'>,
  query: string,
): { value: string; note: string } {
  const found = matrix.counts.products;
  if (query.trim() === '') return { value: formatCount(found), note: 'Katalogdaki ürün' };
  return { value: formatCount(found), note: `Aramaya uyan · katalogda ${formatCount(matrix.catalog_product_count)}` };
}
