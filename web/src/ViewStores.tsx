// The views' stores, whose state outlives a view, outermost first: a store may use the
// links of the stores around it. Beside App, which alone may name every view.

import type { ReactNode } from 'react';
import { ProductFiltersStore } from './components/productFilters';
import { LinkedJobsStore } from './frame/LinkedJobsStore';
import type { FrameProfiles } from './frame/useFrameProfiles';
import { PublicationsStore } from './views/publications/publicationsStore';
import { CatalogMappingStore } from './views/catalog-mapping/catalogMappingStore';
import { LocalCatalogStore } from './views/catalog/localCatalogStore';
import { ExportsStore } from './views/exports/exportsStore';
import { MarketplacesStore } from './views/marketplaces/marketplacesStore';
import { PublishedImportStore } from './views/marketplaces/published-import/publishedImportStore';
import { OrdersInvoicesStore } from './views/orders-invoices/ordersInvoicesStore';
import { ProductsStore } from './views/products/productsStore';
import { SettingsStore } from './views/settings/settingsStore';
import { PriceStockStore } from './views/xml-price-stock/priceStockStore';
import { XmlSourcesStore } from './views/xml-sources/xmlSourcesStore';

export function ViewStores({ frame, children }: { frame: FrameProfiles; children: ReactNode }) {
  return (
      <ProductFiltersStore>
      <CatalogMappingStore>
      <MarketplacesStore>
      <PublishedImportStore>
      <LocalCatalogStore>
      <ProductsStore>
      <ExportsStore>
      <PriceStockStore>
      <XmlSourcesStore>
      <LinkedJobsStore>
      <OrdersInvoicesStore>
      <PublicationsStore>
      <SettingsStore frame={frame}>
      {children}
      </SettingsStore>
      </PublicationsStore>
      </OrdersInvoicesStore>
      </LinkedJobsStore>
      </XmlSourcesStore>
      </PriceStockStore>
      </ExportsStore>
      </ProductsStore>
      </LocalCatalogStore>
      </PublishedImportStore>
      </MarketplacesStore>
      </CatalogMappingStore>
      </ProductFiltersStore>
  );
}
