// The frame of the interface: the sidebar, the profile-switch banner and the theme class
// around the view of the moment. App routes between the views and joins their state.

import { useMemo, useRef, useState } from 'react';
import { ProfileSwitchBanner } from './frame/ProfileSwitchBanner';
import { Sidebar } from './frame/Sidebar';
import type { LoaderKey } from './frame/loads';
import { createAdmission, type ViewKey } from './frame/navigation';
import { useBunnySettings } from './frame/useBunnySettings';
import { useFocusNavigation } from './frame/useFocusNavigation';
import { useFrameLoads } from './frame/useFrameLoads';
import { useFrameProfiles } from './frame/useFrameProfiles';
import { useProfileSettings } from './frame/useProfileSettings';
import { themeClassKey } from './themes';
import { BUILT_VIEWS } from './views';
import { Exports } from './views/exports/Exports';
import { useJobs } from './components/jobs/useJobs';
import { useExports } from './views/exports/useExports';
import { Settings } from './views/settings/Settings';
import { versionCheckMessage } from './views/settings/versionStatus';
import { LocalCatalog, type LocalCatalogPage } from './views/catalog/LocalCatalog';
import { useLocalCatalog } from './views/catalog/useLocalCatalog';
import { ManualProduct } from './views/products/ManualProduct';
import { ProductPool } from './views/products/ProductPool';
import { useProducts } from './views/products/useProducts';
import { XmlPriceStockReport } from './views/xml-price-stock/XmlPriceStockReport';
import { usePriceStockReport } from './views/xml-price-stock/usePriceStockReport';
import { XmlSources } from './views/xml-sources/XmlSources';
import { sourceProductsMessage } from './views/xml-sources/sourceState';
import { useXmlSources } from './views/xml-sources/useXmlSources';
import { useXmlSourceSlots } from './views/xml-sources/wizard/useXmlSourceSlots';
import type { XmlSourceRow } from './api/xmlSources';
import './frame/frame.css';

const LOCAL_CATALOG_PAGES: Partial<Record<ViewKey, LocalCatalogPage>> = {
  'local-brands': 'brands',
  'local-categories': 'categories',
  'local-options': 'options',
};

const admission = createAdmission(BUILT_VIEWS);

