// The totals of the product list: the list answers at most its first rows (newest
// first), and every row carries the totals of the whole selection; a cut list carries
// them once they are counted (zeros until then).

/** The native list's row limit: a list this long may be cut. */
export const PRODUCT_LIST_LIMIT = 200;

import { formatCount } from '../format';

export interface ProductTotalsRow {
  status?: string;
  variant_count: number;
  total_stock: number;
  unknown_stock_variants?: number;
  matching_unknown_stock_variants?: number;
  matching_product_count?: number;
  matching_variant_count?: number;
  matching_stock_total?: number;
  matching_active_product_count?: number;
}

export interface ProductTotals {
  /** Rows listed. */
  shown: number;
  products: number;
  variants: number;
  stock: number;
  /** Variants whose stock is unknown: `stock` does not count them. */
  unknownStock: number;
  /** Products whose status is `active`. */
  active: number;
  /** The list shows only the first `shown` of `products`. */
  cut: boolean;
  /** False while a cut list's totals are not counted yet: the figures are the listed rows'. */
  counted: boolean;
}

export function productTotals(rows: readonly ProductTotalsRow[]): ProductTotals {
  const listed = {
    products: rows.length,
    variants: rows.reduce((sum, row) => sum + row.variant_count, 0),
    stock: rows.reduce((sum, row) => sum + row.total_stock, 0),
    unknownStock: rows.reduce((sum, row) => sum + (row.unknown_stock_variants ?? 0), 0),
    active: rows.filter((row) => row.status === 'active').length,
  };
  const first = rows[0];
  if (rows.length >= PRODUCT_LIST_LIMIT && !first?.matching_product_count) {
    return { shown: rows.length, ...listed, cut: true, counted: false };
  }
  const whole =
    first?.matching_product_count !== undefined && first.matching_product_count > rows.length
      ? {
          products: first.matching_product_count,
          variants: first.matching_variant_count ?? listed.variants,
          stock: first.matching_stock_total ?? listed.stock,
          unknownStock: first.matching_unknown_stock_variants ?? listed.unknownStock,
          active: first.matching_active_product_count ?? listed.active,
        }
      : listed;
  return { shown: rows.length, ...whole, cut: whole.products > rows.length, counted: true };
}

/**
 * A stock total with the variants it leaves out: "3.318" when every stock is known,
 * "3.318 · 20 varyantın stoğu bilinmiyor" when some are not.
 */
export function stockTotalText(stock: number, unknownVariants: number): string {
  return unknownVariants > 0
    ? `${formatCount(stock)} · ${formatCount(unknownVariants)} varyantın stoğu bilinmiyor`
    : formatCount(stock);
}

/** The title of a stock figure that leaves out variants of unknown stock. */
export const unknownStockTitle = (unknownVariants: number) =>
  `${formatCount(unknownVariants)} varyantın stoğu bilinmiyor; sayıya katılmadı.`;
