// What the views' stores offer one another and the frame. Each store fills the handlers it
// owns while it renders; a caller goes through `links.call`, which reaches the handler of
// the moment (see UNFILLED for a link no store has filled yet). The place (which view is
// asked for and shown) and the lists two views read travel as contexts.

import { createContext, useContext, useRef, type ReactNode } from 'react';
import type { LocalBrandRow, LocalCategoryRow } from '../api/catalog';
import type { MarketplaceRow, SourceBrandCount, SourceCategoryCount } from '../api/catalogMappings';
import type { OrderImportProgress } from '../api/orders';
import type { MarketplaceAccountRow } from '../api/marketplaceAccounts';
import type { ProductListRow } from '../api/products';
import type { XmlSourceRow } from '../api/xmlSources';
import type { FocusFilterReset, FocusRequest, ViewKey } from './navigation';

export type PriceStockFocusFilters = Extract<FocusFilterReset, { kind: 'price-stock' }>;

export interface ViewLinks {
  refreshProducts(): Promise<void>;
  clearProductSelection(): void;
  /** Clears every product filter and keeps the dashboard's request for the pool's band. */
  focusProductPool(request: FocusRequest): void;
  /** Filters the product pool to a source (and an issue of it). */
  filterProductsToSource(source: XmlSourceRow, issueFilter?: string): void;
  /** Selects a product and asks the pool to open it for editing, its search and status cleared. */
  openProductForEdit(productId: number): void;
  refreshJobs(): Promise<void>;
  setJobMessage(text: string | null): void;
  refreshChanges(): Promise<void>;
  setReportMessage(text: string, tone: 'success' | 'danger'): void;
  filterChangesToSource(sourceId: number): void;
  focusPriceStockReport(request: FocusRequest, filters: PriceStockFocusFilters): void;
  resetPriceStockForProfile(): void;
  refreshXmlSources(): Promise<void>;
  setSourcesMessage(text: string | null): void;
  /** `joinPending`: a load still under way answers instead of a new one. */
  refreshLocalCatalogs(options?: { joinPending?: boolean }): Promise<void>;
  refreshBunnySettings(): Promise<void>;
  refreshCatalogMappings(): Promise<void>;
  /** Prepares one mapping form for a source value and highlights it; the caller opens the view. */
  focusCatalogMapping(kind: 'brand' | 'category' | 'attribute', sourceValue: string): void;
  /** Loads the chosen marketplace's mappings and catalogue cache again. */
  reloadCatalogMappingLists(): void;
  refreshMarketplaceAccounts(): Promise<void>;
  resetMarketplaceAccountForm(): void;
  /** Asks the marketplaces view to open the Trendyol management on a tab; the caller opens the view. */
  openMarketplaceTab(tab: 'publish-readiness'): void;
  /** Forgets the listed-product import's counts and result (another profile came into use). */
  resetPublishedImport(): void;
  /** Whether the price/stock report is the view asked for at this moment. */
  isPriceStockReportShown(): boolean;
  refreshOrdersInvoices(): Promise<void>;
  refreshInvoiceProviderAccounts(): Promise<void>;
  /** Shows one order import progress record, from the import's events. */
  setOrderImportProgress(progress: OrderImportProgress): void;
}

const resolved = () => Promise.resolve();
const nothing = () => {};

/** What each link does while no store has filled it: nothing, and a reload resolves at once. */
const UNFILLED: ViewLinks = {
  refreshProducts: resolved,
  clearProductSelection: nothing,
  focusProductPool: nothing,
  filterProductsToSource: nothing,
  openProductForEdit: nothing,
  refreshJobs: resolved,
  setJobMessage: nothing,
  refreshChanges: resolved,
  setReportMessage: nothing,
  filterChangesToSource: nothing,
  focusPriceStockReport: nothing,
  resetPriceStockForProfile: nothing,
  refreshXmlSources: resolved,
  setSourcesMessage: nothing,
  refreshLocalCatalogs: resolved,
  refreshBunnySettings: resolved,
  refreshCatalogMappings: resolved,
  focusCatalogMapping: nothing,
  reloadCatalogMappingLists: nothing,
  refreshMarketplaceAccounts: resolved,
  resetMarketplaceAccountForm: nothing,
  openMarketplaceTab: nothing,
  resetPublishedImport: nothing,
  isPriceStockReportShown: () => false,
  refreshOrdersInvoices: resolved,
  refreshInvoiceProviderAccounts: resolved,
  setOrderImportProgress: nothing,
};