export function App() {
  const [activeView, setActiveView] = useState<ViewKey>(admission.initialView);
  const frame = useFrameProfiles();
  const { refreshDatabaseStatus, refreshProfiles, setProfileMessage, isCatalogReadOnly, current } = frame;
  const localCatalog = useLocalCatalog();
  const { refreshLocalCatalogs } = localCatalog;
  // The product filters, shared by the product pool and the exports view.
  const [productSearch, setProductSearch] = useState('');
  const [productStatus, setProductStatus] = useState('');
  const exports = useExports(productSearch, productStatus);
  const productPool = useProducts(productSearch, productStatus);
  const { refreshProducts } = productPool;
  // The job queue and the XML sources view share their message lines; each reaches the
  // other's through a callback that runs only after both exist.
  const xmlSources = useXmlSources({
    refreshProducts,
    clearSelectedProduct: productPool.clearSelection,
    refreshJobs: () => jobs.refreshJobs(),
    clearJobMessage: () => jobs.setLastJobMessage(null),
  });
  const { refreshXmlSources } = xmlSources;
  const priceStock = usePriceStockReport();
  const { refreshChanges } = priceStock;
  const activeViewRef = useRef(activeView);
  activeViewRef.current = activeView;
  const jobs = useJobs({
    refreshProducts,
    refreshChanges,
    setFormMessage: xmlSources.setFormMessage,
    setReportMessage: (text, tone) => priceStock.setMessage({ text, tone }),
    isPriceStockReportShown: () => activeViewRef.current === 'xml-price-stock',
  });
  const { refreshJobs } = jobs;

  const showSourceChanges = (sourceId: number) => {
    priceStock.showSourceChanges(sourceId);
    setActiveView('xml-price-stock');
  };
  const openSourceProducts = (source: XmlSourceRow, issueFilter?: string) => {
    productPool.setProductXmlSourceFilter({ id: source.id, name: source.name, supplier_name: source.supplier_name });
    productPool.setProductIssueFilter(issueFilter ?? null);
    setProductSearch('');
    setProductStatus('');
    productPool.setProductMarketplaceFilter('');
    setActiveView('products');
    xmlSources.setFormMessage(sourceProductsMessage(source.name, issueFilter));
  };
  // The dashboard's navigation with focus; `onNavigateFocus` is for the dashboard.
  const focusNavigation = useFocusNavigation({
    setActiveView,
    focusPriceStockReport: priceStock.focusFromDashboard,
    clearProductFilters: () => {
      productPool.setProductXmlSourceFilter(null);
      productPool.setProductIssueFilter(null);
      productPool.setProductMarketplaceFilter('');
      setProductSearch('');
      setProductStatus('');
    },
  });
  const xmlSourceSlots = useXmlSourceSlots({
    xml: xmlSources,
    localCatalog,
    onOpenProducts: openSourceProducts,
    onViewChanges: showSourceChanges,
  });

  const storage = useBunnySettings();
  const { refreshBunnySettings } = storage;

  const loaders = useMemo<Record<LoaderKey, () => Promise<void>>>(
    () => ({
      refreshDatabaseStatus,
      refreshProfiles,
      refreshXmlSources,
      refreshJobs,
      refreshChanges,
      refreshLocalCatalogs,
      refreshProducts,
      refreshBunnySettings,
    }),
    [
      refreshDatabaseStatus,
      refreshProfiles,
      refreshXmlSources,
      refreshJobs,
      refreshChanges,
      refreshLocalCatalogs,
      refreshProducts,
      refreshBunnySettings,
    ],
  );

  const settings = useProfileSettings({
    profileOverview: frame.profileOverview,
    setProfileOverview: frame.setProfileOverview,
    setProfileMessage,
    refreshProfiles,
    describeVersionCheck: versionCheckMessage,
  });

  const renderedView = admission.renderedView(activeView, isCatalogReadOnly);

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
      productPool.clearSelection();
      priceStock.resetForProfile();
    },
  });

  return (
    <div className={`app-shell profile-theme-${themeClassKey(current?.theme_key)}`} lang="tr">
      <Sidebar
        entries={admission.visibleEntries(isCatalogReadOnly)}
        renderedView={renderedView}
        profileName={current?.name ?? null}
        profileNote={isCatalogReadOnly ? 'Ana katalog bağlı' : 'Kendi ürün havuzu'}
        onNavigate={setActiveView}
      />
      <main className="workspace">
        {frame.switchPending && (
          <ProfileSwitchBanner
            targetName={frame.registryActive?.name ?? null}
            currentName={current?.name ?? null}
            isRestartingApp={frame.isRestartingApp}
            onRestart={frame.restart}
          />
        )}
        {renderedView === 'products' && (
          <ProductPool
            pool={productPool}
            productSearch={productSearch}
            productStatus={productStatus}
            setProductSearch={setProductSearch}
            setProductStatus={setProductStatus}
            isCatalogReadOnly={isCatalogReadOnly}
            setActiveView={setActiveView}
          />
        )}
        {renderedView === 'manual-product' && (
          <ManualProduct
            localBrands={localCatalog.localBrands}
            localCategories={localCatalog.localCategories}
            refreshProducts={refreshProducts}
            refreshLocalCatalogs={refreshLocalCatalogs}
            handleSelectProduct={productPool.handleSelectProduct}
            setActiveView={setActiveView}
          />
        )}
        {renderedView === 'xml-sources' && (
          <XmlSources
            xml={xmlSources}
            onViewChanges={showSourceChanges}
            onOpenProducts={openSourceProducts}
            jobs={jobs}
            focus={focusNavigation.xmlSourcesFocus}
            {...xmlSourceSlots.slots}
          />
        )}
        {renderedView === 'xml-price-stock' && (
          <XmlPriceStockReport report={priceStock} sources={xmlSources.xmlSources} retry={jobs} />
        )}
        {renderedView === 'exports' && (
          <Exports
            exports={exports}
            productSearch={productSearch}
            productStatus={productStatus}
            setProductSearch={setProductSearch}
            setProductStatus={setProductStatus}
          />
        )}
        {renderedView === 'settings' && (
          <Settings
            profileOverview={frame.profileOverview}
            profileMessage={frame.profileMessage}
            settings={settings}
            storage={storage}
            isRestartingApp={frame.isRestartingApp}
            handleRestartApplication={frame.restart}
          />
        )}
        {LOCAL_CATALOG_PAGES[renderedView] && (
          <LocalCatalog page={LOCAL_CATALOG_PAGES[renderedView]!} catalog={localCatalog} />
        )}
      </main>
    </div>
  );
}
