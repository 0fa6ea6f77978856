// The frame of the interface: shared state, loaders, start-up, navigation, the
// profile-switch banner and the theme class. Views receive what they need from here.

import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { errorText, hasBridge, invoke, listen, type Unlisten } from './bridge';
import { ProfileSwitchBanner } from './frame/ProfileSwitchBanner';
import { Sidebar } from './frame/Sidebar';
import {
  ENTRY_LOADS,
  PRIVATE_CATALOG_RELOAD_LOADS,
  PROFILE_RELOAD_LOADS,
  STARTUP_LOADS,
  startLoads,
  type LoaderKey,
} from './frame/loads';
import { createAdmission, RESTRICTED_VIEWS, type ViewKey } from './frame/navigation';
import {
  activeDatabasePath,
  currentProfile,
  isMainCatalogProfile,
  isSwitchPending,
  registryActiveProfile,
} from './frame/profiles';
import { useBunnySettings } from './frame/useBunnySettings';
import { useFocusNavigation } from './frame/useFocusNavigation';
import { useProfileSettings, type Notice } from './frame/useProfileSettings';
import { themeClassKey } from './themes';
import type { ProgressPayload } from './api/events';
import type { ProfilesOverview } from './api/profiles';
import type { DatabaseStatus } from './api/settings';
import { BUILT_VIEWS } from './views';
import { Exports } from './views/Exports';
import { useJobs } from './components/jobs/useJobs';
import { useExports } from './views/exports/useExports';
import { Settings } from './views/Settings';
import { versionCheckMessage } from './views/settings/versionStatus';
import { LocalCatalog, type LocalCatalogPage } from './views/catalog/LocalCatalog';
import { useLocalCatalog } from './views/catalog/useLocalCatalog';
import { ManualProduct } from './views/ManualProduct';
import { ProductPool } from './views/ProductPool';
import { useProducts } from './views/products/useProducts';
import { XmlPriceStockReport } from './views/xml-price-stock/XmlPriceStockReport';
import { usePriceStockReport } from './views/xml-price-stock/usePriceStockReport';
import { XmlSources } from './views/xml-sources/XmlSources';
import { sourceProductsMessage } from './views/xml-sources/sourceState';
import { useXmlSources } from './views/xml-sources/useXmlSources';
import { useXmlSourceSlots } from './views/xml-sources/wizard/useXmlSourceSlots';
import type { XmlSourceRow } from './api/xmlSources';

const LOCAL_CATALOG_PAGES: Partial<Record<ViewKey, LocalCatalogPage>> = {
  'local-brands': 'brands',
  'local-categories': 'categories',
  'local-options': 'options',
};

const admission = createAdmission(BUILT_VIEWS);

const MAIN_CATALOG_NOTICE =
  'Bu profil ana katalogdan ürün kullanıyor. XML, kategori, marka ve seçenek yönetimi ana katalog profilinde yapılır.';

