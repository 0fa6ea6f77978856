// The pool's open dialog and variant list; a read-only pool answers with its notice.

import { useCallback, useEffect, useState } from 'react';
import type { ProductListRow, ProductVariantRow } from '../../api/products';
import type { ProductsState } from './useProducts';

export type OpenDialog =
  | { kind: 'product'; row: ProductListRow }
  | { kind: 'variant'; row: ProductListRow; variant: ProductVariantRow | null }
  | null;

export function usePoolDialogs(pool: ProductsState, readOnly: boolean, notice: () => void) {
  const { products, handleSelectProduct } = pool;
  const { productEditRequestId, clearProductEditRequest } = pool;
  const [dialog, setDialog] = useState<OpenDialog>(null);
  const [variantListRow, setVariantListRow] = useState<ProductListRow | null>(null);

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

  return {
    dialog,
    closeDialog: () => setDialog(null),
    variantListRow,
    setVariantListRow,
    closeVariantList: () => setVariantListRow(null),
    openProductDialog,
    openVariantDialog,
    openVariantList,
  };
}
