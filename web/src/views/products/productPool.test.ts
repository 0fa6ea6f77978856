import { describe, expect, it } from 'vitest';
import type { ProductListRow } from '../../api/products';
import {
  allListedTicked,
  allMatchingOffer,
  deleteButtonLabel,
  deleteConfirmText,
  keepListed,
  listedPillText,
  poolCutNote,
  poolListPlaceholder,
  poolTotalsText,
  productCode,
  stockTone,
  tickedInOrder,
  toggled,
} from './productPool';

const row = (id: number, extra: Partial<ProductListRow> = {}) =>
  ({ id, variant_count: 0, total_stock: 0, external_product_code: null, group_code: null, ...extra }) as ProductListRow;

describe('product pool', () => {
  it('offers every product of the filter once the whole shown page of a cut list is ticked', () => {
    const totals = { matching_product_count: 250000, matching_variant_count: 250000, matching_stock_total: 1 };
    const cut = Array.from({ length: 200 }, (_, i) => row(i + 1, totals));
    expect(allMatchingOffer(cut, 200)).toBe(250000);
    expect(allMatchingOffer(cut, 199)).toBeNull();
    // Not counted yet, or not cut: nothing beyond the shown rows to offer.
    expect(allMatchingOffer(Array.from({ length: 200 }, (_, i) => row(i + 1)), 200)).toBeNull();
    expect(allMatchingOffer([row(1, { ...totals, matching_product_count: 1 })], 1)).toBeNull();
  });

  it.each([
    [-2, 'product-stock-pill danger'],
    [0, 'product-stock-pill danger'],
    [1, 'product-stock-pill warning'],
    [4, 'product-stock-pill warning'],
    [5, 'product-stock-pill'],
  ])('stock %i is shown as %s', (stock, classes) => {
    expect(stockTone(stock)).toBe(classes);
  });

  it('names a cut list and gives the totals of the whole selection', () => {
    const totals = { matching_product_count: 204, matching_variant_count: 1005, matching_stock_total: 10155 };
    const cut = Array.from({ length: 200 }, (_, i) => row(i + 1, { variant_count: 5, total_stock: 50, ...totals }));
    expect(poolTotalsText(cut)).toBe('ilk 200 / 204 ürün / 1.005 varyant / 10.155 stok');
    expect(poolCutNote(cut)).toContain('En yeni 200 ürün listeleniyor; toplamlar 204 ürünün tamamını sayar.');
    const whole = [row(1, { variant_count: 2, total_stock: 7, matching_product_count: 1, matching_variant_count: 2, matching_stock_total: 7 })];
    expect(poolTotalsText(whole)).toBe('1 ürün / 2 varyant / 7 stok');
    expect(poolCutNote(whole)).toBeNull();
    // A full page whose totals are not counted yet says so, and claims no total.
    const uncounted = Array.from({ length: 200 }, (_, i) => row(i + 1, { variant_count: 5, total_stock: 50 }));
    expect(poolTotalsText(uncounted)).toBe('ilk 200 ürün / toplamlar sayılıyor…');
    expect(poolCutNote(uncounted)).toContain('En yeni 200 ürün listeleniyor; toplamlar sayılıyor.');
    // A count that failed says so instead of counting for good.
    expect(poolTotalsText(uncounted, true)).toBe('ilk 200 ürün / toplamlar sayılamadı');
    expect(poolCutNote(uncounted, true)).toContain('En yeni 200 ürün listeleniyor; toplamlar sayılamadı.');
    expect([listedPillText(cut), listedPillText(uncounted), listedPillText(whole)]).toEqual(['ilk 200 ürün', 'ilk 200 ürün', '1 ürün']);
    // The stock total says how many variants' stock it could not count.
    const unknown = { ...totals, matching_unknown_stock_variants: 20 };
    const withUnknown = Array.from({ length: 200 }, (_, i) => row(i + 1, { variant_count: 5, total_stock: 50, ...unknown }));
    expect(poolTotalsText(withUnknown)).toBe('ilk 200 / 204 ürün / 1.005 varyant / 10.155 stok · 20 varyantın stoğu bilinmiyor');
    expect(poolTotalsText([row(1, { variant_count: 2, total_stock: 7, unknown_stock_variants: 1 })])).toBe(
      '1 ürün / 2 varyant / 7 stok · 1 varyantın stoğu bilinmiyor',
    );
  });

  // What the list shows in its rows' place.
  it.each([
    [0, true, null, false, 'loading', 'Ürünler yükleniyor.'],
    [0, false, 'Ürünler okunamadı: disk I/O error', true, 'error', 'Ürünler okunamadı: disk I/O error'],
    [0, false, null, true, 'no-match', 'Aramayla eşleşen ürün yok.'],
    [0, false, null, false, 'empty', 'Henüz import edilmiş ürün yok.'],
  ] as const)('%i rows, loading %s, error %s, filtered %s: %s', (listed, loading, error, filtered, kind, text) => {
    expect(poolListPlaceholder(listed, loading, error, filtered)).toEqual({ kind, text });
  });

  it('shows rows when there are some and no load or error stands', () => {
    expect(poolListPlaceholder(3, false, null, true)).toBeNull();
  });

  it('sums variants and stock over the listed rows', () => {
    expect(poolTotalsText([])).toBe('0 ürün / 0 varyant / 0 stok');
    expect(poolTotalsText([row(1, { variant_count: 2, total_stock: 7 }), row(2, { variant_count: 1, total_stock: 0 })])).toBe(
      '2 ürün / 3 varyant / 7 stok',
    );
  });

  it.each([
    [{ external_product_code: 'KG-1', group_code: 'GRP' }, 'KG-1'],
    [{ external_product_code: '', group_code: 'GRP' }, 'GRP'],
    [{ external_product_code: null, group_code: '' }, '#9'],
  ])('a row is coded %#', (codes, code) => {
    expect(productCode(row(9, codes))).toBe(code);
  });

  it.each([
    [0, 'Seçileni Sil', '0 ürün ve bağlı varyantları silinecek.'],
    [1, '1 Ürünü Sil', 'Seçili ürün ve bağlı varyantları silinecek.'],
    [3, '3 Ürünü Sil', '3 ürün ve bağlı varyantları silinecek.'],
  ])('deleting %i ticked rows', (count, button, confirm) => {
    expect(deleteButtonLabel(count)).toBe(button);
    expect(deleteConfirmText(count)).toBe(confirm);
  });

  it('keeps the ticked set while every id is still listed, and drops the others', () => {
    const ticked = new Set([1, 3]);
    expect(keepListed(ticked, [row(1), row(2), row(3)])).toBe(ticked);
    expect([...keepListed(ticked, [row(3)])]).toEqual([3]);
    expect(keepListed(new Set(), [])).toEqual(new Set());
  });

  it('ticks, unticks and reads the ticked rows in list order', () => {
    const rows = [row(5), row(2), row(8)];
    let ticked: ReadonlySet<number> = new Set();
    expect(allListedTicked(rows, ticked)).toBe(false);
    for (const id of [8, 5, 2]) ticked = toggled(ticked, id);
    expect(allListedTicked(rows, ticked)).toBe(true);
    expect(tickedInOrder(rows, ticked)).toEqual([5, 2, 8]);
    ticked = toggled(ticked, 5);
    expect(allListedTicked(rows, ticked)).toBe(false);
    expect(tickedInOrder(rows, ticked)).toEqual([2, 8]);
    // An empty list is never all ticked.
    expect(allListedTicked([], new Set([1]))).toBe(false);
  });
});
