// The product pool's search text and status. They outlive the pool view (the dashboard
// reads the list they select), so they are held once above the views.

import { createContext, useContext, useMemo, useState, type ReactNode } from 'react';

export interface ProductFilters {
  productSearch: string;
  productStatus: string;
  setProductSearch(value: string): void;
  setProductStatus(value: string): void;
}

const ProductFiltersContext = createContext<ProductFilters | null>(null);

export function ProductFiltersStore({ children }: { children: ReactNode }) {
  const [productSearch, setProductSearch] = useState('');
  const [productStatus, setProductStatus] = useState('');
  const value = useMemo(
    () => ({ productSearch, productStatus, setProductSearch, setProductStatus }),
    [productSearch, productStatus],
  );
  return <ProductFiltersContext.Provider value={value}>{children}</ProductFiltersContext.Provider>;
}

export function useProductFilters(): ProductFilters {
  const filters = useContext(ProductFiltersContext);
  if (!filters) throw new Error('Ürün filtreleri kurulmadı.');
  return filters;
}
