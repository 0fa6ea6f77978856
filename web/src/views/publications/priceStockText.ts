// What a cell says of its last price/stock update: a refusal with its reason, or a wait
// for the retry that is already planned, with its local time.

import type { MarketplacePublicationCell } from '../../api/listings';
import { marketplaceReason } from '../../components/marketplaceReason';
import { retryText } from '../../components/requestHold';

/**
 * What the card says of a price/stock update that waits for its planned retry, with the
 * local time of the retry, in the waiting tone (the marketplace's words in its `title`);
 * null when none waits.
 */
export function priceStockWaitText(
  cell: Pick<MarketplacePublicationCell, 'last_price_stock_status' | 'price_stock_retry_at'>,
  now: Date = new Date(),
): string | null {
  const retry = retryText(cell.price_stock_retry_at, now);
  if (!retry || cell.last_price_stock_status !== 'failed') return null;
  return `Fiyat/stok güncellemesi bekliyor: pazaryeri isteği şimdilik karşılamadı; ${retry}.`;
}

/** What the card says of a price/stock update the marketplace did not take, with its reason; null otherwise. */
export function priceStockRefusalText(
  cell: Pick<MarketplacePublicationCell, 'last_price_stock_status' | 'last_price_stock_message'> &
    Partial<Pick<MarketplacePublicationCell, 'price_stock_retry_at'>>,
): string | null {
  const status = cell.last_price_stock_status;
  if (status !== 'failed' && status !== 'partial') return null;
  // A retry is planned: the update waits, it was not refused for good.
  if (status === 'failed' && cell.price_stock_retry_at) return null;
  const said = status === 'failed' ? 'Fiyat/stok güncellemesi kabul edilmedi' : 'Fiyat/stok güncellemesi kısmen kabul edilmedi';
  const reason = marketplaceReason(cell.last_price_stock_message).reason || (cell.last_price_stock_message ?? '').trim();
  return reason ? `${said}: ${reason}` : `${said}.`;
}
