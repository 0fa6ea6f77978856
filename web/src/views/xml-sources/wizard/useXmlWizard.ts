// The XML source wizard: analysis of a feed, the field template with its simulation, the
// creation of supplier, source and mappings, and the three catalogue decision steps with
// their one save. The view's message line, the source and supplier lists and the import
// belong to the XML sources view; they come in as dependencies.

import { useCallback, useMemo, useRef, useState } from 'react';
import { errorText, invoke } from '../../../bridge';
import { useSingleFlight } from '../../../components/useSingleFlight';
import type { LocalBrand, LocalCategory } from '../../catalog/useLocalCatalog';
import {
  approveMatch,
  approveOption,
  bindBrands,
  buildCatalogSaveRequest,
  changeMatch,
  describeCatalogApplySummary,
  EMPTY_DECISIONS,
  isStepComplete,
  rejectOption,
  storedDecisions,
  type CatalogDecisionLists,
  type CatalogKind,
  type XmlCatalogMatchAnalysis,
} from './catalogDecisions';
import {
  checkDraftMappings,
  describeXmlError,
  findExistingSupplier,
  isRowInUse,
  mergePreviewProducts,
  newMappingRow,
  normalizeFeedUrl,
  proposeFieldMappings,
  rescoreRow,
  restoreFieldMappings,
  sourceNameFromUrl,
  targetFieldOptions,
  technicalFieldDiagnostic,
  toMappingRequest,
} from './fieldTemplate';
import type {
  DraftFieldMapping,
  FieldMappingRow,
  SupplierRow,
  XmlPreview,
  XmlSourceSummary,
  XmlStructureAnalysis,
  XmlTemplateStep,
} from './wizardTypes';

export type MessageTone = 'success' | 'danger';

export interface XmlWizardDeps {
  xmlSources: readonly XmlSourceSummary[];
  suppliers: readonly SupplierRow[];
  /** Reloads the supplier and XML source lists. */
  refreshXmlSources: () => Promise<void>;
  localBrands: readonly LocalBrand[];
  localCategories: readonly LocalCategory[];
  /** The view's one message line. */
  setFormMessage: (text: string | null, tone?: MessageTone) => void;
  /** Starts the import of a source whose template is complete, without the catalogue pre-check. */
  startImport?: (sourceId: number, fallbackTitle: string) => void;
}

interface CatalogState {
  preparation: XmlCatalogMatchAnalysis | null;
  decisions: CatalogDecisionLists;
  selectedBrands: string[];
}

const NO_CATALOG: CatalogState = { preparation: null, decisions: EMPTY_DECISIONS, selectedBrands: [] };

export const STEP_ORDER: readonly XmlTemplateStep[] = ['fields', 'categories', 'brands', 'options'];