export function App() {
  const [activeView, setActiveView] = useState<ViewKey>(admission.initialView);
  const [databaseStatus, setDatabaseStatus] = useState<DatabaseStatus | null>(null);
  const [profileOverview, setProfileOverview] = useState<ProfilesOverview | null>(null);
  const [profileMessage, setProfileNotice] = useState<Notice | null>(null);
  const setProfileMessage = useCallback(
    (text: string | null, tone: Notice['tone'] = 'success') => setProfileNotice(text === null ? null : { text, tone }),
    [],
  );
  const [isRestartingApp, setIsRestartingApp] = useState(false);
  const [, setPublishedImportProgress] = useState<ProgressPayload | null>(null);
  const [, setOrderImportProgress] = useState<ProgressPayload | null>(null);

  // Loaders: each stores its answer and swallows its failure.
  const refreshDatabaseStatus = useCallback(async () => {
    try {
      setDatabaseStatus(await invoke<DatabaseStatus>('database_status', {}));
    } catch {
      setDatabaseStatus(null);
    }
  }, []);

  const refreshProfiles = useCallback(async () => {
    try {
      setProfileOverview(await invoke<ProfilesOverview>('list_profiles', {}));
    } catch (error) {
      setProfileOverview(null);
      setProfileMessage(errorText(error), 'danger');
    }
  }, []);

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
    profileOverview,
    setProfileOverview,
    setProfileMessage,
    refreshProfiles,
    describeVersionCheck: versionCheckMessage,
  });

  // Derived values.
  const databasePath = activeDatabasePath(profileOverview, databaseStatus);
  const current = currentProfile(profileOverview);
  const registryActive = registryActiveProfile(profileOverview);
  const switchPending = isSwitchPending(current, registryActive);
  const isCatalogReadOnly = isMainCatalogProfile(current);
  const renderedView = admission.renderedView(activeView, isCatalogReadOnly);

  // Start-up: subscribe to the progress events, then the start-up loads.
  useEffect(() => {
    const subscriptions: Promise<Unlisten | null>[] = [];
    if (hasBridge()) {
      const subscribe = <T,>(event: string, handler: (payload: T) => void) =>
        subscriptions.push(listen<T>(event, handler).catch(() => null));
      subscribe<ProgressPayload>('published-products-import-progress', setPublishedImportProgress);
      subscribe<ProgressPayload>('marketplace-orders-import-progress', setOrderImportProgress);
    }
    startLoads(STARTUP_LOADS, loaders);
    return () => {
      for (const subscription of subscriptions) void subscription.then((unlisten) => unlisten?.());
    };
    // Runs once per page load.
  }, []);

  // Entry loads of a view when it becomes the rendered view.
  useEffect(() => {
    if (renderedView !== activeView) return;
    startLoads(ENTRY_LOADS[renderedView] ?? [], loaders);
  }, [renderedView, activeView]);

  // The pool views reload the products and the local catalogue lists on entry and on
  // every change of a product filter (which gives refreshProducts a new identity).
  const poolViewShown = renderedView === activeView && (renderedView === 'products' || renderedView === 'manual-product');
  useEffect(() => {
    if (!poolViewShown) return;
    void refreshProducts();
    void refreshLocalCatalogs();
  }, [poolViewShown, renderedView, refreshProducts]);

  // Profile reload whenever the database in use takes a new value.
  const lastDatabasePath = useRef<string | null>(null);
  useEffect(() => {
    if (databasePath === '' || databasePath === lastDatabasePath.current) return;
    const first = lastDatabasePath.current === null;
    lastDatabasePath.current = databasePath;
    if (!first) {
      setProfileMessage('Aktif profil değişti. Profil verileri yeniden yüklendi.');
      productPool.clearSelection();
      priceStock.resetForProfile();
    }
    startLoads(PROFILE_RELOAD_LOADS, loaders);
    if (!isCatalogReadOnly) startLoads(PRIVATE_CATALOG_RELOAD_LOADS, loaders);
  }, [databasePath]);

  // View admission: a view the profile may not open gives way to the fallback view.
  useEffect(() => {
    if (admission.isAdmitted(activeView, isCatalogReadOnly)) return;
    setActiveView(admission.fallbackView(isCatalogReadOnly));
    if (isCatalogReadOnly && RESTRICTED_VIEWS.has(activeView)) setProfileMessage(MAIN_CATALOG_NOTICE);
  }, [activeView, isCatalogReadOnly]);

  const handleRestartApplication = useCallback(async () => {
    setProfileMessage(null);
    setIsRestartingApp(true);
    try {
      await invoke('restart_app', {});
    } catch (error) {
      setProfileMessage(`Uygulama yeniden başlatılamadı: ${errorText(error)}`, 'danger');
      setIsRestartingApp(false);
    }
  }, []);

  const restart = () => void handleRestartApplication();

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
        {switchPending && (
          <ProfileSwitchBanner
            targetName={registryActive?.name ?? null}
            currentName={current?.name ?? null}
            isRestartingApp={isRestartingApp}
            onRestart={restart}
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
            profileOverview={profileOverview}
            profileMessage={profileMessage}
            settings={settings}
            storage={storage}
            isRestartingApp={isRestartingApp}
            handleRestartApplication={restart}
          />
        )}
        {LOCAL_CATALOG_PAGES[renderedView] && (
          <LocalCatalog page={LOCAL_CATALOG_PAGES[renderedView]!} catalog={localCatalog} />
        )}
      </main>
    </div>
  );
}
