// The XML source wizard: analysis of a feed, the creation of supplier, source and
// mappings, and the walk through the four steps with their one save. The session, the
// field template, the catalogue decisions, the opening of a source and the save are
// hooks of their own; the view's message line, the source and supplier lists and the
// import belong to the XML sources view and come in as dependencies.

import { useCallback } from 'react';
import { useCatalogReview } from './useCatalogReview';
import { useCatalogDecisions } from './useCatalogDecisions';
import { useFieldTemplate } from './useFieldTemplate';
import { useSourceOpening } from './useSourceOpening';
import { useTemplateSave } from './useTemplateSave';
import { useVatBasis } from './useVatBasis';
import { useWizardSession } from './useWizardSession';
import type { XmlWizardDeps } from './wizardTypes';

export type { MessageTone } from './useCatalogDecisions';

export function useXmlWizard(deps: XmlWizardDeps) {
  const session = useWizardSession(deps);
  const decisions = useCatalogDecisions(deps);
  const template = useFieldTemplate({ analysis: session.analysis, onRowsEdited: decisions.resetCatalog });
  const savedSource = deps.xmlSources.find((source) => source.id === session.analysisSourceId);
  const vat = useVatBasis(
    session.analysis,
    template.draftMappings,
    savedSource?.prices_exclude_vat === undefined ? null : savedSource.prices_exclude_vat === 1,
  );
  const clearSession = () => {
    session.setAnalysis(null);
    template.clearSimulation();
    decisions.resetCatalog();
    vat.resetVatBasis();
  };
  const parts = { session, template, decisions, clearSession, vat };
  const opening = useSourceOpening(parts);
  const review = useCatalogReview(parts);
  const save = useTemplateSave(parts);
  const { analysis, sourceUrl, xmlTemplateStep, setIsXmlTemplateModalOpen } = session;

  const simulate = (pricesExcludeVat: boolean | null) => {
    const nodePath = analysis?.suggested_product_node_path;
    if (!nodePath) {
      template.setXmlSimulationError('Ürün node tespit edilmeden simülasyon yapılamaz.');
      return;
    }
    // A saved source is simulated on its own address, not on what the new-source form holds.
    const saved = session.depsRef.current.xmlSources.find((source) => source.id === session.analysisSourceId);
    void template.runTemplateSimulation(saved?.source_url ?? sourceUrl, nodePath, template.draftMappings, pricesExcludeVat);
  };
  const handleSimulateXmlTemplate = () => simulate(vat.pricesExcludeVat);
  // Another basis changes every price shown: the simulation is run again on it.
  const handleVatBasisChange = (exclude: boolean) => {
    vat.chooseVatBasis(exclude);
    if (template.xmlSimulation) simulate(exclude);
  };

  const closeTemplateModal = useCallback(() => setIsXmlTemplateModalOpen(false), [setIsXmlTemplateModalOpen]);

  return {
    ...template,
    ...decisions,
    supplierName: session.supplierName,
    setSupplierName: session.setSupplierName,
    supplierCode: session.supplierCode,
    setSupplierCode: session.setSupplierCode,
    sourceUrl,
    setSourceUrl: session.setSourceUrl,
    productNodePath: session.productNodePath,
    analysis,
    analysisSourceId: session.analysisSourceId,
    isAnalyzing: opening.isAnalyzing,
    isXmlTemplateModalOpen: session.isXmlTemplateModalOpen,
    setIsXmlTemplateModalOpen,
    closeTemplateModal,
    xmlTemplateStep,
    isSavingXmlTemplate: save.isSaving,
    xmlTemplateProgressMessage: session.xmlTemplateProgressMessage,
    isCurrentStepComplete: decisions.isStepDone(xmlTemplateStep),
    openCatalogPreparation: review.openCatalogPreparation,
    forgetSource: opening.forgetSource,
    handleCreateXmlSource: opening.handleCreateXmlSource,
    handleAnalyzeXmlSource: opening.handleAnalyzeXmlSource,
    handleReviewXmlCatalog: (sourceId: number) => opening.analyzing.run(() => review.reviewXmlCatalog(sourceId)),
    handleSimulateXmlTemplate,
    vatProposal: vat.proposal,
    pricesExcludeVat: vat.pricesExcludeVat,
    handleVatBasisChange,
    handleSaveXmlTemplate: save.handleSaveXmlTemplate,
  };
}

export type XmlWizardState = ReturnType<typeof useXmlWizard>;
