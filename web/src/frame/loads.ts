// Which loaders the frame starts, and when. A subsystem's loader joins these lists,
// in its place, when its commands exist.

import type { ViewKey } from './navigation';

/** The frame's loaders, by name. */
export type LoaderKey =
  | 'refreshDatabaseStatus'
  | 'refreshProfiles'
  | 'refreshXmlSources'
  | 'refreshJobs'
  | 'refreshChanges'
  | 'refreshLocalCatalogs'
  | 'refreshProducts'
  | 'refreshBunnySettings'
  | 'refreshCatalogMappings'
  | 'refreshMarketplaceAccounts'
  | 'refreshOrdersInvoices'
  | 'refreshInvoiceProviderAccounts';

/** Start-up loads, started in this order without waiting between them. */
export const STARTUP_LOADS: readonly LoaderKey[] = [
  'refreshDatabaseStatus',
  'refreshJobs',
  'refreshOrdersInvoices',
  'refreshInvoiceProviderAccounts',
  'refreshProducts',
  'refreshCatalogMappings',
  'refreshBunnySettings',
  'refreshProfiles',
  'refreshMarketplaceAccounts',
];

/** Loads started whenever a view is entered. The product pool and the manual product
 *  form reload the products and the local catalogue lists in the product pool's store,
 *  on entry and on every change of a product filter. */
export const ENTRY_LOADS: Partial<Record<ViewKey, readonly LoaderKey[]>> = {
  dashboard: [
    'refreshDatabaseStatus',
    'refreshProfiles',
    'refreshProducts',
    'refreshXmlSources',
    'refreshMarketplaceAccounts',
    'refreshJobs',
  ],
  settings: ['refreshProfiles', 'refreshBunnySettings'],
  'xml-sources': ['refreshXmlSources', 'refreshJobs'],
  'xml-price-stock': ['refreshXmlSources', 'refreshJobs', 'refreshChanges'],
  'local-brands': ['refreshLocalCatalogs'],
  'local-categories': ['refreshLocalCatalogs'],
  'local-options': ['refreshLocalCatalogs'],
  catalog: ['refreshCatalogMappings'],
  marketplaces: ['refreshMarketplaceAccounts', 'refreshProducts'],
  'orders-invoices': ['refreshOrdersInvoices', 'refreshInvoiceProviderAccounts'],
};

/** Loads started whenever the database in use changes (the first one included). */
export const PROFILE_RELOAD_LOADS: readonly LoaderKey[] = [
  'refreshDatabaseStatus',
  'refreshJobs',
  'refreshProducts',
  'refreshMarketplaceAccounts',
  'refreshOrdersInvoices',
  'refreshInvoiceProviderAccounts',
];

/** Of the profile reload, the loads that only a profile with its own catalogue runs. */
export const PRIVATE_CATALOG_RELOAD_LOADS: readonly LoaderKey[] = [
  'refreshXmlSources',
  'refreshChanges',
  'refreshLocalCatalogs',
  'refreshCatalogMappings',
];

/** The loads of the first start: the start-up loads and the first view's entry loads,
 *  each once (the dashboard and the product pool share one product list load). */
export function firstLoads(entry: readonly LoaderKey[]): LoaderKey[] {
  return [...new Set([...STARTUP_LOADS, ...entry])];
}

/** The profile reload of the first database in use, less what the first start already loads. */
export function firstProfileLoads(started: readonly LoaderKey[], catalogReadOnly: boolean): LoaderKey[] {
  const reload = catalogReadOnly ? PROFILE_RELOAD_LOADS : [...PROFILE_RELOAD_LOADS, ...PRIVATE_CATALOG_RELOAD_LOADS];
  return reload.filter((key) => !started.includes(key));
}

/** Runs the named loaders at once, in order, without waiting for them. */
export function startLoads(keys: readonly LoaderKey[], loaders: Record<LoaderKey, () => Promise<void>>): void {
  for (const key of keys) void loaders[key]();
}
