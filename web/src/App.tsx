// The frame of the interface: the sidebar, the profile-switch banner and the theme class
// around the view of the moment. App holds the frame, mounts the views' stores (whose
// state outlives a view) and routes; the stores reach one another through the links.

import { Suspense, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { ProductFiltersStore } from './components/productFilters';
import { LinkedJobsStore } from './frame/LinkedJobsStore';
import { LinksProvider, useNewLinkBoard, type ViewPlace } from './frame/links';
import type { LoaderKey } from './frame/loads';
import { createAdmission, rememberedView, rememberView, type ViewKey } from './frame/navigation';
import { Announcer } from './frame/Announcer';
import { DataFolderNotice } from './frame/DataFolderNotice';
import { ProfileSwitchBanner } from './frame/ProfileSwitchBanner';
import { Sidebar } from './frame/Sidebar';
import { useFocusNavigation } from './frame/useFocusNavigation';
import { useFrameLoads } from './frame/useFrameLoads';
import { useFrameProfiles } from './frame/useFrameProfiles';
import { themeClassKey } from './themes';
import { BUILT_VIEWS } from './views';
import { DashboardRoute } from './views/dashboard/dashboardStore';
import { PublicationsRoute, PublicationsStore } from './views/publications/publicationsStore';
import { CatalogMappingRoute, CatalogMappingStore } from './views/catalog-mapping/catalogMappingStore';
import type { LocalCatalogPage } from './views/catalog/LocalCatalog';
import { LocalCatalogRoute, LocalCatalogStore } from './views/catalog/localCatalogStore';
import { ExportsRoute, ExportsStore } from './views/exports/exportsStore';
import { MarketplacesRoute, MarketplacesStore } from './views/marketplaces/marketplacesStore';
import { PublishedImportStore } from './views/marketplaces/published-import/publishedImportStore';
import { OrdersInvoicesRoute, OrdersInvoicesStore } from './views/orders-invoices/ordersInvoicesStore';
import { ManualProductRoute, ProductPoolRoute, ProductsStore } from './views/products/productsStore';
import { SettingsRoute, SettingsStore } from './views/settings/settingsStore';
import { PriceStockReportRoute, PriceStockStore } from './views/xml-price-stock/priceStockStore';
import { XmlSourcesRoute, XmlSourcesStore } from './views/xml-sources/xmlSourcesStore';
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
  const { refreshDatabaseStatus, refreshProfiles, setProfileMessage, isCatalogReadOnly, current } = frame;
  const links = useNewLinkBoard();
  const { call } = links;

  // The dashboard's navigation with focus; `onNavigateFocus` is for the dashboard.
  const focusNavigation = useFocusNavigation({
    setActiveView,
    focusPriceStockReport: call.focusPriceStockReport,
    focusProductPool: call.focusProductPool,
    isCatalogReadOnly,
  });

  const loaders = useMemo<Record<LoaderKey, () => Promise<void>>>(
    () => ({
      refreshDatabaseStatus,
      refreshProfiles,
      refreshXmlSources: call.refreshXmlSources,
      refreshJobs: call.refreshJobs,
      refreshChanges: call.refreshChanges,
      refreshLocalCatalogs: call.refreshLocalCatalogs,
      refreshProducts: call.refreshProducts,
      refreshBunnySettings: call.refreshBunnySettings,
      refreshCatalogMappings: call.refreshCatalogMappings,
      refreshMarketplaceAccounts: call.refreshMarketplaceAccounts,
      refreshOrdersInvoices: call.refreshOrdersInvoices,
      refreshInvoiceProviderAccounts: call.refreshInvoiceProviderAccounts,
    }),
    [refreshDatabaseStatus, refreshProfiles, call],
  );

  const renderedView = admission.renderedView(activeView, isCatalogReadOnly);

  // A profile whose database could not be opened at start: the program opens on the
  // profile list, which says so above the profiles, so that another profile can be chosen.
  const activeProblem = frame.folderFindings?.active_database_problem ?? null;
  const shownProblem = useRef<string | null>(null);
  useEffect(() => {
    if (activeProblem === null || shownProblem.current === activeProblem) return;
    shownProblem.current = activeProblem;
    setActiveView('settings');
  }, [activeProblem]);

  // A data folder whose identity was lost at start: its keys must be saved again.
  const dataFolderNotice = frame.folderFindings?.data_folder_notice ?? null;
  const [closedDataFolderNotice, setClosedDataFolderNotice] = useState<string | null>(null);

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
    // The stores, outermost first: a store may use the links of the stores around it.
    <LinksProvider links={links} place={place}>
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
      <div className={`app-shell profile-theme-${themeClassKey(current?.theme_key)}`} lang="tr">
        <a
          className="skip-link"
          href="#view-content"
          onClick={(event) => {
            event.preventDefault();
            document.getElementById('view-content')?.focus();
          }}
        >
          İçeriğe geç
        </a>
        <Sidebar
          entries={admission.visibleEntries(isCatalogReadOnly)}
          renderedView={renderedView}
          profileName={current?.name ?? null}
          profileNote={isCatalogReadOnly ? 'Ana katalog bağlı' : 'Kendi ürün havuzu'}
          onNavigate={setActiveView}
        />
        <main className="workspace" id="view-content" tabIndex={-1}>
          {dataFolderNotice !== null && closedDataFolderNotice !== dataFolderNotice && (
            <DataFolderNotice text={dataFolderNotice} onClose={() => setClosedDataFolderNotice(dataFolderNotice)} />
          )}
          {frame.switchPending && (
            <ProfileSwitchBanner
              targetName={frame.registryActive?.name ?? null}
              currentName={current?.name ?? null}
              isRestartingApp={frame.isRestartingApp}
              restartError={frame.restartError}
              onRestart={frame.restart}
            />
          )}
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
    </LinksProvider>
  );
}
