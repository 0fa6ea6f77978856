// The product pool state held by its store: the listed rows, the filters beyond the two
// shared with the exports view, the selection and another view's edit request.

import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { call } from '../../api/commands';
import type { ProductMarketplaceSyncRow } from '../../api/listings';
import type { ProductListRequest, ProductListRow } from '../../api/products';
import { errorText } from '../../bridge';
import { PRODUCT_LIST_LIMIT } from '../../components/productTotals';
import type { FocusRequest } from '../../frame/navigation';

/** The XML source the pool is narrowed to, as its filter chip names it. */
export interface ProductXmlSourceFilter {
  id: number;
  name: string;
  supplier_name: string;
}

const orNull = (text: string) => (text === '' ? null : text);

export function useProducts(productSearch: string, productStatus: string) {
  const [products, setProducts] = useState<ProductListRow[]>([]);
  const [isLoadingProducts, setIsLoadingProducts] = useState(false);
  // The last load's failure, shown in the list's place.
  const [productsError, setProductsError] = useState<string | null>(null);
  // The last load's failed count of a cut list's totals: the page stays, the figures say so.
  const [totalsError, setTotalsError] = useState<string | null>(null);
  const [productMarketplaceFilter, setProductMarketplaceFilter] = useState('');
  const [productXmlSourceFilter, setProductXmlSourceFilter] = useState<ProductXmlSourceFilter | null>(null);
  const [productIssueFilter, setProductIssueFilter] = useState<string | null>(null);
  const [selectedProductId, setSelectedProductId] = useState<number | null>(null);
  const [productEditRequestId, setProductEditRequestId] = useState<number | null>(null);
  // The dashboard's last jump to the pool; never cleared, only replaced by the next one.
  const [dashboardFocus, setDashboardFocus] = useState<FocusRequest | null>(null);
  const [selectedProductMarketplaceSyncs, setSelectedProductMarketplaceSyncs] = useState<ProductMarketplaceSyncRow[]>([]);
  const [isLoadingSelectedProductMarketplaceSyncs, setIsLoadingSyncs] = useState(false);
  const [selectedProductMarketplaceSyncMessage, setSyncMessage] = useState<string | null>(null);
  // Only the answer of the latest sync load is kept; an earlier one that arrives late is dropped.
  const syncLoad = useRef(0);
  // Only the latest load's answers (its page, then its totals) are kept: an earlier load
  // that answers late never overwrites a later one.
  const listLoad = useRef(0);
  // The latest load while its page is not answered yet. The pool's entry joins it when it
  // asks for the same rows (the pool opened while the start's load is under way) instead of
  // asking again; every other reload (after a change) asks afresh.
  const pendingPage = useRef<{ key: string; done: Promise<void> } | null>(null);

  // The filter of the list as the pool asks for it; a deletion of every matching product
  // takes it as it stands.
  const listRequest = useMemo(
    (): ProductListRequest => ({
      query: orNull(productSearch),
      status: orNull(productStatus),
      marketplace_status: orNull(productMarketplaceFilter),
      xml_source_id: productXmlSourceFilter?.id ?? null,
      issue_filter: productIssueFilter,
    }),
    [productSearch, productStatus, productMarketplaceFilter, productXmlSourceFilter, productIssueFilter],
  );

  const refreshProducts = useCallback((options: { joinPending?: boolean } = {}) => {
    const request = listRequest;
    const key = JSON.stringify(request);
    if (options.joinPending === true && pendingPage.current?.key === key) return pendingPage.current.done;
    const load = ++listLoad.current;
    const isLatest = () => load === listLoad.current;
    const pending = { key, done: Promise.resolve() };
    pendingPage.current = pending;
    const answered = () => {
      if (pendingPage.current === pending) pendingPage.current = null;
    };
    setIsLoadingProducts(true);
    pending.done = (async () => {
      let rows: ProductListRow[];
      try {
        rows = await call('list_products', { request });
      } catch (error) {
        answered();
        if (!isLatest()) return;
        setProducts([]);
        setProductsError(`Ürünler okunamadı: ${errorText(error)}`);
        setIsLoadingProducts(false);
        return;
      }
      answered();
      if (!isLatest()) return;
      setProducts(rows);
      setProductsError(null);
      setTotalsError(null);
      setIsLoadingProducts(false);
      // Counting a cut list's totals visits every matching row: the page shows first.
      if (rows.length < PRODUCT_LIST_LIMIT) return;
      try {
        const counted = await call('list_products', { request: { ...request, count_totals: true } });
        if (isLatest()) setProducts(counted);
      } catch (error) {
        if (isLatest()) setTotalsError(errorText(error));
      }
    })();
    return pending.done;
  }, [listRequest]);

  const clearSelection = useCallback(() => {
    syncLoad.current += 1;
    setSelectedProductId(null);
    setSelectedProductMarketplaceSyncs([]);
    setSyncMessage(null);
    setIsLoadingSyncs(false);
  }, []);

  // When the listed rows change, a selection that is no longer listed is dropped with its
  // sync records (only then: a product selected before the reload that lists it stays).
  const selected = useRef<number | null>(null);
  selected.current = selectedProductId;
  useEffect(() => {
    const id = selected.current;
    if (id !== null && !products.some((p) => p.id === id)) clearSelection();
  }, [products, clearSelection]);

  /** Selects a product and reads its marketplace sync records. */
  const handleSelectProduct = useCallback(async (productId: number) => {
    const load = ++syncLoad.current;
    setSelectedProductId(productId);
    setSyncMessage(null);
    setIsLoadingSyncs(true);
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
  const clearProductXmlSourceFilter = useCallback(() => {
    setProductXmlSourceFilter(null);
    setProductIssueFilter(null);
  }, []);
  const clearProductIssueFilter = useCallback(() => setProductIssueFilter(null), []);
  const clearProductEditRequest = useCallback(() => setProductEditRequestId(null), []);

  return {
    products,
    isLoadingProducts,
    productsError,
    totalsError,
    productMarketplaceFilter,
    setProductMarketplaceFilter,
    productXmlSourceFilter,
    setProductXmlSourceFilter,
    productIssueFilter,
    setProductIssueFilter,
    selectedProductId,
    selectedProductMarketplaceSyncs,
    isLoadingSelectedProductMarketplaceSyncs,
    selectedProductMarketplaceSyncMessage,
    productEditRequestId,
    setProductEditRequestId,
    dashboardFocus,
    setDashboardFocus,
    refreshProducts,
    listRequest,
    handleSelectProduct,
    clearSelection,
    clearProductXmlSourceFilter,
    clearProductIssueFilter,
    clearProductEditRequest,
  };
}

export type ProductsState = ReturnType<typeof useProducts>;
