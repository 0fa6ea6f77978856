// What the XML sources view gives its cards and its detail panel to act with.

import type { ReactNode } from 'react';
import type { XmlSourceRow } from '../../api/xmlSources';
import type { XmlSourcesState } from './useXmlSources';

/** What the cards and the detail panel act with. */
export interface XmlSourcesViewActions {
  xml: XmlSourcesState;
  /** Opens the price/stock report filtered to the source. */
  onViewChanges?: (sourceId: number) => void;
  /** Opens the product pool filtered to the source (with an optional issue filter). */
  onOpenProducts?: (source: XmlSourceRow, issueFilter?: string) => void;
  /** The wizard's "Analiz" of a saved source; `isAnalyzing` disables it and the deletions. */
  onAnalyze?: (source: XmlSourceRow) => void;
  isAnalyzing?: boolean;
  /** Opens the catalogue decision steps of a source. */
  onReviewCatalog?: (source: XmlSourceRow) => void;
  /** Opens the health report of a source; `isLoadingHealth` disables its buttons. */
  onOpenHealth?: (source: XmlSourceRow) => void;
  isLoadingHealth?: boolean;
  /** The catalogue-readiness block of the detail panel. */
  renderReadiness?: (source: XmlSourceRow) => ReactNode;
  /** Sets the job panel's filters to the running XML imports. */
  onFollowJobs?: () => void;
}
