// The product pool's decisions without React: its texts, the filters it offers, the
// stock tone of a row and how the ticked set follows the listed rows.

import type { ProductListRow } from '../../api/products';
import { productTotals } from '../../components/productTotals';
import { formatCount } from '../../format';

/** A message line of the pool and of the product forms. */
export interface DialogMessage {
  text: string;
  tone: 'success' | 'danger';
}

/** The pool's message after a dialog saved. */
export const PRODUCT_SAVED_TEXT = 'Ürün kaydedildi.';
export const VARIANT_SAVED_TEXT = 'Varyant kaydedildi.';

export const READ_ONLY_POOL_NOTICE =
  'Bu profil ana katalogdan ürün kullanıyor. Ürün adı, kategori, marka, varyant, fiyat/stok ana verisi ve silme işlemleri sadece ana katalog profilinde düzenlenebilir.';

export const MARKETPLACE_FILTERS: readonly { value: string; label: string }[] = [
  { value: '', label: 'Tümü' },
  { value: 'not_sent', label: 'Gönderilmemiş' },
  { value: 'published', label: 'Yayında / bağlı' },
  { value: 'managed', label: 'Velmora yönetiyor' },
  { value: 'unmanaged', label: 'Yönetim dışı' },
  { value: 'price_stock_diff', label: 'Fiyat/Stok farkı var' },
  { value: 'price_stock_pending', label: 'Fiyat-stok bekliyor' },
  { value: 'error', label: 'Hata aldı' },
];

/** What the list shows in its rows' place, or null when it shows rows. */
export type PoolListPlaceholder =
  | { kind: 'loading'; text: string }
  | { kind: 'error'; text: string }
  | { kind: 'no-match'; text: string }
  | { kind: 'empty'; text: string };

export const NO_MATCH_TEXT = 'Aramayla eşleşen ürün yok.';

/** The list's placeholder: the load under way, a failed load, an empty answer to a search
 *  or filter (which can be cleared), or an empty pool. */
export function poolListPlaceholder(
  listed: number,
  isLoading: boolean,
  error: string | null,
  filtered: boolean,
): PoolListPlaceholder | null {
  if (isLoading) return { kind: 'loading', text: 'Ürünler yükleniyor.' };
  if (error !== null) return { kind: 'error', text: error };
  if (listed > 0) return null;
  return filtered ? { kind: 'no-match', text: NO_MATCH_TEXT } : { kind: 'empty', text: 'Henüz import edilmiş ürün yok.' };
}

/** The stock pill's classes: danger when none is left, warning below five. */
export function stockTone(stock: number): string {
  if (stock <= 0) return 'product-stock-pill danger';
  if (stock < 5) return 'product-stock-pill warning';
  return 'product-stock-pill';
}

/** "{products} ürün / {variants} varyant / {stock} stok" over the listed rows. */
/**
 * The pool's header figures with Turkish grouping ("3.020 ürün / 119.921 stok"); a cut
 * list whose totals are not counted says whether they are being counted or `failed`.
 */
export function poolTotalsText(products: readonly ProductListRow[], failed = false): string {
  const t = productTotals(products);
  if (!t.counted) return `ilk ${formatCount(t.shown)} ürün / ${failed ? 'toplamlar sayılamadı' : 'toplamlar sayılıyor…'}`;
  const count = t.cut ? `ilk ${formatCount(t.shown)} / ${formatCount(t.products)}` : formatCount(t.products);
  const unknown = t.unknownStock > 0 ? ` · ${formatCount(t.unknownStock)} varyantın stoğu bilinmiyor` : '';
  return `${count} ürün / ${formatCount(t.variants)} varyant / ${formatCount(t.stock)} stok${unknown}`;
}

/** The listed rows' pill: "{n} ürün", or "ilk {n} ürün" for a cut list. */
export function listedPillText(products: readonly ProductListRow[]): string {
  const t = productTotals(products);
  return t.cut ? `ilk ${formatCount(t.shown)} ürün` : `${formatCount(t.shown)} ürün`;
}

/** The note of a cut list: what it shows and how to reach the rest; null for a whole list. */
export function poolCutNote(products: readonly ProductListRow[], failed = false): string | null {
  const t = productTotals(products);
  if (!t.cut) return null;
  const narrow = 'Diğer ürünler için arama, durum veya pazaryeri filtresiyle listeyi daraltın.';
  if (!t.counted) {
    const state = failed ? 'toplamlar sayılamadı' : 'toplamlar sayılıyor';
    return `En yeni ${formatCount(t.shown)} ürün listeleniyor; ${state}. ${narrow}`;
  }
  return `En yeni ${formatCount(t.shown)} ürün listeleniyor; toplamlar ${formatCount(t.products)} ürünün tamamını sayar. ${narrow}`;
}

/** The code a row shows under its name: product code, else group code, else its id. */
export function productCode(row: ProductListRow): string {
  return row.external_product_code || row.group_code || `#${row.id}`;
}

export function deleteButtonLabel(tickedCount: number): string {
  return tickedCount > 0 ? `${tickedCount} Ürünü Sil` : 'Seçileni Sil';
}

/**
 * The count a "select all matching" offers: every product of the filter, when the list
 * is cut, its totals are counted and every shown row is ticked; else null.
 */
export function allMatchingOffer(products: readonly ProductListRow[], tickedCount: number): number | null {
  const t = productTotals(products);
  if (!t.cut || !t.counted || tickedCount < t.shown) return null;
  return t.products;
}

export const selectAllMatchingText = (count: number) => `Filtreye uyan ${formatCount(count)} ürünün tümünü seç`;
export const allMatchingSelectedText = (count: number) =>
  `Filtreye uyan ${formatCount(count)} ürünün tümü seçili; silme listede görünmeyenleri de kapsar.`;

export function deleteConfirmText(count: number): string {
  return count === 1 ? 'Seçili ürün ve bağlı varyantları silinecek.' : `${count} ürün ve bağlı varyantları silinecek.`;
}

/** The ticked ids still listed; the same set when none left. */
export function keepListed(ticked: ReadonlySet<number>, products: readonly ProductListRow[]): ReadonlySet<number> {
  const listed = new Set(products.map((p) => p.id));
  const next = new Set([...ticked].filter((id) => listed.has(id)));
  return next.size === ticked.size ? ticked : next;
}

/** The set with one id ticked or unticked. */
export function toggled(ticked: ReadonlySet<number>, id: number): ReadonlySet<number> {
  const next = new Set(ticked);
  if (next.has(id)) next.delete(id);
  else next.add(id);
  return next;
}

/** Whether every listed row is ticked (never for an empty list). */
export function allListedTicked(products: readonly ProductListRow[], ticked: ReadonlySet<number>): boolean {
  return products.length > 0 && products.every((p) => ticked.has(p.id));
}

/** The ticked ids in list order. */
export function tickedInOrder(products: readonly ProductListRow[], ticked: ReadonlySet<number>): number[] {
  return products.filter((p) => ticked.has(p.id)).map((p) => p.id);
}
