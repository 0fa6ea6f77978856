// What the source wizard's hooks are given by the XML sources view.

import type { SupplierRow, XmlSourceSummary } from '../../../api/xmlSources';
import type { CatalogDecisionDeps } from './useCatalogDecisions';

export interface XmlWizardDeps extends CatalogDecisionDeps {
  xmlSources: readonly XmlSourceSummary[];
  suppliers: readonly SupplierRow[];
  /** Reloads the supplier and XML source lists. */
  refreshXmlSources: () => Promise<void>;
  /** Starts the import of a source whose template is complete, without the catalogue pre-check. */
  startImport?: (sourceId: number, fallbackTitle: string) => void;
}
