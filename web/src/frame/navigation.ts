// View keys, the sidebar's navigation table and which views the frame admits.

/** Every view key of the interface. */
export const VIEW_KEYS = [
  'dashboard',
  'xml-sources',
  'xml-price-stock',
  'products',
  'marketplace-publications',
  'manual-product',
  'local-brands',
  'local-categories',
  'local-options',
  'catalog',
  'marketplaces',
  'exports',
  'orders-invoices',
  'settings',
] as const;

export type ViewKey = (typeof VIEW_KEYS)[number];

/** Views that a profile reading a main catalogue may not open. */
export const RESTRICTED_VIEWS: ReadonlySet<ViewKey> = new Set<ViewKey>([
  'xml-sources',
  'xml-price-stock',
  'manual-product',
  'local-brands',
  'local-categories',
  'local-options',
  'catalog',
]);

export type NavIcon =
  | 'database'
  | 'branches'
  | 'refresh'
  | 'boxes'
  | 'parcel-search'
  | 'store'
  | 'tags'
  | 'list-checks'
  | 'file-down'
  | 'receipt'
  | 'gear';

/** One sidebar entry; an entry without a key has no view and is always disabled. */
export interface NavEntry {
  key: ViewKey | null;
  label: string;
  icon: NavIcon;
  /** Why an entry without a key cannot be opened, shown as its `title`. */
  note?: string;
}

const JOBS_NOTE = 'İşler henüz ayrı bir ekran değil; iş kuyruğu XML Kaynakları ekranında izlenir.';
const JOBS_NOTE_READ_ONLY = 'İşler henüz ayrı bir ekran değil; iş kuyruğu Genel Bakış ekranında izlenir.';

/**
 * The view that shows the job panel: the XML sources view, or the dashboard for a profile
 * reading a main catalogue, which may not open the XML sources view.
 */
export function jobPanelView(catalogReadOnly: boolean): 'xml-sources' | 'dashboard' {
  return catalogReadOnly ? 'dashboard' : 'xml-sources';
}

export const NAV_ENTRIES: readonly NavEntry[] = [
  { key: 'dashboard', label: 'Genel Bakış', icon: 'database' },
  { key: 'xml-sources', label: 'XML Kaynakları', icon: 'branches' },
  { key: 'xml-price-stock', label: 'Fiyat/Stok Raporu', icon: 'refresh' },
  { key: 'products', label: 'Ürün Havuzu', icon: 'boxes' },
  { key: 'marketplace-publications', label: 'Yayın Yönetimi', icon: 'parcel-search' },
  { key: 'local-brands', label: 'Markalar', icon: 'store' },
  { key: 'local-categories', label: 'Kategoriler', icon: 'tags' },
  { key: 'local-options', label: 'Seçenekler', icon: 'list-checks' },
  { key: 'catalog', label: 'Katalog Eşleştirme', icon: 'tags' },
  { key: 'marketplaces', label: 'Pazaryerleri', icon: 'store' },
  { key: 'exports', label: 'Dışa Aktarım', icon: 'file-down' },
  { key: 'orders-invoices', label: 'Siparişler', icon: 'receipt' },
  {
    key: null,
    label: 'İşler',
    icon: 'list-checks',
    note: JOBS_NOTE,
  },
  { key: 'settings', label: 'Ayarlar', icon: 'gear' },
];

/**
 * The frame's admission rules over the views that are built into this interface.
 * A view joins by adding its key to `built` (see views/index.tsx).
 */
