// The catalogue mapping view's store: the lists, the forms and the message outlive the
// view; the marketplace list is offered to the views that choose a marketplace, the
// source categories and brands to the views that jump to a mapping form.

import { createContext, useContext, useMemo, type ReactNode, type ComponentProps } from 'react';
import { MarketplaceListProvider, SourceValueListsProvider, useLinks, type SourceValueLists } from '../../frame/links';
import type { CatalogMapping as CatalogMappingView } from './CatalogMapping';
import { lazyView } from '../../components/lazyView';
import { useCatalogMapping, type CatalogMappingState } from './useCatalogMapping';


const CatalogMapping = lazyView<ComponentProps<typeof CatalogMappingView>>(() => import('./CatalogMapping'), 'CatalogMapping');
const CatalogMappingContext = createContext<CatalogMappingState | null>(null);

export function CatalogMappingStore({ children }: { children: ReactNode }) {
  const mapping = useCatalogMapping();
  useLinks().provide({
    refreshCatalogMappings: mapping.refreshCatalogMappings,
    focusCatalogMapping: mapping.focusCatalogMapping,
    reloadCatalogMappingLists: mapping.reloadMarketplaceData,
  });
  const { sourceCategories, sourceBrands } = mapping;
  const sourceValues = useMemo<SourceValueLists>(
    () => ({ categories: sourceCategories, brands: sourceBrands }),
    [sourceCategories, sourceBrands],
  );
  return (
    <CatalogMappingContext.Provider value={mapping}>
      <MarketplaceListProvider value={mapping.marketplaces}>
        <SourceValueListsProvider value={sourceValues}>{children}</SourceValueListsProvider>
      </MarketplaceListProvider>
    </CatalogMappingContext.Provider>
  );
}

export function CatalogMappingRoute() {
  const mapping = useContext(CatalogMappingContext);
  if (!mapping) throw new Error('Katalog eşleştirme kurulmadı.');
  return <CatalogMapping mapping={mapping} />;
}
