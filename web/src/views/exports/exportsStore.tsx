// The exports view's store: the chosen format, profile, the export's own filters and the
// last result outlive the view. The filters start empty: an export never takes the product
// pool's search unless the seller sets it here.

import { createContext, useContext, useState, type ReactNode, type ComponentProps } from 'react';
import type { Exports as ExportsView } from './Exports';
import { lazyView } from '../../components/lazyView';
import { useExports, type ExportsState } from './useExports';


const Exports = lazyView<ComponentProps<typeof ExportsView>>(() => import('./Exports'), 'Exports');

interface ExportsStoreValue {
  exports: ExportsState;
  search: string;
  status: string;
  setSearch: (text: string) => void;
  setStatus: (status: string) => void;
}

const ExportsContext = createContext<ExportsStoreValue | null>(null);

export function ExportsStore({ children }: { children: ReactNode }) {
  const [search, setSearch] = useState('');
  const [status, setStatus] = useState('');
  const exports = useExports(search, status);
  return (
    <ExportsContext.Provider value={{ exports, search, status, setSearch, setStatus }}>{children}</ExportsContext.Provider>
  );
}

export function ExportsRoute() {
  const store = useContext(ExportsContext);
  if (!store) throw new Error('Dışa aktarım kurulmadı.');
  return (
    <Exports
      exports={store.exports}
      productSearch={store.search}
      productStatus={store.status}
      setProductSearch={store.setSearch}
      setProductStatus={store.setStatus}
    />
  );
}
