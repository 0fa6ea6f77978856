// The catalogue decision steps of the source wizard: the match analysis of a source, the
// approved and rejected values of the three steps, the brand selection of the bulk
// binding, and the one save of every decision.

import { useRef, useState, type Dispatch, type SetStateAction } from 'react';
import type { LocalBrandRow, LocalCategoryRow } from '../../../api/catalog';
import { call } from '../../../api/commands';
import type { XmlCatalogMatchAnalysis } from '../../../api/xmlCatalogMatches';
import { errorText } from '../../../bridge';
import type { MessagePlace } from '../messagePlace';
import { describeXmlError } from '../xmlErrors';
import {
  approveAllMatches,
  approveAllOptions,
  approveMatch,
  approveOption,
  bindBrands,
  buildCatalogSaveRequest,
  changeMatch,
  describeApproveAll,
  describeCatalogApplySummary,
  EMPTY_DECISIONS,
  type ApproveAllOutcome,
  isStepComplete,
  rejectOption,
  storedDecisions,
  type CatalogDecisionLists,
  type CatalogKind,
} from './catalogDecisions';
import type { XmlTemplateStep } from './wizardSteps';

export type MessageTone = 'success' | 'danger';

export interface CatalogDecisionDeps {
  localBrands: readonly Pick<LocalBrandRow, 'id' | 'name'>[];
  localCategories: readonly Pick<LocalCategoryRow, 'id' | 'full_path'>[];
  /** The view's one message line. */
  setFormMessage: (text: string | null, tone?: MessageTone, place?: MessagePlace) => void;
}

export interface CatalogState {
  preparation: XmlCatalogMatchAnalysis | null;
  decisions: CatalogDecisionLists;
  selectedBrands: string[];
}

const NO_CATALOG: CatalogState = { preparation: null, decisions: EMPTY_DECISIONS, selectedBrands: [] };

export function useCatalogDecisions(deps: CatalogDecisionDeps) {
  const depsRef = useRef(deps);
  depsRef.current = deps;
  const message = (text: string | null, tone: MessageTone = 'success') => depsRef.current.setFormMessage(text, tone);

  const [catalog, setCatalog] = useState<CatalogState>(NO_CATALOG);
  const catalogRef = useRef(catalog);
  catalogRef.current = catalog;
  const [isPreparingXmlCatalog, setIsPreparingXmlCatalog] = useState(false);
  const [xmlCatalogPreparationError, setPreparationError] = useState<string | null>(null);
  const [bulkXmlBrandTargetId, setBulkXmlBrandTargetId] = useState('');

  const resetCatalog = () => {
    setCatalog(NO_CATALOG);
    setPreparationError(null);
  };

  /** Loads the match analysis of a source with its stored approvals; false when it failed. */
  const prepareXmlCatalog = async (sourceId: number): Promise<boolean> => {
    setIsPreparingXmlCatalog(true);
    setPreparationError(null);
    try {
      const preparation = await call('analyze_xml_catalog_matches', { request: { xml_source_id: sourceId } });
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

  /** Takes an import pre-check's analysis: every stored approval is asked again,
   *  rejected options stay rejected. */
  const takePreparation = (preparation: XmlCatalogMatchAnalysis) => {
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
  };

  /** Stores every decision of `current`; answers the summary line of the save. */
  const saveCatalogDecisions = async (sourceId: number, current: CatalogState): Promise<string> => {
    const request = buildCatalogSaveRequest(sourceId, current.preparation!, current.decisions);
    const result = await call('save_xml_catalog_mappings', { request });
    setCatalog((state) => ({ ...state, preparation: result }));
    const applied = describeCatalogApplySummary(result.apply_summary);
    return result.analysis_error
      ? `${applied} Eşleştirmeler kaydedildi, ancak analiz yenilenemedi: ${result.analysis_error}`
      : applied;
  };

  const edits = useCatalogEdits({ setCatalog, catalogRef, depsRef, message, bulkXmlBrandTargetId });

  return {
    catalog,
    resetCatalog,
    prepareXmlCatalog,
    takePreparation,
    saveCatalogDecisions,
    isStepDone: (step: XmlTemplateStep) => isStepComplete(step, catalog.preparation, catalog.decisions),
    xmlCatalogPreparation: catalog.preparation,
    xmlCatalogDecisions: catalog.decisions,
    isPreparingXmlCatalog,
    xmlCatalogPreparationError,
    confirmedXmlCategorySources: catalog.decisions.categories,
    confirmedXmlBrandSources: catalog.decisions.brands,
    confirmedXmlOptionSources: catalog.decisions.options,
    rejectedXmlOptionSources: catalog.decisions.rejectedOptions,
    selectedXmlBrandSources: catalog.selectedBrands,
    bulkXmlBrandTargetId,
    setBulkXmlBrandTargetId,
    localBrands: deps.localBrands,
    localCategories: deps.localCategories,
    ...edits,
  };
}

interface CatalogEditLink {
  setCatalog: Dispatch<SetStateAction<CatalogState>>;
  catalogRef: { current: CatalogState };
  depsRef: { current: CatalogDecisionDeps };
  message: (text: string | null, tone?: MessageTone) => void;
  bulkXmlBrandTargetId: string;
}

/** The edits of the three steps: a match changed or approved, approve-all, an option
 *  rejected, and the brand selection with its bulk binding. */
function useCatalogEdits({ setCatalog, catalogRef, depsRef, message, bulkXmlBrandTargetId }: CatalogEditLink) {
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
  // Approve-all takes the sure rows and says in the message line how many suggestions it left.
  const approveAll = (
    word: string,
    change: (
      preparation: XmlCatalogMatchAnalysis,
      decisions: CatalogDecisionLists,
    ) => [XmlCatalogMatchAnalysis, CatalogDecisionLists, ApproveAllOutcome],
  ) => {
    const current = catalogRef.current;
    if (!current.preparation) return;
    const [preparation, decisions, outcome] = change(current.preparation, current.decisions);
    setCatalog({ ...current, preparation, decisions });
    message(describeApproveAll(outcome, word));
  };

  const handleXmlCatalogMatchApprove = (kind: CatalogKind, sourceValue: string) =>
    updateCatalog((p, d) => approveMatch(p, d, kind, sourceValue));
  const handleApproveAllXmlCatalogMatches = (kind: CatalogKind) =>
    approveAll(kind === 'categories' ? 'kategori' : 'marka', (p, d) => approveAllMatches(p, d, kind));
  const handleXmlOptionMatchApprove = (name: string) => updateCatalog((p, d) => approveOption(p, d, name));
  const handleApproveAllXmlOptions = () => approveAll('seçenek', approveAllOptions);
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

  return {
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