export function useXmlWizard(deps: XmlWizardDeps) {
  const depsRef = useRef(deps);
  depsRef.current = deps;
  const message = (text: string | null, tone: MessageTone = 'success') => depsRef.current.setFormMessage(text, tone);

  const [supplierName, setSupplierName] = useState('');
  const [supplierCode, setSupplierCode] = useState('');
  const [sourceUrl, setSourceUrl] = useState('');
  const [productNodePath, setProductNodePath] = useState('');
  const [analysis, setAnalysis] = useState<XmlStructureAnalysis | null>(null);
  const [analysisSourceId, setAnalysisSourceId] = useState<number | null>(null);
  const [draftMappings, setDraftMappings] = useState<DraftFieldMapping[]>([]);
  const [savedMappings, setSavedMappings] = useState<FieldMappingRow[]>([]);
  const [isXmlTemplateModalOpen, setIsXmlTemplateModalOpen] = useState(false);
  const [xmlTemplateStep, setXmlTemplateStep] = useState<XmlTemplateStep>('fields');
  const [xmlTemplateProgressMessage, setProgress] = useState<string | null>(null);
  const [xmlSimulation, setXmlSimulation] = useState<XmlPreview | null>(null);
  const [xmlSimulationError, setXmlSimulationError] = useState<string | null>(null);
  const [catalog, setCatalog] = useState<CatalogState>(NO_CATALOG);
  const [isPreparingXmlCatalog, setIsPreparingXmlCatalog] = useState(false);
  const [xmlCatalogPreparationError, setPreparationError] = useState<string | null>(null);
  const [bulkXmlBrandTargetId, setBulkXmlBrandTargetId] = useState('');

  const analyzing = useSingleFlight();
  const saving = useSingleFlight();
  const simulating = useSingleFlight();

  const resetCatalog = () => {
    setCatalog(NO_CATALOG);
    setPreparationError(null);
  };

  const sourceById = (id: number) => depsRef.current.xmlSources.find((source) => source.id === id) ?? null;

  // The first products of the feed as the rows would import them.
  const runTemplateSimulation = async (url: string, nodePath: string, rows: readonly DraftFieldMapping[]) => {
    const inUse = rows.filter(isRowInUse);
    if (inUse.length === 0) {
      setXmlSimulation(null);
      setXmlSimulationError('Simülasyon için en az bir eşleştirme gerekli.');
      return;
    }
    await simulating.run(async () => {
      setXmlSimulationError(null);
      try {
        const request = { source_url: url, product_node_path: nodePath, mappings: inUse.map(toMappingRequest), limit: 5 };
        setXmlSimulation(await invoke<XmlPreview>('simulate_xml_template', { request }));
      } catch (error) {
        setXmlSimulation(null);
        setXmlSimulationError(errorText(error));
      }
    });
  };

  const prepareXmlCatalog = async (sourceId: number): Promise<boolean> => {
    setIsPreparingXmlCatalog(true);
    setPreparationError(null);
    try {
      const preparation = await invoke<XmlCatalogMatchAnalysis>('analyze_xml_catalog_matches', {
        request: { xml_source_id: sourceId },
      });
      setCatalog({
        preparation,
        decisions: storedDecisions(preparation),
        selectedBrands: preparation.brands.map((item) => item.source_value),
      });
      setBulkXmlBrandTargetId('');
      return true;
    } catch (error) {
      const text = describeXmlError(errorText(error));
      setCatalog(NO_CATALOG);
      setPreparationError(text);
      message(`Kategori, marka ve seçenek hazırlığı açılamadı: ${text}`, 'danger');
      return false;
    } finally {
      setIsPreparingXmlCatalog(false);
    }
  };

  const clearSession = () => {
    setAnalysis(null);
    setXmlSimulation(null);
    setXmlSimulationError(null);
    resetCatalog();
  };

  const analyzeSavedSource = async (source: XmlSourceSummary) => {
    setAnalysisSourceId(source.id);
    clearSession();
    setXmlTemplateStep('fields');
    if (source.source_url) setSourceUrl(source.source_url);
    try {
      const result = await invoke<XmlStructureAnalysis>('analyze_xml_source', { sourceId: source.id });
      setAnalysis(result);
      let rows = proposeFieldMappings(result.field_candidates);
      setDraftMappings(rows);
      const nodePath = result.suggested_product_node_path;
      if (nodePath) {
        await invoke('update_xml_source_product_node_path', {
          request: { xml_source_id: source.id, product_node_path: nodePath },
        });
        void depsRef.current.refreshXmlSources();
        setProductNodePath(nodePath);
        message(`Ürün node otomatik tespit edildi: ${nodePath}`);
      } else {
        message('XML içinde ürün node tespit edilemedi.', 'danger');
      }
      const saved = await invoke<FieldMappingRow[]>('list_field_mappings', { xmlSourceId: source.id });
      setSavedMappings(saved);
      if (saved.length > 0) {
        rows = restoreFieldMappings(saved, result.field_candidates);
        setDraftMappings(rows);
        void prepareXmlCatalog(source.id);
      }
      if (nodePath && source.source_url) {
        setIsXmlTemplateModalOpen(true);
        await runTemplateSimulation(source.source_url, nodePath, rows);
      }
    } catch (error) {
      message(errorText(error), 'danger');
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
        message('Tedarikçi adı zorunludur.', 'danger');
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
        message(`Bu XML kaynağı zaten "${existing.name}" olarak ekli. Yeni oturum açmadan mevcut kaynak açılıyor.`);
        await analyzeSavedSource(existing);
        return;
      }
      try {
        const result = await invoke<XmlStructureAnalysis>('analyze_xml_url', { request: { source_url: sourceUrl } });
        setAnalysis(result);
        const rows = proposeFieldMappings(result.field_candidates);
        setDraftMappings(rows);
        const nodePath = result.suggested_product_node_path;
        setProductNodePath(nodePath ?? '');
        if (!nodePath) throw 'XML içinde ürün node tespit edilemedi.';
        setXmlTemplateStep('fields');
        setIsXmlTemplateModalOpen(true);
        message('XML tarandı. Ürün şablonunu kontrol edip kaydedin.');
        await runTemplateSimulation(sourceUrl, nodePath, rows);
      } catch (error) {
        message(errorText(error), 'danger');
      }
    });

  const handleReviewXmlCatalog = (sourceId: number) =>
    analyzing.run(async () => {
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
        const result = await invoke<XmlStructureAnalysis>('analyze_xml_source', { sourceId: source.id });
        const saved = await invoke<FieldMappingRow[]>('list_field_mappings', { xmlSourceId: source.id });
        const nodePath = result.suggested_product_node_path;
        setAnalysis(result);
        if (saved.length === 0) {
          message('Önce alan şablonunu onaylayın; ardından kategori eşleştirmesine geçebilirsiniz.');
          const rows = proposeFieldMappings(result.field_candidates);
          setDraftMappings(rows);
          setXmlTemplateStep('fields');
          if (nodePath) {
            setIsXmlTemplateModalOpen(true);
            await runTemplateSimulation(url, nodePath, rows);
          }
          return;
        }
        setSavedMappings(saved);
        const rows = restoreFieldMappings(saved, result.field_candidates);
        setDraftMappings(rows);
        if (nodePath) {
          await invoke('update_xml_source_product_node_path', {
            request: { xml_source_id: source.id, product_node_path: nodePath },
          });
          setProductNodePath(nodePath);
        }
        await prepareXmlCatalog(source.id);
        setXmlTemplateStep('categories');
        setIsXmlTemplateModalOpen(true);
        if (nodePath) void runTemplateSimulation(url, nodePath, rows);
        message('Katalog eşleştirme adımı açıldı. Onay bekleyen kategorileri kontrol edin.');
      } catch (error) {
        message(describeXmlError(errorText(error)), 'danger');
      }
    });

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
        const result = await invoke<XmlStructureAnalysis>('analyze_xml_source', { sourceId: source.id });
        const saved = await invoke<FieldMappingRow[]>('list_field_mappings', { xmlSourceId: source.id });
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
    setPreparationError(null);
    setCatalog({
      preparation,
      decisions: {
        ...EMPTY_DECISIONS,
        rejectedOptions: preparation.options.filter((item) => item.rejected).map((item) => item.source_name),
      },
      selectedBrands: preparation.brands.map((item) => item.source_value),
    });
    setBulkXmlBrandTargetId('');
    setXmlTemplateStep(step);
    setIsXmlTemplateModalOpen(true);
  };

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

  // Editing the template drops what was built on it.
  const afterRowEdit = () => {
    setXmlSimulationError(null);
    resetCatalog();
  };

  const handleMappingChange = (index: number, field: keyof DraftFieldMapping, value: string | boolean) => {
    const candidates = analysis?.field_candidates ?? [];
    setDraftMappings((rows) =>
      rows.map((row, i) => {
        if (i !== index) return row;
        let next: DraftFieldMapping = { ...row, [field]: value, confirmed: false };
        if (field === 'target_field') {
          next.is_required = targetFieldOptions.find((entry) => entry.value === value)?.required ?? false;
        }
        if (field === 'source_field_path' || field === 'target_field') next = rescoreRow(next, candidates);
        return next;
      }),
    );
    afterRowEdit();
  };

  const handleAddMapping = () => {
    setDraftMappings((rows) => [...rows, newMappingRow(rows, analysis?.field_candidates ?? [])]);
    afterRowEdit();
  };

  const handleRemoveMapping = (index: number) => {
    setDraftMappings((rows) => rows.filter((_, i) => i !== index));
    afterRowEdit();
  };

  const handleMappingApprove = (index: number) =>
    setDraftMappings((rows) =>
      rows.map((row, i) => (i === index && !technicalFieldDiagnostic(row) ? { ...row, confirmed: true } : row)),
    );

  const handleApproveAllMappings = () =>
    setDraftMappings((rows) =>
      rows.map((row) => (isRowInUse(row) && !technicalFieldDiagnostic(row) ? { ...row, confirmed: true } : row)),
    );

  const handleSimulateXmlTemplate = () => {
    const nodePath = analysis?.suggested_product_node_path;
    if (!nodePath) {
      setXmlSimulationError('Ürün node tespit edilmeden simülasyon yapılamaz.');
      return;
    }
    void runTemplateSimulation(sourceUrl, nodePath, draftMappings);
  };

  const enterCategories = async (sourceId: number) => {
    setProgress('XML kategori, marka ve seçenekleri analiz ediliyor...');
    resetCatalog();
    setXmlTemplateStep('categories');
    message('Alan şablonu kaydedildi. Kategori eşleştirme adımı hazırlanıyor.');
    if (await prepareXmlCatalog(sourceId)) {
      message('Alan şablonu kaydedildi. Kategori eşleştirme adımını kontrol edin.');
    }
  };

  const saveFieldTemplate = async () => {
    if (!analysis?.suggested_product_node_path) {
      message('Ürün node tespit edilmeden şablon kaydedilemez.', 'danger');
      return;
    }
    if ((xmlSimulation?.products.length ?? 0) === 0 && analysis.sample_fields.length === 0) {
      message('Önce XML analizinden en az bir ürün örneği görün.', 'danger');
      return;
    }
    const refusal = checkDraftMappings(draftMappings);
    if (refusal) {
      message(refusal, 'danger');
      return;
    }
    message(null);
    const mappings = draftMappings.filter((row) => isRowInUse(row) && row.confirmed).map(toMappingRequest);
    let sourceId = analysisSourceId;
    if (sourceId === null) {
      setProgress('Tedarikçi kaydı hazırlanıyor...');
      const { suppliers } = depsRef.current;
      let supplier = findExistingSupplier(suppliers, supplierName, supplierCode);
      if (!supplier) {
        const code = supplierCode.trim();
        supplier = await invoke<SupplierRow>('create_supplier', {
          request: { name: supplierName, code: code === '' ? null : code, website: null },
        });
      }
      setProgress('XML kaynağı oluşturuluyor...');
      const created = await invoke<{ id: number }>('create_xml_source', {
        request: {
          supplier_id: supplier.id,
          name: sourceNameFromUrl(sourceUrl),
          source_type: 'url',
          source_url: sourceUrl,
          file_path: null,
          product_node_path: analysis.suggested_product_node_path,
          variant_mode: analysis.suggested_variant_mode,
          group_code_field: null,
        },
      });
      sourceId = created.id;
    }
    setProgress('Alan eşleştirmeleri veritabanına yazılıyor...');
    const stored = await invoke<FieldMappingRow[]>('save_field_mappings', {
      request: { xml_source_id: sourceId, mappings },
    });
    setSavedMappings(stored);
    setAnalysisSourceId(sourceId);
    void depsRef.current.refreshXmlSources();
    await enterCategories(sourceId);
  };

  const saveCatalogDecisions = async (sourceId: number, current: CatalogState) => {
    setProgress('Kategori, marka ve seçenek eşleştirmeleri kaydediliyor...');
    const request = buildCatalogSaveRequest(sourceId, current.preparation!, current.decisions);
    const result = await invoke<XmlCatalogMatchAnalysis>('save_xml_catalog_mappings', { request });
    setCatalog((state) => ({ ...state, preparation: result }));
    const applied = describeCatalogApplySummary(result.apply_summary);
    const summary = result.analysis_error
      ? `${applied} Eşleştirmeler kaydedildi, ancak analiz yenilenemedi: ${result.analysis_error}`
      : applied;
    setIsXmlTemplateModalOpen(false);
    void depsRef.current.refreshXmlSources();
    const { startImport } = depsRef.current;
    if (startImport) {
      message(`${summary} Ürün aktarımı başlatılıyor.`);
      startImport(sourceId, 'Şablonu tamamlanan XML kaynağı');
    } else {
      message(summary);
    }
  };

  const handleSaveXmlTemplate = () =>
    saving.run(async () => {
      try {
        const current = catalog;
        if (xmlTemplateStep === 'fields') {
          await saveFieldTemplate();
        } else if (!current.preparation || analysisSourceId === null) {
          // The decision steps do not show the rows: the stored template stays as it is,
          // and only the preparation that failed is run again.
          if (analysisSourceId === null) await saveFieldTemplate();
          else await prepareXmlCatalog(analysisSourceId);
        } else if (xmlTemplateStep === 'categories') {
          setXmlTemplateStep('brands');
          message('Kategori eşleştirme onaylandı. Marka eşleştirme adımını kontrol edin.');
        } else if (xmlTemplateStep === 'brands') {
          setXmlTemplateStep('options');
          message('Marka eşleştirme onaylandı. Seçenek eşleştirme adımını kontrol edin.');
        } else {
          await saveCatalogDecisions(analysisSourceId, current);
        }
      } catch (error) {
        message(describeXmlError(errorText(error)), 'danger');
      } finally {
        setProgress(null);
      }
    });

  // Decisions of the three steps.
  const updateCatalog = (
    change: (
      preparation: XmlCatalogMatchAnalysis,
      decisions: CatalogDecisionLists,
    ) => [XmlCatalogMatchAnalysis, CatalogDecisionLists],
  ) =>
    setCatalog((state) => {
      if (!state.preparation) return state;
      const [preparation, decisions] = change(state.preparation, state.decisions);
      return { ...state, preparation, decisions };
    });

  const handleXmlCatalogMatchChange = (kind: CatalogKind, sourceValue: string, targetId: string, label?: string) => {
    const id = targetId === '' ? null : Number(targetId);
    const { localBrands, localCategories } = depsRef.current;
    const known =
      id === null
        ? null
        : kind === 'brands'
          ? (localBrands.find((brand) => brand.id === id)?.name ?? null)
          : (localCategories.find((category) => category.id === id)?.full_path ?? null);
    updateCatalog((p, d) => changeMatch(p, d, kind, sourceValue, id, label ?? known));
  };
  const handleXmlCatalogMatchApprove = (kind: CatalogKind, sourceValue: string) =>
    updateCatalog((p, d) => approveMatch(p, d, kind, sourceValue));
  const handleApproveAllXmlCatalogMatches = (kind: CatalogKind) => updateCatalog((p, d) => approveMatch(p, d, kind, null));
  const handleXmlOptionMatchApprove = (name: string) => updateCatalog((p, d) => approveOption(p, d, name));
  const handleApproveAllXmlOptions = () => updateCatalog((p, d) => approveOption(p, d, null));
  const handleXmlOptionMatchReject = (name: string) => updateCatalog((p, d) => rejectOption(p, d, name));
  const toggleXmlBrandSelection = (sourceValue: string) =>
    setCatalog((state) => ({
      ...state,
      selectedBrands: state.selectedBrands.includes(sourceValue)
        ? state.selectedBrands.filter((value) => value !== sourceValue)
        : [...state.selectedBrands, sourceValue],
    }));
  const applyBulkXmlBrandMatch = (scope: 'selected' | 'all') => {
    const brand = depsRef.current.localBrands.find((entry) => String(entry.id) === bulkXmlBrandTargetId);
    if (!brand) return;
    setCatalog((state) => {
      if (!state.preparation) return state;
      const [preparation, decisions] = bindBrands(
        state.preparation,
        state.decisions,
        brand,
        scope === 'all' ? null : state.selectedBrands,
      );
      return { ...state, preparation, decisions };
    });
  };

  const previewProducts = useMemo(
    () => mergePreviewProducts(analysis, draftMappings, xmlSimulation),
    [analysis, draftMappings, xmlSimulation],
  );

  const closeTemplateModal = useCallback(() => setIsXmlTemplateModalOpen(false), []);

  return {
    supplierName,
    setSupplierName,
    supplierCode,
    setSupplierCode,
    sourceUrl,
    setSourceUrl,
    productNodePath,
    analysis,
    analysisSourceId,
    isAnalyzing: analyzing.running,
    draftMappings,
    savedMappings,
    isXmlTemplateModalOpen,
    setIsXmlTemplateModalOpen,
    closeTemplateModal,
    xmlTemplateStep,
    isSavingXmlTemplate: saving.running,
    xmlTemplateProgressMessage,
    xmlSimulation,
    isSimulatingXmlTemplate: simulating.running,
    xmlSimulationError,
    previewProducts,
    xmlCatalogPreparation: catalog.preparation,
    isPreparingXmlCatalog,
    xmlCatalogPreparationError,
    confirmedXmlCategorySources: catalog.decisions.categories,
    confirmedXmlBrandSources: catalog.decisions.brands,
    confirmedXmlOptionSources: catalog.decisions.options,
    rejectedXmlOptionSources: catalog.decisions.rejectedOptions,
    selectedXmlBrandSources: catalog.selectedBrands,
    bulkXmlBrandTargetId,
    setBulkXmlBrandTargetId,
    isCurrentStepComplete: isStepComplete(xmlTemplateStep, catalog.preparation, catalog.decisions),
    localBrands: deps.localBrands,
    localCategories: deps.localCategories,
    openCatalogPreparation,
    forgetSource,
    handleCreateXmlSource,
    handleAnalyzeXmlSource,
    handleReviewXmlCatalog,
    handleSimulateXmlTemplate,
    handleMappingChange,
    handleAddMapping,
    handleMappingApprove,
    handleApproveAllMappings,
    handleRemoveMapping,
    handleSaveXmlTemplate,
    handleXmlCatalogMatchChange,
    handleXmlCatalogMatchApprove,
    handleApproveAllXmlCatalogMatches,
    handleXmlOptionMatchApprove,
    handleXmlOptionMatchReject,
    handleApproveAllXmlOptions,
    toggleXmlBrandSelection,
    applyBulkXmlBrandMatch,
  };
}

export type XmlWizardState = ReturnType<typeof useXmlWizard>;
