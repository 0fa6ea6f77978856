// The publication matrix and its actions, held by the store so that they outlive the
// view: one single action at a time, bulk actions only while nothing else runs. Every
// action queues a job or switches management; nothing talks to a marketplace here.

import { useCallback, useRef, useState } from 'react';
import { call } from '../../api/commands';
import type { MarketplacePublicationMatrix } from '../../api/listings';
import { errorText } from '../../bridge';
import { useLinks, useViewPlace } from '../../frame/links';
import { formatCount } from '../../format';
import { PRODUCT_LIST_LIMIT } from '../../components/productTotals';
import { bulkPublishMessage, loopEndMessage } from './publicationBulk';

const NO_PRODUCT_FILTERS = { query: null, status: null, marketplace_status: null, xml_source_id: null, issue_filter: null };

export function usePublications() {
  const links = useLinks();
  const { navigate } = useViewPlace();
  const [matrix, setMatrix] = useState<MarketplacePublicationMatrix | null>(null);
  const [isLoading, setIsLoading] = useState(false);
  const [message, setMessage] = useState<string | null>(null);
  // The whole catalogue's product count beside a matrix cut at its row limit: null while
  // it is counted (or when the count failed), undefined when the matrix is whole.
  const [catalogTotal, setCatalogTotal] = useState<number | null | undefined>(undefined);
  const matrixLoad = useRef(0);
  const knownTotal = useRef<number | null>(null);
  const [actionKey, setActionKey] = useState<string | null>(null);
  // The last failed single action, shown beside the buttons of its cell as well.
  const [actionError, setActionError] = useState<{ key: string; text: string } | null>(null);
  const [bulkActionKey, setBulkActionKey] = useState<string | null>(null);
  const single = useRef<string | null>(null);
  const bulk = useRef<string | null>(null);

  // A reload after an action keeps that action's message; the user's reload clears it.
  const reload = useCallback(async (clearMessage: boolean) => {
    const load = ++matrixLoad.current;
    setIsLoading(true);
    if (clearMessage) setMessage(null);
    let answer: MarketplacePublicationMatrix;
    try {
      answer = await call('list_marketplace_publication_matrix', {});
    } catch (error) {
      if (load !== matrixLoad.current) return;
      setMatrix(null);
      setCatalogTotal(undefined);
      setMessage(`Yayın yönetimi verileri okunamadı: ${errorText(error)}`);
      setIsLoading(false);
      return;
    }
    if (load !== matrixLoad.current) return;
    setMatrix(answer);
    setIsLoading(false);
    if (answer.products.length < PRODUCT_LIST_LIMIT) {
      setCatalogTotal(undefined);
      return;
    }
    // A cut matrix names the whole catalogue's count beside its own: counted on the user's
    // reload (and entry), kept over the reloads after an action.
    if (!clearMessage && knownTotal.current !== null) {
      setCatalogTotal(knownTotal.current);
      return;
    }
    setCatalogTotal(null);
    try {
      const rows = await call('list_products', { request: { ...NO_PRODUCT_FILTERS, count_totals: true } });
      if (load !== matrixLoad.current) return;
      knownTotal.current = rows[0]?.matching_product_count ?? null;
      setCatalogTotal(knownTotal.current);
    } catch {
      // The matrix stays; its notes say the count is of the listed products only.
    }
  }, []);
  const onRefresh = useCallback(() => reload(true), [reload]);

  const runSingle = async (key: string, action: () => Promise<string>, management = false) => {
    if (single.current !== null) return;
    single.current = key;
    setActionKey(key);
    setMessage(null);
    setActionError(null);
    try {
      setMessage(await action());
      await (management ? links.call.refreshProducts() : links.call.refreshJobs());
      await reload(false);
    } catch (error) {
      setMessage(errorText(error));
      setActionError({ key, text: errorText(error) });
    } finally {
      single.current = null;
      setActionKey(null);
    }
  };

  const queued = (text: string) => (job: { id: number }) => `${text} Job #${job.id}.`;
  const ids = (productId: number, marketplaceId: number) => ({ productId, marketplaceId });

  // A not-ready refusal leads to the readiness tab, where what is missing is fixed.
  const onOpenReadiness = () => {
    links.call.openMarketplaceTab('publish-readiness');
    navigate('marketplaces');
  };
  const onPublishProduct = (productId: number, marketplaceId: number) =>
    void runSingle(`publish-${productId}-${marketplaceId}`, () =>
      call('enqueue_publish_product', ids(productId, marketplaceId)).then(queued('Ürün gönderimi kuyruğa alındı.')),
    );
  const onSyncPriceStock = (productId: number, marketplaceId: number) =>
    void runSingle(`price-stock-${productId}-${marketplaceId}`, () =>
      call('enqueue_sync_price_stock', ids(productId, marketplaceId)).then(
        queued('Fiyat/stok güncellemesi kuyruğa alındı.'),
      ),
    );
  const onOpenSale = (productId: number, marketplaceId: number) =>
    void runSingle(`open-sale-${productId}-${marketplaceId}`, () =>
      call('enqueue_open_marketplace_product_sale', ids(productId, marketplaceId)).then(
        queued('Satışa açma işlemi kuyruğa alındı.'),
      ),
    );
  const onCloseSale = (productId: number, marketplaceId: number) =>
    void runSingle(`close-sale-${productId}-${marketplaceId}`, () =>
      call('enqueue_close_marketplace_product_sale', ids(productId, marketplaceId)).then(
        queued('Satıştan çekme işlemi kuyruğa alındı.'),
      ),
    );
  const onToggleManagement = (syncId: number, managed: boolean) =>
    void runSingle(
      `management-${syncId}`,
      async () => {
        await call('update_product_marketplace_management', {
          request: {
            sync_id: syncId,
            is_managed: managed,
            note: managed
              ? 'Yayın yönetimi ekranından tekrar yönetime alındı.'
              : 'Yayın yönetimi ekranından yönetim dışı bırakıldı.',
          },
        });
        return managed
          ? 'Yayın tekrar Velmora yönetimine alındı. Fiyat/stok ve satış aksiyonları uygulanabilir.'
          : 'Yayın yönetim dışı bırakıldı. Velmora bu yayına fiyat/stok veya satış aksiyonu uygulamaz.';
      },
      true,
    );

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
    if (bulk.current !== null || single.current !== null) return;
    bulk.current = key;
    setBulkActionKey(key);
    setMessage(startText(formatCount(unique.length)));
    try {
      setMessage(await run(unique));
      await (management ? links.call.refreshProducts() : links.call.refreshJobs());
      await reload(false);
    } finally {
      bulk.current = null;
      setBulkActionKey(null);
    }
  };

  /** Calls one command per id, one after another, counting successes and failures. */
  const loop = async (unique: number[], each: (id: number) => Promise<unknown>) => {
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
    matrix,
    catalogTotal,
    isLoading,
    message,
    actionKey,
    actionError,
    bulkActionKey,
    onRefresh,
    onPublishProduct,
    onOpenReadiness,
    onSyncPriceStock,
    onOpenSale,
    onCloseSale,
    onToggleManagement,
    onBulkPublishProducts,
    onBulkSyncPriceStock,
    onBulkToggleManagement,
    onBulkChangeSaleStatus,
  };
}

export type PublicationsState = ReturnType<typeof usePublications>;
