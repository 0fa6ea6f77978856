// The local catalogue's store: the lists and the pages' form fields outlive the pages; the
// brand and category lists are offered to the views that pick from them.

import { createContext, useContext, useMemo, type ReactNode, type ComponentProps } from 'react';
import { LocalCatalogListsProvider, useLinks } from '../../frame/links';
import type { LocalCatalogPage } from './LocalCatalog';
import type { LocalCatalog as LocalCatalogView } from './LocalCatalog';
import { lazyView } from '../../components/lazyView';
import { useLocalCatalog, type LocalCatalogState } from './useLocalCatalog';


const LocalCatalog = lazyView<ComponentProps<typeof LocalCatalogView>>(() => import('./LocalCatalog'), 'LocalCatalog');
const LocalCatalogContext = createContext<LocalCatalogState | null>(null);

export function LocalCatalogStore({ children }: { children: ReactNode }) {
  const links = useLinks();
  const catalog = useLocalCatalog(links.call.refreshCatalogMappings);
  links.provide({ refreshLocalCatalogs: catalog.refreshLocalCatalogs });
  const { localBrands, localCategories } = catalog;
  const lists = useMemo(() => ({ localBrands, localCategories }), [localBrands, localCategories]);
  return (
    <LocalCatalogContext.Provider value={catalog}>
      <LocalCatalogListsProvider value={lists}>{children}</LocalCatalogListsProvider>
    </LocalCatalogContext.Provider>
  );
}

export function LocalCatalogRoute({ page }: { page: LocalCatalogPage }) {
  const catalog = useContext(LocalCatalogContext);
  if (!catalog) throw new Error('Yerel katalog kurulmadı.');
  return <LocalCatalog page={page} catalog={catalog} />;
}
