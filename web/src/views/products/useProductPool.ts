// The product pool view's own state: ticked rows, the open dialog, the variant list,
// the delete waiting for confirmation, the message line and the pulse of the selected row.

import { useCallback, useState } from 'react';
import { call } from '../../api/commands';
import { errorText } from '../../bridge';
import { useDeletionProgress } from '../../components/useDeletionProgress';
import { useSingleFlight } from '../../components/useSingleFlight';
import { READ_ONLY_POOL_NOTICE, type DialogMessage } from './productPool';
import { useDrawnRows } from './useDrawnRows';
import { usePoolDialogs } from './usePoolDialogs';
import { usePoolTicks, type AllMatching } from './usePoolTicks';
import { useRowPulse } from './useRowPulse';
import { useRunningDeletion } from './useRunningDeletion';
import type { ProductsState } from './useProducts';

export type { OpenDialog } from './usePoolDialogs';

export function useProductPool(pool: ProductsState, readOnly: boolean) {
  const { products, selectedProductId, refreshProducts, handleSelectProduct } = pool;
  const [pendingDelete, setPendingDelete] = useState<number[]>([]);
  const [pendingAll, setPendingAll] = useState<AllMatching | null>(null);
  const deletion = useDeletionProgress();
  const [message, setMessage] = useState<DialogMessage | null>(null);
  const drawnRows = useDrawnRows(products);
  const selectedDrawn = drawnRows.some((row) => row.id === selectedProductId);
  const deleting = useSingleFlight();
  const runningDeletion = useRunningDeletion(deleting.running, refreshProducts);

  const notice = useCallback(() => setMessage({ text: READ_ONLY_POOL_NOTICE, tone: 'danger' }), []);

  const ticks = usePoolTicks(products, pool.listRequest);
  const { ticked, setTicked, allMatching, setAllMatching } = ticks;
  const { pulseId, rowRefs } = useRowPulse(selectedProductId, products, selectedDrawn);
  const { setVariantListRow, ...dialogs } = usePoolDialogs(pool, readOnly, notice);

  const afterSave = async (productId: number, text: string) => {
    await refreshProducts();
    handleSelectProduct(productId);
    setMessage({ text, tone: 'success' });
  };

  const openDelete = (ids: number[]) => {
    if (readOnly) {
      notice();
      return;
    }
    const unique = [...new Set(ids)];
    if (unique.length === 0 || deleting.running) return;
    setPendingDelete(unique);
    setPendingAll(allMatching);
    setMessage(null);
  };

  const confirmDelete = () =>
    deleting.run(async () => {
      if (readOnly) {
        notice();
        setPendingDelete([]);
        return;
      }
      setMessage(null);
      try {
        deletion.clear();
        const result = await call('delete_products', {
          request: pendingAll ? { ids: [], filter: pendingAll.request } : { ids: pendingDelete },
        });
        setTicked((current) => new Set([...current].filter((id) => !pendingDelete.includes(id))));
        setAllMatching(null);
        setPendingAll(null);
        setVariantListRow(null);
        await refreshProducts();
        setMessage({ text: `${result.deleted_count} ürün silindi.`, tone: 'success' });
        setPendingDelete([]);
      } catch (error) {
        setMessage({ text: errorText(error), tone: 'danger' });
      }
    });

  return {
    ticked,
    pendingDelete,
    pendingAll,
    allMatching,
    selectAllMatching: ticks.selectAllMatching,
    clearAllMatching: () => setAllMatching(null),
    deletionProgress: deleting.running ? deletion.progress : null,
    runningDeletion,
    cancelDelete: () => {
      setPendingDelete([]);
      setPendingAll(null);
    },
    message,
    dialog: dialogs.dialog,
    closeDialog: dialogs.closeDialog,
    variantListRow: dialogs.variantListRow,
    closeVariantList: dialogs.closeVariantList,
    pulseId,
    rowRefs,
    drawnRows,
    isDeleting: deleting.running,
    openProductDialog: dialogs.openProductDialog,
    openVariantDialog: dialogs.openVariantDialog,
    openVariantList: dialogs.openVariantList,
    afterSave,
    openDelete,
    confirmDelete,
    toggle: ticks.toggle,
    setAllTicked: ticks.setAllTicked,
  };
}

export type ProductPoolState = ReturnType<typeof useProductPool>;
