// The frame of the interface: the sidebar, the profile-switch banner and the theme class
// around the view of the moment. App holds the frame, mounts the views' stores (whose
// state outlives a view) and routes; the stores reach one another through the links.

import { Suspense, useEffect, useLayoutEffect, useMemo, useState } from 'react';
import { LinksProvider, useNewLinkBoard, type ViewPlace } from './frame/links';
import { createAdmission, rememberedView, rememberView, type ViewKey } from './frame/navigation';
import { Announcer } from './frame/Announcer';
import { FrameNotices } from './frame/FrameNotices';
import { Sidebar } from './frame/Sidebar';
import { SkipLink } from './frame/SkipLink';
import { useActiveProblemView } from './frame/useActiveProblemView';
import { useFocusNavigation } from './frame/useFocusNavigation';
import { useFrameLoaders } from './frame/useFrameLoaders';
import { useFrameLoads } from './frame/useFrameLoads';
import { useFrameProfiles } from './frame/useFrameProfiles';
import { ViewStores } from './ViewStores';
import { themeClassKey } from './themes';
import { BUILT_VIEWS } from './views';
import { DashboardRoute } from './views/dashboard/dashboardStore';
import { PublicationsRoute } from './views/publications/publicationsStore';
import { CatalogMappingRoute } from './views/catalog-mapping/catalogMappingStore';
import type { LocalCatalogPage } from './views/catalog/LocalCatalog';
import { LocalCatalogRoute } from './views/catalog/localCatalogStore';
import { ExportsRoute } from './views/exports/exportsStore';
import { MarketplacesRoute } from './views/marketplaces/marketplacesStore';
import { OrdersInvoicesRoute } from './views/orders-invoices/ordersInvoicesStore';
import { ManualProductRoute, ProductPoolRoute } from './views/products/productsStore';
import { SettingsRoute } from './views/settings/settingsStore';
import { PriceStockReportRoute } from './views/xml-price-stock/priceStockStore';
import { XmlSourcesRoute } from './views/xml-sources/xmlSourcesStore';
import './frame/frame.css';

const LOCAL_CATALOG_PAGES: Partial<Record<ViewKey, LocalCatalogPage>> = {
  'local-brands': 'brands',
  'local-categories': 'categories',
  'local-options': 'options',
};

const admission = createAdmission(BUILT_VIEWS);

export function App() {
  const [activeView, setActiveView] = useState<ViewKey>(() => admission.startView(rememberedView()));
  useEffect(() => rememberView(activeView), [activeView]);
  const frame = useFrameProfiles();
  const { setProfileMessage, isCatalogReadOnly, current } = frame;
  const links = useNewLinkBoard();
  const { call } = links;

  // The dashboard's navigation with focus; `onNavigateFocus` is for the dashboard.
  const focusNavigation = useFocusNavigation({
    setActiveView,
    focusPriceStockReport: call.focusPriceStockReport,
    focusProductPool: call.focusProductPool,
    isCatalogReadOnly,
  });

  const loaders = useFrameLoaders(frame, call);

  const renderedView = admission.renderedView(activeView, isCatalogReadOnly);

  useActiveProblemView(frame, setActiveView);

  // Each view opens at its top; a layout effect, so that a view's own scrolling to what it
  // was asked to show (a later, passive effect) still wins.
  useLayoutEffect(() => {
    window.scrollTo(0, 0);
  }, [renderedView]);

  useFrameLoads({
    loaders,
    admission,
    activeView,
    setActiveView,
    renderedView,
    databasePath: frame.databasePath,
    isCatalogReadOnly,
    setProfileMessage,
    onProfileChanged: () => {
      call.clearProductSelection();
      call.resetPriceStockForProfile();
      call.resetMarketplaceAccountForm();
      call.resetPublishedImport();
    },
    onOrderImportProgress: call.setOrderImportProgress,
  });

  const { xmlSourcesFocus } = focusNavigation;
  const place = useMemo<ViewPlace>(
    () => ({ activeView, renderedView, navigate: setActiveView, isCatalogReadOnly, xmlSourcesFocus }),
    [activeView, renderedView, isCatalogReadOnly, xmlSourcesFocus],
  );
  const catalogPage = LOCAL_CATALOG_PAGES[renderedView];

  return (
    <LinksProvider links={links} place={place}>
      <ViewStores frame={frame}>
      <div className={`app-shell profile-theme-${themeClassKey(current?.theme_key)}`} lang="tr">
        <SkipLink />
        <Sidebar
          entries={admission.visibleEntries(isCatalogReadOnly)}
          renderedView={renderedView}
          profileName={current?.name ?? null}
          profileNote={isCatalogReadOnly ? 'Ana katalog bağlı' : 'Kendi ürün havuzu'}
          onNavigate={setActiveView}
        />
        <main className="workspace" id="view-content" tabIndex={-1}>
          <FrameNotices frame={frame} />
          {renderedView === 'dashboard' && (
            <DashboardRoute
              databaseStatus={frame.databaseStatus}
              profileOverview={frame.profileOverview}
              onNavigateFocus={focusNavigation.onNavigateFocus}
              jobsFocus={focusNavigation.dashboardJobsFocus}
            />
          )}
          <Suspense fallback={<p className="view-loading" role="status">Görünüm yükleniyor…</p>}>
          {renderedView === 'products' && <ProductPoolRoute />}
          {renderedView === 'marketplace-publications' && <PublicationsRoute />}
          {renderedView === 'manual-product' && <ManualProductRoute />}
          {renderedView === 'xml-sources' && <XmlSourcesRoute />}
          {renderedView === 'xml-price-stock' && <PriceStockReportRoute />}
          {renderedView === 'exports' && <ExportsRoute />}
          {renderedView === 'orders-invoices' && <OrdersInvoicesRoute />}
          {renderedView === 'settings' && <SettingsRoute />}
          {catalogPage && <LocalCatalogRoute page={catalogPage} />}
          {renderedView === 'catalog' && <CatalogMappingRoute />}
          {renderedView === 'marketplaces' && (
            <MarketplacesRoute
              profileName={current?.name ?? null}
              profileCode={current?.code ?? null}
              profileScopeKey={frame.databasePath || 'profile'}
            />
          )}
          </Suspense>
        </main>
        <Announcer />
      </div>
      </ViewStores>
    </LinksProvider>
  );
}
