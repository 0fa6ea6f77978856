// The matrix's single actions, one at a time: each queues a job or switches management,
// and its answer stands beside the buttons of the cell that gave it. A queued send marks
// its cell at once with the job it queued, so the row does not keep its old state.

import { useCallback, useRef, useState } from 'react';
import { call } from '../../api/commands';
import { errorText } from '../../bridge';
import { useLinks } from '../../frame/links';

/** The answer of the last single action, under the key of the action that gave it. */
export interface ActionAnswer {
  key: string;
  text: string;
  tone: 'success' | 'danger';
}

const queued = (text: string) => (job: { id: number }) => ({ text: `${text} Job #${job.id}.`, jobId: job.id });
const ids = (productId: number, marketplaceId: number) => ({ productId, marketplaceId });

/** The key of a product on a marketplace, as the cells and the sent jobs name it. */
export const pairKey = (productId: number, marketplaceId: number) => `${productId}-${marketplaceId}`;

export function useSingleActions(reload: () => Promise<void>, busyElsewhere: () => boolean) {
  const links = useLinks();
  const [actionKey, setActionKey] = useState<string | null>(null);
  const [actionAnswer, setActionAnswer] = useState<ActionAnswer | null>(null);
  /** The publish job each product and marketplace last queued here. */
  const [sentJobs, setSentJobs] = useState<Readonly<Record<string, number>>>({});
  const single = useRef<string | null>(null);
  /** Forgets the queued sends: the reloaded matrix shows their cells as they now stand. */
  const clearSent = useCallback(() => setSentJobs({}), []);

  const run = async (key: string, action: () => Promise<{ text: string; jobId?: number }>, management = false) => {
    if (single.current !== null || busyElsewhere()) return;
    single.current = key;
    setActionKey(key);
    setActionAnswer(null);
    try {
      const { text } = await action();
      setActionAnswer({ key, text, tone: 'success' });
      await (management ? links.call.refreshProducts() : links.call.refreshJobs());
      await reload();
    } catch (error) {
      setActionAnswer({ key, text: errorText(error), tone: 'danger' });
    } finally {
      single.current = null;
      setActionKey(null);
    }
  };

  const send = (productId: number, marketplaceId: number) => (job: { text: string; jobId: number }) => {
    setSentJobs((sent) => ({ ...sent, [pairKey(productId, marketplaceId)]: job.jobId }));
    return job;
  };

  const onPublishProduct = (productId: number, marketplaceId: number) =>
    void run(`publish-${pairKey(productId, marketplaceId)}`, () =>
      call('enqueue_publish_product', ids(productId, marketplaceId))
        .then(queued('Ürün gönderimi kuyruğa alındı.'))
        .then(send(productId, marketplaceId)),
    );
  const onSyncPriceStock = (productId: number, marketplaceId: number) =>
    void run(`price-stock-${pairKey(productId, marketplaceId)}`, () =>
      call('enqueue_sync_price_stock', ids(productId, marketplaceId)).then(queued('Fiyat/stok güncellemesi kuyruğa alındı.')),
    );
  const onOpenSale = (productId: number, marketplaceId: number) =>
    void run(`open-sale-${pairKey(productId, marketplaceId)}`, () =>
      call('enqueue_open_marketplace_product_sale', ids(productId, marketplaceId)).then(queued('Satışa açma işlemi kuyruğa alındı.')),
    );
  const onCloseSale = (productId: number, marketplaceId: number) =>
    void run(`close-sale-${pairKey(productId, marketplaceId)}`, () =>
      call('enqueue_close_marketplace_product_sale', ids(productId, marketplaceId)).then(
        queued('Satıştan çekme işlemi kuyruğa alındı.'),
      ),
    );
  const onToggleManagement = (syncId: number, managed: boolean) =>
    void run(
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
        return {
          text: managed
            ? 'Yayın tekrar Velmora yönetimine alındı. Fiyat/stok ve satış aksiyonları uygulanabilir.'
            : 'Yayın yönetim dışı bırakıldı. Velmora bu yayına fiyat/stok veya satış aksiyonu uygulamaz.',
        };
      },
      true,
    );

  return {
    actionKey,
    actionAnswer,
    sentJobs,
    clearSent,
    isSingleRunning: () => single.current !== null,
    onPublishProduct,
    onSyncPriceStock,
    onOpenSale,
    onCloseSale,
    onToggleManagement,
  };
}
