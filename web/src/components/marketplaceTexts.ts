// Texts of marketplace listings that several views show: the short marketplace code and a
// product's local price range (the state words are in stateWords.ts).

import { formatMoney } from '../format';

interface PriceRangeRow {
  min_sale_price: number | null;
  max_sale_price: number | null;
  currency: string | null;
}

/** The amounts of a product's local price range: none, one, or the lowest and the highest. */
export function localPriceAmounts(row: PriceRangeRow): string[] {
  const currency = row.currency ?? 'TRY';
  if (row.min_sale_price === null && row.max_sale_price === null) return [];
  if (row.max_sale_price === null || row.min_sale_price === row.max_sale_price) {
    return [formatMoney(row.min_sale_price ?? 0, currency)];
  }
  return [formatMoney(row.min_sale_price ?? 0, currency), formatMoney(row.max_sale_price, currency)];
}

export function localPriceRange(row: PriceRangeRow): string {
  const amounts = localPriceAmounts(row);
  return amounts.length === 0 ? '-' : amounts.join(' - ');
}

export function shortMarketplaceCode(code: string): string {
  const key = code.trim().toLocaleLowerCase('tr-TR');
  switch (key) {
    case 'trendyol':
      return 'TY';
    case 'hepsiburada':
      return 'HB';
    case 'ciceksepeti':
    case 'çiçeksepeti':
      return 'ÇS';
    case 'pazarama':
      return 'PZ';
    case 'amazon':
      return 'AZ';
    case 'eptt':
    case 'ptt':
      return 'PTT';
    default:
      return key.slice(0, 3).toLocaleUpperCase('tr-TR');
  }
}
