// Which of a product's listings take a price/stock update, and what the pool says after
// queueing them: only managed listings whose marketplace price or stock differs count.

import type { ProductMarketplaceSyncRow } from '../../api/listings';
import { hasPriceDifference, hasStockDifference, type LocalFigures } from './productSummary';

type SyncFigures = Pick<
  ProductMarketplaceSyncRow,
  'product_id' | 'marketplace_id' | 'is_managed' | 'marketplace_sale_price' | 'marketplace_stock_quantity'
>;

export function managedDifferingSyncs<T extends SyncFigures>(syncs: readonly T[], row: LocalFigures): T[] {
  return syncs.filter(
    (sync) =>
      sync.is_managed === 1 &&
      (hasPriceDifference(sync.marketplace_sale_price, row) || hasStockDifference(sync.marketplace_stock_quantity, row)),
  );
}

const failedTail = (failed: number) => (failed > 0 ? ` ${failed} kayıt kuyruğa alınamadı.` : '');

export function bulkDiffMessage(queued: number, noDiff: number, failed: number): string {
  return (
    `${queued} fiyat/stok güncellemesi kuyruğa alındı. ${noDiff} üründe yönetilen fark bulunmadı.` + failedTail(failed)
  );
}

export function rowDiffMessage(name: string, queued: number, failed: number): string {
  return `${name} için ${queued} fiyat/stok güncellemesi kuyruğa alındı.` + failedTail(failed);
}

export const noRowDiffMessage = (name: string) => `${name} için yönetilen fiyat/stok farkı bulunmadı.`;
