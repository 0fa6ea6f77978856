// The panels' own state: the sync record whose action runs, the panel message and the
// operations filter. One action at a time across all cards; the reloads after an action
// run one after another.

import { useRef, useState } from 'react';
import { call } from '../../api/commands';
import type { ProductMarketplaceSyncRow } from '../../api/listings';
import { errorText } from '../../bridge';
import { NO_BATCH_MESSAGE, batchChoice, managementTexts, type OperationFilter } from './productPanels';

export interface PanelHandlers {
  refreshJobs: () => Promise<void>;
  refreshProducts: () => Promise<void>;
  handleSelectProduct: (productId: number) => Promise<void>;
}

export function useProductPanels(handlers: PanelHandlers) {
  const [busySyncId, setBusySyncId] = useState<number | null>(null);
  const [message, setMessage] = useState<string | null>(null);
  const [filter, setFilter] = useState<OperationFilter>('all');
  const running = useRef(false);

  const run = async (sync: ProductMarketplaceSyncRow, action: () => Promise<void>) => {
    if (running.current) return;
    running.current = true;
    setBusySyncId(sync.id);
    setMessage(null);
    try {
      await action();
    } catch (error) {
      setMessage(errorText(error));
    } finally {
      running.current = false;
      setBusySyncId(null);
    }
  };

  const queuePriceStock = (sync: ProductMarketplaceSyncRow) =>
    void run(sync, async () => {
      const job = await call('enqueue_sync_price_stock', { productId: sync.product_id, marketplaceId: sync.marketplace_id });
      setMessage(`Fiyat/stok güncellemesi kuyruğa alındı. Job #${job.id}.`);
      await handlers.refreshJobs();
      await handlers.refreshProducts();
      await handlers.handleSelectProduct(sync.product_id);
    });

  const recheckBatch = (sync: ProductMarketplaceSyncRow) =>
    void run(sync, async () => {
      const choice = batchChoice(sync);
      if (choice === null) {
        setMessage(NO_BATCH_MESSAGE);
        return;
      }
      const job = await call('enqueue_marketplace_batch_recheck', {
        productId: sync.product_id,
        marketplaceId: sync.marketplace_id,
        operation: choice.operation,
        batchRequestId: choice.batchRequestId,
      });
      setMessage(`Toplu işlem kontrolü kuyruğa alındı. Job #${job.id}.`);
      await handlers.refreshJobs();
      await handlers.handleSelectProduct(sync.product_id);
    });

  const toggleManagement = (sync: ProductMarketplaceSyncRow) =>
    void run(sync, async () => {
      const managed = sync.is_managed !== 1;
      const texts = managementTexts(sync.marketplace_name, managed);
      await call('update_product_marketplace_management', {
        request: { sync_id: sync.id, is_managed: managed, note: texts.note },
      });
      setMessage(texts.message);
      await handlers.refreshProducts();
      await handlers.handleSelectProduct(sync.product_id);
    });

  return { busySyncId, message, filter, setFilter, queuePriceStock, recheckBatch, toggleManagement };
}

export type ProductPanelsState = ReturnType<typeof useProductPanels>;
