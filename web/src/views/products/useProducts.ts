// The product pool state held by its store: the listed rows, the filters beyond the two
// shared with the exports view, the selection (useSelectedProduct) and another view's
// edit request.

import { useCallback, useMemo, useRef, useState } from 'react';
import { call } from '../../api/commands';
import type { ProductListRequest, ProductListRow } from '../../api/products';
import { errorText } from '../../bridge';
import { PRODUCT_LIST_LIMIT } from '../../components/productTotals';
import type { FocusRequest } from '../../frame/navigation';
import { useSelectedProduct } from './useSelectedProduct';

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
  const [productEditRequestId, setProductEditRequestId] = useState<number | null>(null);
  // The dashboard's last jump to the pool; never cleared, only replaced by the next one.
  const [dashboardFocus, setDashboardFocus] = useState<FocusRequest | null>(null);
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

  const selection = useSelectedProduct(products);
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
    ...selection,
    productEditRequestId,
    setProductEditRequestId,
    dashboardFocus,
    setDashboardFocus,
    refreshProducts,
    listRequest,
    clearProductXmlSourceFilter,
    clearProductIssueFilter,
    clearProductEditRequest,
  };
}

export type ProductsState = ReturnType<typeof useProducts>;
