// The product selected in the pool and its marketplace sync records. The records are read
// again whenever the listed rows are, so the panel never says the product is on no
// marketplace while its row (read later, after a send) says it is on sale.

import { useCallback, useEffect, useRef, useState } from 'react';
import { call } from '../../api/commands';
import type { ProductMarketplaceSyncRow } from '../../api/listings';
import type { ProductListRow } from '../../api/products';
import { errorText } from '../../bridge';

export function useSelectedProduct(products: readonly ProductListRow[]) {
  const [selectedProductId, setSelectedProductId] = useState<number | null>(null);
  const [selectedProductMarketplaceSyncs, setSelectedProductMarketplaceSyncs] = useState<ProductMarketplaceSyncRow[]>([]);
  const [isLoadingSelectedProductMarketplaceSyncs, setIsLoadingSyncs] = useState(false);
  const [selectedProductMarketplaceSyncMessage, setSyncMessage] = useState<string | null>(null);
  // Only the answer of the latest sync load is kept; an earlier one that arrives late is dropped.
  const syncLoad = useRef(0);

  const clearSelection = useCallback(() => {
    syncLoad.current += 1;
    setSelectedProductId(null);
    setSelectedProductMarketplaceSyncs([]);
    setSyncMessage(null);
    setIsLoadingSyncs(false);
  }, []);

  /** Reads the product's sync records; a re-read keeps the records shown until it answers. */
  const readSyncs = useCallback(async (productId: number, again: boolean) => {
    const load = ++syncLoad.current;
    setSelectedProductId(productId);
    setSyncMessage(null);
    if (!again) setIsLoadingSyncs(true);
    try {
      const rows = await call('list_product_marketplace_syncs', { productId });
      if (load === syncLoad.current) setSelectedProductMarketplaceSyncs(rows);
    } catch (error) {
      if (load !== syncLoad.current) return;
      setSelectedProductMarketplaceSyncs([]);
      setSyncMessage(`Pazaryeri yayınları okunamadı: ${errorText(error)}`);
    } finally {
      if (load === syncLoad.current) setIsLoadingSyncs(false);
    }
  }, []);
  /** Selects a product and reads its marketplace sync records. */
  const handleSelectProduct = useCallback((productId: number) => readSyncs(productId, false), [readSyncs]);

  // When the listed rows change, a selection that is no longer listed is dropped with its
  // sync records; one still listed has its records read again beside its new row.
  const selected = useRef<number | null>(null);
  selected.current = selectedProductId;
  useEffect(() => {
    const id = selected.current;
    if (id === null) return;
    if (!products.some((p) => p.id === id)) clearSelection();
    else void readSyncs(id, true);
  }, [products, clearSelection, readSyncs]);

  return {
    selectedProductId,
    selectedProductMarketplaceSyncs,
    isLoadingSelectedProductMarketplaceSyncs,
    selectedProductMarketplaceSyncMessage,
    handleSelectProduct,
    clearSelection,
  };
}
