// Values the product pool derives from a list row: the local price range, the
// marketplace entries paired by position from the summary lists, and their differences.

import type { ProductListRow } from '../../api/products';
import { formatCount } from '../../format';

export { localPriceAmounts, localPriceRange, shortMarketplaceCode } from '../../components/marketplaceTexts';
export { isOnSale, listingStatusText, publishStatusText, publishStatusTone } from '../../components/stateWords';

/** The local figures a marketplace price and stock are held against. */
export type LocalFigures = Pick<ProductListRow, 'min_sale_price' | 'max_sale_price' | 'total_stock'>;

export function hasPriceDifference(price: number | null, row: LocalFigures): boolean {
  if (price === null || row.min_sale_price === null || row.max_sale_price === null) return false;
  return price < row.min_sale_price - 0.01 || price > row.max_sale_price + 0.01;
}

export function hasStockDifference(stock: number | null, row: LocalFigures): boolean {
  return stock !== null && stock !== row.total_stock;
}

/** The local stock as a figure, naming the variants whose stock is unknown (the feed said only "in stock"). */
export function localStockText(row: Pick<ProductListRow, 'total_stock'> & Partial<Pick<ProductListRow, 'unknown_stock_variants'>>): string {
  const unknown = row.unknown_stock_variants ?? 0;
  if (unknown === 0) return formatCount(row.total_stock);
  return `${formatCount(row.total_stock)} (${formatCount(unknown)} varyantın stoğu bilinmiyor)`;
}

export interface MarketplaceEntry {
  code: string;
  name: string;
  salePrice: number | null;
  stock: number | null;
  currency: string;
  listingStatus: string;
  managed: boolean;
  priceDiff: boolean;
  stockDiff: boolean;
}

function splitList(text: string | null): string[] {
  return (text ?? '')
    .split(',')
    .map((item) => item.trim())
    .filter((item) => item !== '');
}

function listNumber(item: string | undefined): number | null {
  if (item === undefined) return null;
  const value = Number(item);
  return item !== '' && Number.isFinite(value) ? value : null;
}

/** One entry per marketplace code, its other values taken from the same positions. */
export function marketplaceEntries(row: ProductListRow): MarketplaceEntry[] {
  const codes = splitList(row.marketplace_codes);
  const names = splitList(row.marketplace_names);
  const prices = splitList(row.marketplace_sale_prices);
  const stocks = splitList(row.marketplace_stock_quantities);
  const currencies = splitList(row.marketplace_currencies);
  const listings = splitList(row.marketplace_listing_statuses);
  const flags = splitList(row.marketplace_managed_flags);
  return codes.map((code, i) => {
    const salePrice = listNumber(prices[i]);
    const stock = listNumber(stocks[i]);
    const currency = currencies[i];
    const listing = listings[i];
    return {
      code,
      name: names[i] ?? code,
      salePrice,
      stock,
      currency: currency && currency !== '-' ? currency : 'TRY',
      listingStatus: listing && listing !== '-' ? listing : '',
      managed: flags[i] !== '0',
      priceDiff: hasPriceDifference(salePrice, row),
      stockDiff: hasStockDifference(stock, row),
    };
  });
}

export function hasManagedDifference(row: ProductListRow): boolean {
  return marketplaceEntries(row).some((entry) => entry.managed && (entry.priceDiff || entry.stockDiff));
}

export const ISSUE_LABELS: Record<string, string> = {
  category_missing: 'Kategori eşleşmesi eksik',
  brand_missing: 'Marka eşleşmesi eksik',
  catalog_pending: 'Katalog onayı bekleyen',
  image_missing: 'Görsel eksik',
  price_missing: 'Fiyat eksik',
  stock_problem: 'Stok problemi',
  barcode_missing: 'Barkod eksik',
};

export function firstListItem(text: string | null): string | null {
  return splitList(text)[0] ?? null;
}
