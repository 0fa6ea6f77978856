// The pool's price/stock queueing: for one row or the ticked rows, a job per managed
// listing whose marketplace price or stock differs. The commands run one after another;
// the row and the bulk action exclude each other.

import { useRef, useState } from 'react';
import { call } from '../../api/commands';
import type { ProductListRow } from '../../api/products';
import { errorText } from '../../bridge';
import { useLinks } from '../../frame/links';
import { bulkDiffMessage, managedDifferingSyncs, noRowDiffMessage, rowDiffMessage } from './priceStockDiff';
import type { ProductsState } from './useProducts';

/** Queues one job per differing listing, one after another; a failed enqueue is counted. */
async function enqueueDiffering(row: ProductListRow) {
  const syncs = managedDifferingSyncs(await call('list_product_marketplace_syncs', { productId: row.id }), row);
  let queued = 0;
  let failed = 0;
  for (const sync of syncs) {
    try {
      await call('enqueue_sync_price_stock', { productId: sync.product_id, marketplaceId: sync.marketplace_id });
      queued += 1;
    } catch {
      failed += 1;
    }
  }
  return { differing: syncs.length, queued, failed };
}

export function usePriceStockDiff(pool: ProductsState) {
  const links = useLinks();
  const [diffMessage, setDiffMessage] = useState<string | null>(null);
  const [rowRunning, setRowRunning] = useState<number | null>(null);
  const [bulkRunning, setBulkRunning] = useState(false);
  const busy = useRef(false);

  const afterQueue = async (selectId: number | null) => {
    await links.call.refreshJobs();
    await pool.refreshProducts();
    if (selectId !== null) pool.handleSelectProduct(selectId);
  };

  const queueTicked = async (rows: readonly ProductListRow[]) => {
    if (rows.length === 0 || busy.current) return;
    busy.current = true;
    setBulkRunning(true);
    setDiffMessage(null);
    try {
      let queued = 0;
      let noDiff = 0;
      let failed = 0;
      for (const row of rows) {
        const outcome = await enqueueDiffering(row);
        if (outcome.differing === 0) noDiff += 1;
        queued += outcome.queued;
        failed += outcome.failed;
      }
      setDiffMessage(bulkDiffMessage(queued, noDiff, failed));
      await afterQueue(pool.selectedProductId);
    } catch (error) {
      setDiffMessage(errorText(error));
    } finally {
      busy.current = false;
      setBulkRunning(false);
    }
  };

  const queueRow = async (row: ProductListRow) => {
    if (busy.current) return;
    busy.current = true;
    setRowRunning(row.id);
    setDiffMessage(null);
    try {
      const outcome = await enqueueDiffering(row);
      if (outcome.differing === 0) {
        setDiffMessage(noRowDiffMessage(row.name));
        return;
      }
      setDiffMessage(rowDiffMessage(row.name, outcome.queued, outcome.failed));
      await afterQueue(row.id);
    } catch (error) {
      setDiffMessage(errorText(error));
    } finally {
      busy.current = false;
      setRowRunning(null);
    }
  };

  return {
    diffMessage,
    rowRunning,
    bulkRunning,
    queueTicked: (rows: readonly ProductListRow[]) => void queueTicked(rows),
    queueRow: (row: ProductListRow) => void queueRow(row),
  };
}

export type PriceStockDiffState = ReturnType<typeof usePriceStockDiff>;