export interface LinkBoard {
  /** Fills the handlers a store owns; called on every render of that store. */
  provide(handlers: Partial<ViewLinks>): void;
  /** One caller per link, of fixed identity, reaching the handler of the moment. */
  readonly call: ViewLinks;
}

type Caller = (...args: unknown[]) => unknown;

export function createLinkBoard(): LinkBoard {
  const handlers: Partial<ViewLinks> = {};
  const call = {} as Record<keyof ViewLinks, Caller>;
  for (const name of Object.keys(UNFILLED) as (keyof ViewLinks)[]) {
    call[name] = (...args) => ((handlers[name] ?? UNFILLED[name]) as Caller)(...args);
  }
  return { provide: (filled) => Object.assign(handlers, filled), call: call as unknown as ViewLinks };
}

/** Where the user is; `navigate` asks for a view. */
export interface ViewPlace {
  activeView: ViewKey;
  renderedView: ViewKey;
  navigate(view: ViewKey): void;
  isCatalogReadOnly: boolean;
  /** The XML sources view's focus request; never cleared, only replaced by the next one. */
  xmlSourcesFocus: FocusRequest | null;
}

const LinksContext = createContext<LinkBoard | null>(null);
const PlaceContext = createContext<ViewPlace | null>(null);
const SourceListContext = createContext<XmlSourceRow[]>([]);
const MarketplaceListContext = createContext<readonly MarketplaceRow[]>([]);
const ProductCountErrorContext = createContext<string | null>(null);
const ProductListContext = createContext<readonly ProductListRow[]>([]);
const AccountListContext = createContext<readonly MarketplaceAccountRow[]>([]);

export interface LocalCatalogLists {
  localBrands: LocalBrandRow[];
  localCategories: LocalCategoryRow[];
}
const LocalCatalogListsContext = createContext<LocalCatalogLists>({ localBrands: [], localCategories: [] });

/** The category paths and brands found in the product pool, for the jumps to the catalogue mapping. */
export interface SourceValueLists {
  categories: readonly SourceCategoryCount[];
  brands: readonly SourceBrandCount[];
}
const SourceValueListsContext = createContext<SourceValueLists>({ categories: [], brands: [] });

/** The link board of the interface, made once. */
export function useNewLinkBoard(): LinkBoard {
  const board = useRef<LinkBoard | null>(null);
  board.current ??= createLinkBoard();
  return board.current;
}

export function LinksProvider({ links, place, children }: { links: LinkBoard; place: ViewPlace; children: ReactNode }) {
  return (
    <LinksContext.Provider value={links}>
      <PlaceContext.Provider value={place}>{children}</PlaceContext.Provider>
    </LinksContext.Provider>
  );
}

export function useLinks(): LinkBoard {
  const links = useContext(LinksContext);
  if (!links) throw new Error('Bağlantı tablosu kurulmadı.');
  return links;
}

export function useViewPlace(): ViewPlace {
  const place = useContext(PlaceContext);
  if (!place) throw new Error('Görünüm yeri kurulmadı.');
  return place;
}

export const SourceListProvider = SourceListContext.Provider;
export const useSourceList = () => useContext(SourceListContext);
export const LocalCatalogListsProvider = LocalCatalogListsContext.Provider;
export const useLocalCatalogLists = () => useContext(LocalCatalogListsContext);
/** The active marketplaces, as the catalogue mapping store last loaded them. */
export const MarketplaceListProvider = MarketplaceListContext.Provider;
export const useMarketplaceList = () => useContext(MarketplaceListContext);
/** The source values, as the catalogue mapping store last loaded them. */
export const SourceValueListsProvider = SourceValueListsContext.Provider;
export const useSourceValueLists = () => useContext(SourceValueListsContext);
/** The product pool's rows, as its store last loaded them (with the pool's filters). */
export const ProductListProvider = ProductListContext.Provider;
export const useProductList = () => useContext(ProductListContext);
/** Why the product list or its totals could not be read (null when they were). */
export const ProductCountErrorProvider = ProductCountErrorContext.Provider;
export const useProductCountError = () => useContext(ProductCountErrorContext);
/** The profile's marketplace accounts, as the accounts' store last loaded them. */
export const AccountListProvider = AccountListContext.Provider;
export const useAccountList = () => useContext(AccountListContext);
