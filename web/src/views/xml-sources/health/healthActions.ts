// What the readiness block and the health report ask of the XML sources view.

import type { XmlSourceSummary } from '../../../api/xmlSources';
import type { HealthAction } from './healthReport';

export interface HealthActionHandlers {
  /** Opens the catalogue decision steps of the source. */
  reviewCatalog: (source: XmlSourceSummary) => void;
  /** Opens the product pool for the source, with an issue filter or without one. */
  openProducts: (source: XmlSourceSummary, filter: string | null) => void;
  /** Starts the import with its catalogue pre-check. */
  importSource: (source: XmlSourceSummary) => void;
  /** Opens the source's price/stock changes. */
  viewPriceStock: (source: XmlSourceSummary) => void;
  /** Reads the sources again after one was changed (its address mended). */
  sourceSaved: () => void;
}

export function runHealthAction(handlers: HealthActionHandlers, source: XmlSourceSummary, action: HealthAction) {
  if (action.kind === 'catalog') handlers.reviewCatalog(source);
  else if (action.kind === 'products') handlers.openProducts(source, action.filter);
  else if (action.kind === 'import') handlers.importSource(source);
  else handlers.viewPriceStock(source);
}
