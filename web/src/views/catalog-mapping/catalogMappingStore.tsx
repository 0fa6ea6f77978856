// The catalogue mapping view's store: the lists, the forms and the message outlive the
// view; the marketplace list is offered to the views that choose a marketplace.

import { createContext, useContext, type ReactNode } from 'react';
import { MarketplaceListProvider, useLinks } from '../../frame/links';
import { CatalogMapping } from './CatalogMapping';
import { useCatalogMapping, type CatalogMappingState } from './useCatalogMapping';

const CatalogMappingContext = createContext<CatalogMappingState | null>(null);

export function CatalogMappingStore({ children }: { children: ReactNode }) {
  const mapping = useCatalogMapping();
  useLinks().provide({
    refreshCatalogMappings: mapping.refreshCatalogMappings,
    focusCatalogMapping: mapping.focusCatalogMapping,
    reloadCatalogMappingLists: mapping.reloadMarketplaceData,
  });
  return (
    <CatalogMappingContext.Provider value={mapping}>
      <MarketplaceListProvider value={mapping.marketplaces}>{children}</MarketplaceListProvider>
    </CatalogMappingContext.Provider>
  );
}

export function CatalogMappingRoute() {
  const mapping = useContext(CatalogMappingContext);
  if (!mapping) throw new Error('Katalog eşleştirme kurulmadı.');
  return <CatalogMapping mapping={mapping} />;
}
