import { describe, expect, it } from 'vitest';
import type { ProductListRow } from '../../api/products';
import {
  allListedTicked,
  deleteButtonLabel,
  deleteConfirmText,
  keepListed,
  poolTotalsText,
  productCode,
  stockTone,
  tickedInOrder,
  toggled,
} from './productPool';

const row = (id: number, extra: Partial<ProductListRow> = {}) =>
  ({ id, variant_count: 0, total_stock: 0, external_product_code: null, group_code: null, ...extra }) as ProductListRow;

describe('product pool', () => {
  it.each([
    [-2, 'product-stock-pill danger'],
    [0, 'product-stock-pill danger'],
    [1, 'product-stock-pill warning'],
    [4, 'product-stock-pill warning'],
    [5, 'product-stock-pill'],
  ])('stock %i is shown as %s', (stock, classes) => {
    expect(stockTone(stock)).toBe(classes);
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
