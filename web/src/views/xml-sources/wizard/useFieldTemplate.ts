// The field template of the source wizard: the rows being edited, the mappings stored
// for the source, and the simulation of the first products as the rows would import them.

import { useMemo, useRef, useState } from 'react';
import { call } from '../../../api/commands';
import type { FieldMappingRow, XmlPreview, XmlStructureAnalysis } from '../../../api/xmlTemplates';
import { errorText } from '../../../bridge';
import { useSingleFlight } from '../../../components/useSingleFlight';
import { markRivals, rescoreRow } from './fieldProposal';
import { targetFieldOptions, type DraftFieldMapping } from './fieldTargets';
import {
  isRowInUse,
  newMappingRow,
  salePriceRival,
  technicalFieldDiagnostic,
  toMappingRequest,
} from './fieldTemplate';
import { mergePreviewProducts } from './previewMerge';

export interface FieldTemplateDeps {
  analysis: XmlStructureAnalysis | null;
  /** Editing the rows drops what was built on them (the catalogue decisions). */
  onRowsEdited: () => void;
}

export function useFieldTemplate(deps: FieldTemplateDeps) {
  const depsRef = useRef(deps);
  depsRef.current = deps;
  const { analysis } = deps;

  const [draftMappings, setDraftMappings] = useState<DraftFieldMapping[]>([]);
  const [savedMappings, setSavedMappings] = useState<FieldMappingRow[]>([]);
  const [xmlSimulation, setXmlSimulation] = useState<XmlPreview | null>(null);
  const [xmlSimulationError, setXmlSimulationError] = useState<string | null>(null);
  const simulating = useSingleFlight();

  // The first products of the feed as the rows would import them, on the VAT basis given.
  const runTemplateSimulation = async (
    url: string,
    nodePath: string,
    rows: readonly DraftFieldMapping[],
    pricesExcludeVat: boolean | null,
  ) => {
    const inUse = rows.filter(isRowInUse);
    if (inUse.length === 0) {
      setXmlSimulation(null);
      setXmlSimulationError('Simülasyon için en az bir eşleştirme gerekli.');
      return;
    }
    await simulating.run(async () => {
      setXmlSimulationError(null);
      try {
        const request = {
          source_url: url,
          product_node_path: nodePath,
          mappings: inUse.map(toMappingRequest),
          limit: 5,
          rival_price_path: salePriceRival(rows),
          // The basis the import will use, so that the preview shows what it stores.
          prices_exclude_vat: pricesExcludeVat === true,
        };
        setXmlSimulation(await call('simulate_xml_template', { request }));
      } catch (error) {
        setXmlSimulation(null);
        setXmlSimulationError(errorText(error));
      }
    });
  };

  /** Forgets the simulation of an earlier session. */
  const clearSimulation = () => {
    setXmlSimulation(null);
    setXmlSimulationError(null);
  };

  // Editing the template drops what was built on it.
  const afterRowEdit = () => {
    setXmlSimulationError(null);
    depsRef.current.onRowsEdited();
  };

  const handleMappingChange = (index: number, field: keyof DraftFieldMapping, value: string | boolean) => {
    const candidates = analysis?.field_candidates ?? [];
    setDraftMappings((rows) =>
      markRivals(
        rows.map((row, i) => {
          if (i !== index) return row;
          let next: DraftFieldMapping = { ...row, [field]: value, confirmed: false };
          if (field === 'target_field') {
            next.is_required = targetFieldOptions.find((entry) => entry.value === value)?.required ?? false;
          }
          if (field === 'source_field_path' || field === 'target_field') next = rescoreRow(next, candidates);
          return next;
        }),
        candidates,
      ),
    );
    afterRowEdit();
  };

  const handleAddMapping = () => {
    const candidates = analysis?.field_candidates ?? [];
    setDraftMappings((rows) => markRivals([...rows, newMappingRow(rows, candidates)], candidates));
    afterRowEdit();
  };

  const handleRemoveMapping = (index: number) => {
    setDraftMappings((rows) => markRivals(rows.filter((_, i) => i !== index), analysis?.field_candidates ?? []));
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

  const previewProducts = useMemo(
    () => mergePreviewProducts(analysis, draftMappings, xmlSimulation),
    [analysis, draftMappings, xmlSimulation],
  );

  return {
    draftMappings,
    setDraftMappings,
    savedMappings,
    setSavedMappings,
    xmlSimulation,
    xmlSimulationError,
    setXmlSimulationError,
    isSimulatingXmlTemplate: simulating.running,
    previewProducts,
    runTemplateSimulation,
    clearSimulation,
    handleMappingChange,
    handleAddMapping,
    handleRemoveMapping,
    handleMappingApprove,
    handleApproveAllMappings,
  };
}
