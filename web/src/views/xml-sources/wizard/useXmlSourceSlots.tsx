// Joins the wizard, the catalogue decisions and the health report to the XML sources
// view: the hooks, the wizard link of the import's pre-check, and the view's slots.

import type { ReactNode } from 'react';
import { CatalogReadinessBlock } from '../health/CatalogReadinessBlock';
import type { HealthActionHandlers } from '../health/healthActions';
import { useXmlSourceHealth } from '../health/useXmlSourceHealth';
import { XmlHealthModal } from '../health/XmlHealthModal';
import { attemptFailure, recordedFetchFailure } from '../sourceState';
import type { XmlSourcesState } from '../useXmlSources';
import type { XmlSourceRow } from '../../../api/xmlSources';
import type { CatalogDecisionDeps } from './useCatalogDecisions';
import { useXmlWizard } from './useXmlWizard';
import { XmlAnalyzingBand, XmlWizardEntry } from './XmlWizardEntry';
import { XmlTemplateModal } from './XmlTemplateModal';

interface Options {
  xml: XmlSourcesState;
  /** The local brands and categories the decision steps offer. */
  localCatalog: Pick<CatalogDecisionDeps, 'localBrands' | 'localCategories'>;
  /** Opens the product pool filtered to the source; absent while the pool view is not built. */
  onOpenProducts?: (source: XmlSourceRow, issueFilter?: string) => void;
  /** Opens the price/stock changes of the source. */
  onViewChanges: (sourceId: number) => void;
}

export function useXmlSourceSlots({ xml, localCatalog, onOpenProducts, onViewChanges }: Options) {
  const wizard = useXmlWizard({
    xmlSources: xml.xmlSources,
    suppliers: xml.suppliers,
    refreshXmlSources: xml.refreshXmlSources,
    localBrands: localCatalog.localBrands,
    localCategories: localCatalog.localCategories,
    setFormMessage: xml.setFormMessage,
    startImport: (sourceId, title) => void xml.importXmlSource(sourceId, title, true),
  });
  const health = useXmlSourceHealth(xml.setFormMessage);

  // The import's catalogue pre-check opens the decision steps through this link.
  xml.wizardLink.current = {
    openCatalogPreparation: wizard.openCatalogPreparation,
    forgetSource: wizard.forgetSource,
  };

  const handlers: HealthActionHandlers = {
    reviewCatalog: (source) => void wizard.handleReviewXmlCatalog(source.id),
    openProducts: (source, filter) => {
      // The sources handed to the report and the readiness block are the view's rows.
      if (onOpenProducts) onOpenProducts(source as XmlSourceRow, filter ?? undefined);
      else xml.setFormMessage('Ürün havuzu görünümü bu sürümde henüz açılamıyor.', 'danger');
    },
    importSource: (source) => void xml.handleImportXmlSource(source.id),
    viewPriceStock: (source) => onViewChanges(source.id),
    sourceSaved: () => void xml.refreshXmlSources(),
  };

  const slots = {
    entryPanel: (
      <>
        <XmlAnalyzingBand wizard={wizard} />
        <XmlWizardEntry wizard={wizard} answer={xml.formMessage?.place === 'scan' ? xml.formMessage : null} />
      </>
    ) as ReactNode,
    wizardDialogs: (<XmlTemplateModal wizard={wizard} formMessage={xml.formMessage} />) as ReactNode,
    healthReport: (<XmlHealthModal health={health} handlers={handlers} attemptError={xml.sourceError} />) as ReactNode,
    onAnalyze: (source: XmlSourceRow) => void wizard.handleAnalyzeXmlSource(source.id),
    isAnalyzing: wizard.isAnalyzing,
    onReviewCatalog: (source: XmlSourceRow) => void wizard.handleReviewXmlCatalog(source.id),
    onOpenHealth: (source: XmlSourceRow) => void health.openXmlSourceHealth(source),
    isLoadingHealth: health.isLoadingXmlSourceHealth,
    renderReadiness: (source: XmlSourceRow) => (
      <CatalogReadinessBlock
        source={source}
        importFailure={
          attemptFailure(xml.sourceError, source.id) ??
          (source.last_import_status === 'failed' ? source.last_import_error_message : null) ??
          source.active_import_job_error ??
          recordedFetchFailure(source)
        }
        handlers={handlers}
        openHealth={(row) => void health.openXmlSourceHealth(row)}
        disabled={wizard.isAnalyzing || xml.isImportingSourceId === source.id}
      />
    ),
  };
  return { wizard, health, slots };
}
