// A column's bulk actions of the publication matrix: what each acts on for the ticked
// products, whether it is enabled, its texts and the messages when it ends.

import type { MarketplaceAccountOptionRow, MarketplacePublicationProductRow } from '../../api/listings';
import { formatCount } from '../../format';

export type BulkType = 'publish' | 'price_stock' | 'managed_off' | 'managed_on' | 'open_sale' | 'close_sale';

export interface BulkPlan {
  column: MarketplaceAccountOptionRow;
  type: BulkType;
  syncIds: number[];
  productIds: number[];
  /** Sync ids for the management switches, product ids otherwise. */
  count: number;
}

function cellOf(product: MarketplacePublicationProductRow, column: MarketplaceAccountOptionRow) {
  return product.marketplaces.find((cell) => cell.account_id === column.account_id && cell.marketplace_id === column.marketplace_id);
}

/** What a column's bulk button acts on, for the ticked shown products. */
export function bulkPlan(
  type: BulkType,
  column: MarketplaceAccountOptionRow,
  ticked: readonly MarketplacePublicationProductRow[],
): BulkPlan {
  const syncIds: number[] = [];
  const managedLinked: number[] = [];
  for (const product of ticked) {
    const cell = cellOf(product, column);
    if (!cell || cell.sync_id === null) continue;
    syncIds.push(cell.sync_id);
    if (cell.is_managed === 1) managedLinked.push(product.product_id);
  }
  const productIds =
    type === 'managed_off' || type === 'managed_on'
      ? []
      : type === 'open_sale' || type === 'close_sale'
        ? managedLinked
        : ticked.map((product) => product.product_id);
  const count = type === 'managed_off' || type === 'managed_on' ? syncIds.length : productIds.length;
  return { column, type, syncIds, productIds, count };
}

/** Whether a column's bulk button is enabled (before the busy guard). */
export function bulkEnabled(type: BulkType, column: MarketplaceAccountOptionRow, ticked: readonly MarketplacePublicationProductRow[]) {
  if (ticked.length === 0) return false;
  if (type === 'publish' || type === 'price_stock') return true;
  const plan = bulkPlan(type, column, ticked);
  return type === 'managed_off' || type === 'managed_on' ? plan.syncIds.length > 0 : plan.productIds.length > 0;
}

export const BULK_TEXTS: Record<BulkType, { button: string; title: string; description: string; warning: boolean }> = {
  publish: { button: 'Gönder', title: 'Ürünleri Gönder', description: 'Seçili ürünler seçilen pazaryerine gönderim kuyruğuna alınır.', warning: false },
  price_stock: {
    button: 'Fiyat/Stok',
    title: 'Fiyat/Stok Güncelle',
    description: 'Seçili bağlı yayınlar için fiyat ve stok güncelleme işi oluşturulur.',
    warning: false,
  },
  managed_off: { button: 'Yönetimden çıkar', title: 'Yönetim Dışı Bırak', description: 'Seçili yayınlar Velmora tarafından otomatik güncellenmez.', warning: true },
  managed_on: { button: 'Yönetime al', title: 'Yönetime Al', description: 'Seçili yayınlar yeniden Velmora yönetimine alınır.', warning: false },
  open_sale: {
    button: 'Satışa aç',
    title: 'Satışa Aç',
    description: 'Seçili bağlı yayınlar pazaryerinde satışa açılmak üzere kuyruğa alınır.',
    warning: false,
  },
  close_sale: {
    button: 'Satıştan çek',
    title: 'Satıştan Çek',
    description: 'Seçili bağlı yayınlar güvenli şekilde satıştan çekilmek üzere kuyruğa alınır.',
    warning: true,
  },
};

export const BULK_ORDER: readonly BulkType[] = ['publish', 'price_stock', 'managed_off', 'managed_on', 'open_sale', 'close_sale'];

/** The end message of a looping bulk action. */
export function loopEndMessage(kind: 'price_stock' | 'management' | 'sale', ok: number, failed: number): string {
  const n = formatCount;
  switch (kind) {
    case 'price_stock':
      return failed > 0 ? `${n(ok)} fiyat/stok işi kuyruğa alındı; ${n(failed)} kayıt alınamadı.` : `${n(ok)} fiyat/stok işi kuyruğa alındı.`;
    case 'management':
      return failed > 0 ? `${n(ok)} yayın güncellendi; ${n(failed)} yayın güncellenemedi.` : `${n(ok)} yayın güncellendi.`;
    case 'sale':
      return failed > 0 ? `${n(ok)} satış işi kuyruğa alındı; ${n(failed)} kayıt alınamadı.` : `${n(ok)} satış işi kuyruğa alındı.`;
  }
}

export function bulkPublishMessage(result: { queued_count: number; failed_count: number; failures: { product_id: number }[] }) {
  if (result.failed_count > 0) {
    const list = result.failures.length > 0 ? ': ' + result.failures.slice(0, 5).map((f) => `#${f.product_id}`).join(', ') : '';
    return `${formatCount(result.queued_count)} ürün kuyruğa alındı; ${formatCount(result.failed_count)} ürün alınamadı${list}.`;
  }
  return `${formatCount(result.queued_count)} ürün gönderim kuyruğuna alındı.`;
}
