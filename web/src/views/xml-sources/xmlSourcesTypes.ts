// Types the XML sources' hooks share: the view's message line, what the source wizard
// offers the import and the deletion, and the reloads of other views.

import type { XmlCatalogMatchAnalysis } from '../../api/xmlCatalogMatches';
import type { XmlSourceRow } from '../../api/xmlSources';
import type { MessagePlace } from './messagePlace';
import type { CatalogStep } from './sourceState';

export interface FormMessage {
  text: string;
  tone: 'success' | 'danger';
  /** `scan` for the answer of the new-source scan, shown beside its button; a source for
   *  the answer of that source card's own button, shown on the card. */
  place?: MessagePlace;
}

/** What the source wizard offers the import and the deletion. */
export interface XmlWizardLink {
  /**
   * Opens the catalogue decision steps of a source at `step` with the pre-check's
   * analysis; completing them starts `importXmlSource(id, title, true)`.
   */
  openCatalogPreparation(source: XmlSourceRow, analysis: XmlCatalogMatchAnalysis, step: CatalogStep): Promise<void>;
  /** Forgets a deleted source when the wizard worked on it. */
  forgetSource(sourceId: number): void;
}

export interface XmlSourcesOptions {
  /** Reloads the product pool (after an import or a product deletion). */
  refreshProducts?: () => Promise<void>;
  /** Clears the product pool's selected product. */
  clearSelectedProduct?: () => void;
  /** Reloads the job list (after queueing a price/stock check). */
  refreshJobs?: () => Promise<void>;
  /** Clears the job panel's message line. */
  clearJobMessage?: () => void;
}
