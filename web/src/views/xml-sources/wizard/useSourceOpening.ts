// Opening a feed in the source wizard: a new feed URL (or the source already set up for
// it), a saved source with its stored template, and forgetting a deleted source.

import { call } from '../../../api/commands';
import type { XmlSourceSummary } from '../../../api/xmlSources';
import { errorText } from '../../../bridge';
import { useSingleFlight } from '../../../components/useSingleFlight';
import { isFeedAddress, normalizeFeedUrl } from './feedUrl';
import { proposeFieldMappings, restoreFieldMappings } from './fieldProposal';
import type { WizardParts } from './useWizardSession';
import { proposeVatBasis } from './vatBasis';

export function useSourceOpening({ session, template, decisions, clearSession }: WizardParts) {
  const analyzing = useSingleFlight();
  const { depsRef, message, setAnalysis, setAnalysisSourceId, setProductNodePath } = session;
  const { setIsXmlTemplateModalOpen, setXmlTemplateStep, analysisSourceId } = session;
  const { setDraftMappings, setSavedMappings, runTemplateSimulation } = template;
  const { resetCatalog, prepareXmlCatalog } = decisions;
  const { supplierName, sourceUrl } = session;

  const sourceById = (id: number) => depsRef.current.xmlSources.find((source) => source.id === id) ?? null;

  /** Reads a saved source's feed and its stored template; a stored template opens the decisions too. */
  const analyzeSavedSource = async (source: XmlSourceSummary) => {
    setAnalysisSourceId(source.id);
    clearSession();
    setXmlTemplateStep('fields');
    // The answers stand on the source's card; the new-source form keeps what the seller typed.
    const onCard = { sourceId: source.id };
    try {
      const result = await call('analyze_xml_source', { sourceId: source.id });
      setAnalysis(result);
      let rows = proposeFieldMappings(result.field_candidates, result.sample_fields);
      setDraftMappings(rows);
      const nodePath = result.suggested_product_node_path;
      if (nodePath) {
        await call('update_xml_source_product_node_path', {
          request: { xml_source_id: source.id, product_node_path: nodePath },
        });
        void depsRef.current.refreshXmlSources();
        setProductNodePath(nodePath);
        message(`Ürün node otomatik tespit edildi: ${nodePath}`, 'success', onCard);
      } else {
        message('XML içinde ürün node tespit edilemedi.', 'danger', onCard);
      }
      const saved = await call('list_field_mappings', { xmlSourceId: source.id });
      setSavedMappings(saved);
      if (saved.length > 0) {
        rows = restoreFieldMappings(saved, result.field_candidates);
        setDraftMappings(rows);
        void prepareXmlCatalog(source.id);
      }
      if (nodePath && source.source_url) {
        setIsXmlTemplateModalOpen(true);
        await runTemplateSimulation(source.source_url, nodePath, rows, source.prices_exclude_vat === 1);
      }
    } catch (error) {
      message(errorText(error), 'danger', onCard);
    }
  };

  const handleAnalyzeXmlSource = (sourceId: number) =>
    analyzing.run(async () => {
      const source = sourceById(sourceId);
      if (source) await analyzeSavedSource(source);
    });

  const handleCreateXmlSource = () =>
    analyzing.run(async () => {
      if (supplierName.trim() === '') {
        message('Tedarikçi adı zorunludur.', 'danger', 'scan');
        return;
      }
      if (!isFeedAddress(sourceUrl)) {
        message('XML URL geçerli bir adres olmalı (http:// veya https:// ile başlayan).', 'danger', 'scan');
        return;
      }
      message(null);
      setAnalysisSourceId(null);
      setSavedMappings([]);
      clearSession();
      setXmlTemplateStep('fields');
      const wanted = normalizeFeedUrl(sourceUrl);
      const existing = depsRef.current.xmlSources.find(
        (source) => source.source_type === 'url' && source.source_url && normalizeFeedUrl(source.source_url) === wanted,
      );
      if (existing) {
        message(`Bu XML kaynağı zaten "${existing.name}" olarak ekli. Yeni oturum açmadan mevcut kaynak açılıyor.`, 'success', 'scan');
        await analyzeSavedSource(existing);
        return;
      }
      try {
        const result = await call('analyze_xml_url', { request: { source_url: sourceUrl } });
        setAnalysis(result);
        const rows = proposeFieldMappings(result.field_candidates, result.sample_fields);
        setDraftMappings(rows);
        const nodePath = result.suggested_product_node_path;
        setProductNodePath(nodePath ?? '');
        if (!nodePath) throw 'XML içinde ürün node tespit edilemedi.';
        setXmlTemplateStep('fields');
        setIsXmlTemplateModalOpen(true);
        message('XML tarandı. Ürün şablonunu kontrol edip kaydedin.', 'success', 'scan');
        // The first preview stands on the basis the feed proposes, as the step shows it.
        const basis = proposeVatBasis(result.field_candidates, result.sample_fields, rows).exclude;
        await runTemplateSimulation(sourceUrl, nodePath, rows, basis);
      } catch (error) {
        message(errorText(error), 'danger', 'scan');
      }
    });

  /** Forgets a deleted source when the wizard worked on it. */
  const forgetSource = (sourceId: number) => {
    if (analysisSourceId !== sourceId) return;
    setAnalysisSourceId(null);
    setAnalysis(null);
    setDraftMappings([]);
    setSavedMappings([]);
    resetCatalog();
    setIsXmlTemplateModalOpen(false);
  };

  return { analyzing, isAnalyzing: analyzing.running, handleAnalyzeXmlSource, handleCreateXmlSource, forgetSource };
}
