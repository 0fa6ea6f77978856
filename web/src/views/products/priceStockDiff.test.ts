import { describe, expect, it } from 'vitest';
import { bulkDiffMessage, managedDifferingSyncs, rowDiffMessage } from './priceStockDiff';

const row = { min_sale_price: 100, max_sale_price: 120, total_stock: 7 };
const sync = (marketplace_id: number, is_managed: number, price: number | null, stock: number | null) => ({
  product_id: 1,
  marketplace_id,
  is_managed,
  marketplace_sale_price: price,
  marketplace_stock_quantity: stock,
});

describe('managed differing listings', () => {
  const cases: [string, ReturnType<typeof sync>, boolean][] = [
    ['price inside the range', sync(1, 1, 110, 7), false],
    ['price within 0.01 below the minimum', sync(1, 1, 99.995, 7), false],
    ['price below the minimum', sync(1, 1, 99.9, 7), true],
    ['price above the maximum', sync(1, 1, 120.5, 7), true],
    ['stock differs', sync(1, 1, 110, 3), true],
    ['no marketplace figures', sync(1, 1, null, null), false],
    ['unmanaged, however different', sync(1, 0, 10, 0), false],
  ];
  it.each(cases)('%s', (_name, listing, kept) => {
    expect(managedDifferingSyncs([listing], row)).toHaveLength(kept ? 1 : 0);
  });

  it('never finds a price difference for a product without a sale price', () => {
    const noPrice = { min_sale_price: null, max_sale_price: null, total_stock: 7 };
    expect(managedDifferingSyncs([sync(1, 1, 5, 7)], noPrice)).toEqual([]);
  });
});

describe('diff messages', () => {
  it('names the failures only when there are some', () => {
    expect(bulkDiffMessage(1, 2, 0)).toBe(
      '1 fiyat/stok güncellemesi kuyruğa alındı. 2 üründe yönetilen fark bulunmadı.',
    );
    expect(rowDiffMessage('Kazak', 1, 1)).toBe(
      'Kazak için 1 fiyat/stok güncellemesi kuyruğa alındı. 1 kayıt kuyruğa alınamadı.',
    );
  });
});
