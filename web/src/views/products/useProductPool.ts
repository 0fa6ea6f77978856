// The product pool view's own state: ticked rows, the open dialog, the variant list,
// the delete waiting for confirmation, the message line and the pulse of the selected row.

import { useCallback, useEffect, useRef, useState } from 'react';
import { call } from '../../api/commands';
import type { ProductListRequest, ProductListRow, ProductVariantRow } from '../../api/products';
import { errorText } from '../../bridge';
import { useDeletionProgress } from '../../components/useDeletionProgress';
import { useSingleFlight } from '../../components/useSingleFlight';
import { READ_ONLY_POOL_NOTICE, keepListed, toggled, type DialogMessage } from './productPool';
import { useDrawnRows } from './useDrawnRows';
import { useRunningDeletion } from './useRunningDeletion';
import type { ProductsState } from './useProducts';

export type OpenDialog =
  | { kind: 'product'; row: ProductListRow }
  | { kind: 'variant'; row: ProductListRow; variant: ProductVariantRow | null }
  | null;

export function useProductPool(pool: ProductsState, readOnly: boolean) {
  const { products, selectedProductId, refreshProducts, handleSelectProduct } = pool;
  const { productEditRequestId, clearProductEditRequest } = pool;
  const [ticked, setTicked] = useState<ReadonlySet<number>>(new Set());
  const [pendingDelete, setPendingDelete] = useState<number[]>([]);
  // "Select all matching": every product of the list's filter, not only the shown page.
  const [allMatching, setAllMatching] = useState<{ request: ProductListRequest; count: number } | null>(null);
  const [pendingAll, setPendingAll] = useState<{ request: ProductListRequest; count: number } | null>(null);
  const deletion = useDeletionProgress();
  const [message, setMessage] = useState<DialogMessage | null>(null);
  const [dialog, setDialog] = useState<OpenDialog>(null);
  const [variantListRow, setVariantListRow] = useState<ProductListRow | null>(null);
  const [pulseId, setPulseId] = useState<number | null>(null);
  const rowRefs = useRef(new Map<number, HTMLTableRowElement>());
  const drawnRows = useDrawnRows(products);
  const selectedDrawn = drawnRows.some((row) => row.id === selectedProductId);
  const deleting = useSingleFlight();
  const runningDeletion = useRunningDeletion(deleting.running, refreshProducts);

  const notice = useCallback(() => setMessage({ text: READ_ONLY_POOL_NOTICE, tone: 'danger' }), []);

  // Ticked ids that are no longer listed leave the set; a new list ends "all matching".
  useEffect(() => {
    setTicked((current) => keepListed(current, products));
    setAllMatching((current) => (current === null ? current : null));
  }, [products]);

  // The selected row pulses and, once it is drawn, scrolls into view when it is out of it.
  // A row in view stays where it is: a dialog opened from it must not move the page behind.
  useEffect(() => {
    if (selectedProductId === null || !selectedDrawn) return;
    const element = rowRefs.current.get(selectedProductId);
    if (!element) return;
    setPulseId(selectedProductId);
    const frame = requestAnimationFrame(() => element.scrollIntoView({ block: 'nearest', behavior: 'smooth' }));
    const id = selectedProductId;
    const timer = window.setTimeout(() => setPulseId((current) => (current === id ? null : current)), 1800);
    return () => {
      cancelAnimationFrame(frame);
      window.clearTimeout(timer);
    };
  }, [selectedProductId, products, selectedDrawn]);

  const openProductDialog = useCallback(
    (row: ProductListRow) => {
      if (readOnly) {
        notice();
        return;
      }
      handleSelectProduct(row.id);
      setDialog({ kind: 'product', row });
    },
    [readOnly, notice, handleSelectProduct],
  );

  // Another view's edit request waits until its product is listed.
  useEffect(() => {
    if (productEditRequestId === null) return;
    const row = products.find((p) => p.id === productEditRequestId);
    if (!row) return;
    openProductDialog(row);
    clearProductEditRequest();
  }, [productEditRequestId, products, openProductDialog, clearProductEditRequest]);

  const openVariantDialog = (row: ProductListRow, variant: ProductVariantRow | null) => {
    if (readOnly) {
      notice();
      return;
    }
    handleSelectProduct(row.id);
    setDialog({ kind: 'variant', row, variant });
  };

  const openVariantList = (row: ProductListRow) => {
    handleSelectProduct(row.id);
    setVariantListRow(row);
  };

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

  const toggle = (id: number) => {
    setAllMatching(null);
    setTicked((current) => toggled(current, id));
  };
  const setAllTicked = (all: boolean) => {
    setAllMatching(null);
    setTicked(all ? new Set(products.map((p) => p.id)) : new Set());
  };
  const selectAllMatching = (count: number) => {
    setTicked(new Set(products.map((p) => p.id)));
    setAllMatching({ request: pool.listRequest, count });
  };

  return {
    ticked,
    pendingDelete,
    pendingAll,
    allMatching,
    selectAllMatching,
    clearAllMatching: () => setAllMatching(null),
    deletionProgress: deleting.running ? deletion.progress : null,
    runningDeletion,
    cancelDelete: () => {
      setPendingDelete([]);
      setPendingAll(null);
    },
    message,
    dialog,
    closeDialog: () => setDialog(null),
    variantListRow,
    closeVariantList: () => setVariantListRow(null),
    pulseId,
    rowRefs,
    drawnRows,
    isDeleting: deleting.running,
    openProductDialog,
    openVariantDialog,
    openVariantList,
    afterSave,
    openDelete,
    confirmDelete,
    toggle,
    setAllTicked,
  };
}

export type ProductPoolState = ReturnType<typeof useProductPool>;
