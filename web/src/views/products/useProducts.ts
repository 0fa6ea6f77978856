// The product pool state held by its store: the listed rows, the filters beyond the two
// shared with the exports view, the selection and another view's edit request.

import { useCallback, useEffect, useRef, useState } from 'react';
import { call } from '../../api/commands';
import type { ProductListRow } from '../../api/products';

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
  const [productMarketplaceFilter, setProductMarketplaceFilter] = useState('');
  const [productXmlSourceFilter, setProductXmlSourceFilter] = useState<ProductXmlSourceFilter | null>(null);
  const [productIssueFilter, setProductIssueFilter] = useState<string | null>(null);
  const [selectedProductId, setSelectedProductId] = useState<number | null>(null);
  const [productEditRequestId, setProductEditRequestId] = useState<number | null>(null);
  // Loads are not sequenced; a counter keeps the loading flag up until the last answer.
  const running = useRef(0);

  const refreshProducts = useCallback(async () => {
    running.current += 1;
    setIsLoadingProducts(true);
    try {
      const rows = await call('list_products', {
        request: {
          query: orNull(productSearch),
          status: orNull(productStatus),
          marketplace_status: orNull(productMarketplaceFilter),
          xml_source_id: productXmlSourceFilter?.id ?? null,
          issue_filter: productIssueFilter,
        },
      });
      setProducts(rows);
    } catch {
      setProducts([]);
    } finally {
      running.current -= 1;
      if (running.current === 0) setIsLoadingProducts(false);
    }
  }, [productSearch, productStatus, productMarketplaceFilter, productXmlSourceFilter, productIssueFilter]);

  // A selection that is no longer listed is dropped.
  useEffect(() => {
    setSelectedProductId((current) => (current !== null && !products.some((p) => p.id === current) ? null : current));
  }, [products]);

  const handleSelectProduct = useCallback((productId: number) => setSelectedProductId(productId), []);
  const clearSelection = useCallback(() => setSelectedProductId(null), []);
  const clearProductXmlSourceFilter = useCallback(() => {
    setProductXmlSourceFilter(null);
    setProductIssueFilter(null);
  }, []);
  const clearProductIssueFilter = useCallback(() => setProductIssueFilter(null), []);
  const clearProductEditRequest = useCallback(() => setProductEditRequestId(null), []);

  return {
    products,
    isLoadingProducts,
    productMarketplaceFilter,
    setProductMarketplaceFilter,
    productXmlSourceFilter,
    setProductXmlSourceFilter,
    productIssueFilter,
    setProductIssueFilter,
    selectedProductId,
    productEditRequestId,
    setProductEditRequestId,
    refreshProducts,
    handleSelectProduct,
    clearSelection,
    clearProductXmlSourceFilter,
    clearProductIssueFilter,
    clearProductEditRequest,
  };
}

export type ProductsState = ReturnType<typeof useProducts>;
