// The views built into this interface. The frame admits and lists only these; a view
// joins by adding its key here and its store and route in App.

import type { ViewKey } from '../frame/navigation';

export const BUILT_VIEWS: ReadonlySet<ViewKey> = new Set<ViewKey>([
  'dashboard',
  'xml-sources',
  'xml-price-stock',
  'products',
  'marketplace-publications',
  'manual-product',
  'exports',
  'settings',
  'local-brands',
  'local-categories',
  'local-options',
  'catalog',
  'marketplaces',
  'orders-invoices',
]);
