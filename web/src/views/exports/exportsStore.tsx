// The exports view's store: the chosen format, profile and the last result outlive the view.

import { createContext, useContext, type ReactNode } from 'react';
import { useProductFilters } from '../../components/productFilters';
import { Exports } from './Exports';
import { useExports, type ExportsState } from './useExports';

const ExportsContext = createContext<ExportsState | null>(null);

export function ExportsStore({ children }: { children: ReactNode }) {
  const filters = useProductFilters();
  const exports = useExports(filters.productSearch, filters.productStatus);
  return <ExportsContext.Provider value={exports}>{children}</ExportsContext.Provider>;
}

export function ExportsRoute() {
  const exports = useContext(ExportsContext);
  const filters = useProductFilters();
  if (!exports) throw new Error('Dışa aktarım kurulmadı.');
  return (
    <Exports
      exports={exports}
      productSearch={filters.productSearch}
      productStatus={filters.productStatus}
      setProductSearch={filters.setProductSearch}
      setProductStatus={filters.setProductStatus}
    />
  );
}