export function createAdmission(built: ReadonlySet<ViewKey>) {
  const firstBuilt = (...keys: ViewKey[]): ViewKey => keys.find((k) => built.has(k)) ?? 'settings';

  /** Whether the frame shows this view for the current profile. */
  function isAdmitted(key: string, catalogReadOnly: boolean): key is ViewKey {
    if (!built.has(key as ViewKey)) return false;
    return !(catalogReadOnly && RESTRICTED_VIEWS.has(key as ViewKey));
  }

  /** The view shown in place of one that is not admitted; a main-catalogue profile also opens on the dashboard. */
  function fallbackView(catalogReadOnly: boolean): ViewKey {
    return catalogReadOnly ? firstBuilt('dashboard', 'products', 'settings') : firstBuilt('dashboard', 'settings');
  }

  /** The view rendered for the current view key. */
  function renderedView(current: string, catalogReadOnly: boolean): ViewKey {
    return isAdmitted(current, catalogReadOnly) ? current : fallbackView(catalogReadOnly);
  }

  /** The sidebar entries shown: the keyless entry, and every admitted view. */
  function visibleEntries(catalogReadOnly: boolean): NavEntry[] {
    const note = jobPanelView(catalogReadOnly) === 'dashboard' ? JOBS_NOTE_READ_ONLY : JOBS_NOTE;
    return NAV_ENTRIES.filter((entry) => entry.key === null || isAdmitted(entry.key, catalogReadOnly)).map((entry) =>
      entry.note === JOBS_NOTE ? { ...entry, note } : entry,
    );
  }

  /** The view the interface opens on. */
  const initialView: ViewKey = firstBuilt('dashboard', 'settings');

  /** The view to open: the one the seller was on before the page was loaded again (the
   *  window reloads it after its web process ended), else the first one. */
  function startView(remembered: string | null): ViewKey {
    return remembered !== null && built.has(remembered as ViewKey) ? (remembered as ViewKey) : initialView;
  }

  return { isAdmitted, fallbackView, renderedView, visibleEntries, initialView, startView };
}

/** A request to a view to focus on something; the token makes a repeated request new. */
export interface FocusRequest {
  target: string;
  token: number;
}

/**
 * The token of a new request: the request time in milliseconds, moved past the previous
 * token so that two requests within one millisecond are still two requests.
 */
export function nextFocusToken(now: number, previous: number): number {
  return Math.max(now, previous + 1);
}

/** The focus slot of a receiving view. */
export type FocusSlot = 'xmlSources' | 'priceStockReport' | 'productPool' | 'dashboardJobs' | null;

/** Filters a focus hand-off resets before the view opens. */
export type FocusFilterReset =
  | { kind: 'price-stock'; sourceFilter: ''; statusFilter: 'pending' | 'failed'; typeFilter: 'all' }
  | { kind: 'products' }
  | null;

/** What the dashboard's `onNavigateFocus` does for one target. */
export interface FocusPlan {
  view: ViewKey;
  slot: FocusSlot;
  reset: FocusFilterReset;
}

/** The effect of a focus hand-off by target, for a profile reading a main catalogue or not. */
export function focusPlan(target: string, catalogReadOnly = false): FocusPlan {
  switch (target) {
    case 'jobs':
      return jobPanelView(catalogReadOnly) === 'dashboard'
        ? { view: 'dashboard', slot: 'dashboardJobs', reset: null }
        : { view: 'xml-sources', slot: 'xmlSources', reset: null };
    case 'price_stock_pending':
    case 'price_stock_failed':
      return {
        view: 'xml-price-stock',
        slot: 'priceStockReport',
        reset: {
          kind: 'price-stock',
          sourceFilter: '',
          statusFilter: target === 'price_stock_failed' ? 'failed' : 'pending',
          typeFilter: 'all',
        },
      };
    case 'products':
      return { view: 'products', slot: 'productPool', reset: { kind: 'products' } };
    case 'marketplaces':
      return { view: 'marketplaces', slot: null, reset: null };
    case 'publications':
      return { view: 'marketplace-publications', slot: null, reset: null };
    case 'settings':
      return { view: 'settings', slot: null, reset: null };
    default:
      return { view: 'xml-sources', slot: 'xmlSources', reset: null };
  }
}

/** Where the view of the moment is kept: the page's session storage, which a reload of the
 *  page keeps and a new window starts without. */
const VIEW_KEY = 'velmora.view';

/** The view kept before the page was loaded again; none when there is none or no storage. */
export function rememberedView(): string | null {
  try {
    return window.sessionStorage.getItem(VIEW_KEY);
  } catch {
    return null;
  }
}

/** Keeps the view of the moment for a reload of the page. */
export function rememberView(view: ViewKey): void {
  try {
    window.sessionStorage.setItem(VIEW_KEY, view);
  } catch {
    // Without storage a reload opens the first view.
  }
}
