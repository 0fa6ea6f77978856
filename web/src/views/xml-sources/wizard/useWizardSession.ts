// The session of the source wizard: the supplier and feed fields, the analysis of the
// feed and the source it belongs to, the dialog with its step and progress line.

import { useRef, useState } from 'react';
import type { XmlStructureAnalysis } from '../../../api/xmlTemplates';
import type { useCatalogDecisions, MessageTone } from './useCatalogDecisions';
import type { useFieldTemplate } from './useFieldTemplate';
import type { useVatBasis } from './useVatBasis';
import type { XmlWizardDeps } from './wizardTypes';
import type { MessagePlace } from '../messagePlace';
import type { XmlTemplateStep } from './wizardSteps';

export function useWizardSession(deps: XmlWizardDeps) {
  const depsRef = useRef(deps);
  depsRef.current = deps;
  const [supplierName, setSupplierName] = useState('');
  const [supplierCode, setSupplierCode] = useState('');
  const [sourceUrl, setSourceUrl] = useState('');
  const [productNodePath, setProductNodePath] = useState('');
  const [analysis, setAnalysis] = useState<XmlStructureAnalysis | null>(null);
  const [analysisSourceId, setAnalysisSourceId] = useState<number | null>(null);
  const [isXmlTemplateModalOpen, setIsXmlTemplateModalOpen] = useState(false);
  const [xmlTemplateStep, setXmlTemplateStep] = useState<XmlTemplateStep>('fields');
  const [xmlTemplateProgressMessage, setProgress] = useState<string | null>(null);
  /** Writes the view's message line; `scan` puts it beside the scan button, a source on its card. */
  const message = (text: string | null, tone: MessageTone = 'success', place?: MessagePlace) =>
    depsRef.current.setFormMessage(text, tone, place);

  return {
    depsRef,
    message,
    supplierName,
    setSupplierName,
    supplierCode,
    setSupplierCode,
    sourceUrl,
    setSourceUrl,
    productNodePath,
    setProductNodePath,
    analysis,
    setAnalysis,
    analysisSourceId,
    setAnalysisSourceId,
    isXmlTemplateModalOpen,
    setIsXmlTemplateModalOpen,
    xmlTemplateStep,
    setXmlTemplateStep,
    xmlTemplateProgressMessage,
    setProgress,
  };
}

/** The pieces of the wizard that its flows share. */
export interface WizardParts {
  session: ReturnType<typeof useWizardSession>;
  template: ReturnType<typeof useFieldTemplate>;
  decisions: ReturnType<typeof useCatalogDecisions>;
  vat: ReturnType<typeof useVatBasis>;
  /** Drops the analysis, the simulation and the decisions of the last source. */
  clearSession: () => void;
}
