// Opening the catalogue decision steps of a saved source: from its card (with a fresh
// analysis and the stored template) and from an import's catalogue pre-check.

import { call } from '../../../api/commands';
import type { XmlCatalogMatchAnalysis } from '../../../api/xmlCatalogMatches';
import type { XmlSourceSummary } from '../../../api/xmlSources';
import { errorText } from '../../../bridge';
import { describeXmlError } from '../xmlErrors';
import { proposeFieldMappings, restoreFieldMappings } from './fieldProposal';
import type { WizardParts } from './useWizardSession';
import type { XmlTemplateStep } from './wizardSteps';

export function useCatalogReview({ session, template, decisions, clearSession }: WizardParts) {
  const { depsRef, message, setAnalysis, setAnalysisSourceId, setSourceUrl, setProductNodePath } = session;
  const { setIsXmlTemplateModalOpen, setXmlTemplateStep, analysis, analysisSourceId } = session;
  const { setDraftMappings, setSavedMappings, runTemplateSimulation } = template;
  const { prepareXmlCatalog } = decisions;

  const sourceById = (id: number) => depsRef.current.xmlSources.find((source) => source.id === id) ?? null;

  /** Opens the categories step of a saved source; its single flight is the opening's. */
  const reviewXmlCatalog = async (sourceId: number) => {
    const source = sourceById(sourceId);
    if (!source?.source_url) {
      message('Katalog onayı için XML URL bulunamadı.', 'danger');
      return;
    }
    const url = source.source_url;
    setAnalysisSourceId(source.id);
    clearSession();
    setXmlTemplateStep('categories');
    setSourceUrl(url);
    message(`${source.name} katalog eşleştirmesi açılıyor. XML alanları ve mevcut şablon kontrol ediliyor.`);
    try {
      const result = await call('analyze_xml_source', { sourceId: source.id });
      const saved = await call('list_field_mappings', { xmlSourceId: source.id });
      const nodePath = result.suggested_product_node_path;
      setAnalysis(result);
      if (saved.length === 0) {
        message('Önce alan şablonunu onaylayın; ardından kategori eşleştirmesine geçebilirsiniz.');
        const rows = proposeFieldMappings(result.field_candidates, result.sample_fields);
        setDraftMappings(rows);
        setXmlTemplateStep('fields');
        if (nodePath) {
          setIsXmlTemplateModalOpen(true);
          await runTemplateSimulation(url, nodePath, rows, source.prices_exclude_vat === 1);
        }
        return;
      }
      setSavedMappings(saved);
      const rows = restoreFieldMappings(saved, result.field_candidates);
      setDraftMappings(rows);
      if (nodePath) {
        await call('update_xml_source_product_node_path', {
          request: { xml_source_id: source.id, product_node_path: nodePath },
        });
        setProductNodePath(nodePath);
      }
      await prepareXmlCatalog(source.id);
      setXmlTemplateStep('categories');
      setIsXmlTemplateModalOpen(true);
      if (nodePath) void runTemplateSimulation(url, nodePath, rows, source.prices_exclude_vat === 1);
      message('Katalog eşleştirme adımı açıldı. Onay bekleyen kategorileri kontrol edin.');
    } catch (error) {
      message(describeXmlError(errorText(error)), 'danger');
    }
  };

  /**
   * Opens the decision steps at `step` with the analysis of an import's catalogue
   * pre-check: every stored approval is asked again, rejected options stay rejected.
   */
  const openCatalogPreparation = async (
    source: XmlSourceSummary,
    preparation: XmlCatalogMatchAnalysis,
    step: Exclude<XmlTemplateStep, 'fields'>,
  ) => {
    if (analysisSourceId !== source.id || analysis === null) {
      try {
        const result = await call('analyze_xml_source', { sourceId: source.id });
        const saved = await call('list_field_mappings', { xmlSourceId: source.id });
        setAnalysis(result);
        setSavedMappings(saved);
        setDraftMappings(restoreFieldMappings(saved, result.field_candidates));
        if (result.suggested_product_node_path) setProductNodePath(result.suggested_product_node_path);
      } catch (error) {
        message(describeXmlError(errorText(error)), 'danger');
        return;
      }
    }
    if (source.source_url) setSourceUrl(source.source_url);
    setAnalysisSourceId(source.id);
    decisions.takePreparation(preparation);
    setXmlTemplateStep(step);
    setIsXmlTemplateModalOpen(true);
  };

  return { reviewXmlCatalog, openCatalogPreparation };
}
