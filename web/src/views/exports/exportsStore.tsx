// The exports view's store: the chosen format, profile and the last result outlive the view.

import { createContext, useContext, type ReactNode, type ComponentProps } from 'react';
import { useProductFilters } from '../../components/productFilters';
import type { Exports as ExportsView } from './Exports';
import { lazyView } from '../../components/lazyView';
import { useExports, type ExportsState } from './useExports';


const Exports = lazyView<ComponentProps<typeof ExportsView>>(() => import('./Exports'), 'Exports');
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
