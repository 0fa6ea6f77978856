// The matrix's bulk actions over the ticked products of one column, only while nothing
// else runs; their answer is the view's message line, above the table they act on.

import { useRef, useState } from 'react';
import { call } from '../../api/commands';
import { errorText } from '../../bridge';
import { useLinks } from '../../frame/links';
import { formatCount } from '../../format';
import { bulkPublishMessage, loopEndMessage } from './publicationBulk';

const ids = (productId: number, marketplaceId: number) => ({ productId, marketplaceId });

/** Calls one command per id, one after another, counting successes and failures. */
async function loop(unique: number[], each: (id: number) => Promise<unknown>) {
  let ok = 0;
  let failed = 0;
  for (const id of unique) {
    try {
      await each(id);
      ok += 1;
    } catch {
      failed += 1;
    }
  }
  return { ok, failed };
}

export function useBulkActions(setMessage: (text: string | null) => void, reload: () => Promise<void>, busyElsewhere: () => boolean) {
  const links = useLinks();
  const [bulkActionKey, setBulkActionKey] = useState<string | null>(null);
  const bulk = useRef<string | null>(null);

  const runBulk = async (
    key: string,
    list: readonly number[],
    emptyText: string,
    startText: (n: string) => string,
    run: (unique: number[]) => Promise<string>,
    management = false,
  ) => {
    const unique = [...new Set(list)];
    if (unique.length === 0) {
      setMessage(emptyText);
      return;
    }
    if (bulk.current !== null || busyElsewhere()) return;
    bulk.current = key;
    setBulkActionKey(key);
    setMessage(startText(formatCount(unique.length)));
    try {
      setMessage(await run(unique));
      await (management ? links.call.refreshProducts() : links.call.refreshJobs());
      await reload();
    } finally {
      bulk.current = null;
      setBulkActionKey(null);
    }
  };

  const onBulkPublishProducts = (productIds: number[], marketplaceId: number) =>
    void runBulk(
      'bulk-publish',
      productIds,
      'Toplu gönderim için ürün seçin.',
      (n) => `${n} ürün gönderim kuyruğuna hazırlanıyor.`,
      async (unique) => {
        try {
          const result = await call('enqueue_publish_products_batch', {
            request: { product_ids: unique, marketplace_id: marketplaceId },
          });
          return bulkPublishMessage(result);
        } catch (error) {
          return `Toplu gönderim kuyruğu oluşturulamadı: ${errorText(error)}`;
        }
      },
    );
  const onBulkSyncPriceStock = (productIds: number[], marketplaceId: number) =>
    void runBulk(
      'bulk-price-stock',
      productIds,
      'Toplu fiyat/stok için ürün seçin.',
      (n) => `${n} ürün için fiyat/stok kuyruğu hazırlanıyor.`,
      async (unique) => {
        const { ok, failed } = await loop(unique, (id) => call('enqueue_sync_price_stock', ids(id, marketplaceId)));
        return loopEndMessage('price_stock', ok, failed);
      },
    );
  const onBulkToggleManagement = (syncIds: number[], managed: boolean) =>
    void runBulk(
      managed ? 'bulk-managed-on' : 'bulk-managed-off',
      syncIds,
      'Yönetim durumu değiştirmek için pazaryeri yayını seçin.',
      (n) => `${n} yayın için yönetim durumu güncelleniyor.`,
      async (unique) => {
        const note = managed
          ? 'Yayın yönetimi ekranından toplu olarak yönetime alındı.'
          : 'Yayın yönetimi ekranından toplu olarak yönetim dışı bırakıldı.';
        const { ok, failed } = await loop(unique, (id) =>
          call('update_product_marketplace_management', { request: { sync_id: id, is_managed: managed, note } }),
        );
        return loopEndMessage('management', ok, failed);
      },
      true,
    );
  const onBulkChangeSaleStatus = (productIds: number[], marketplaceId: number, open: boolean) =>
    void runBulk(
      open ? 'bulk-open-sale' : 'bulk-close-sale',
      productIds,
      'Satış durumu değiştirmek için ürün seçin.',
      (n) => `${n} ürün için ${open ? 'satışa açma' : 'satıştan çekme'} kuyruğu hazırlanıyor.`,
      async (unique) => {
        const command = open ? 'enqueue_open_marketplace_product_sale' : 'enqueue_close_marketplace_product_sale';
        const { ok, failed } = await loop(unique, (id) => call(command, ids(id, marketplaceId)));
        return loopEndMessage('sale', ok, failed);
      },
    );

  return {
    bulkActionKey,
    isBulkRunning: () => bulk.current !== null,
    onBulkPublishProducts,
    onBulkSyncPriceStock,
    onBulkToggleManagement,
    onBulkChangeSaleStatus,
  };
}
