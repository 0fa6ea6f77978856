// The VAT basis of the wizard's source: the proposal read from the feed, the stored basis of
// a saved source, and the seller's choice, which wins over both.

import { useMemo, useState } from 'react';
import type { XmlStructureAnalysis } from '../../../api/xmlTemplates';
import type { DraftFieldMapping } from './fieldTargets';
import { proposeVatBasis, vatBasisInForce } from './vatBasis';

export function useVatBasis(
  analysis: XmlStructureAnalysis | null,
  draftMappings: readonly DraftFieldMapping[],
  stored: boolean | null,
) {
  const [choice, setChoice] = useState<boolean | null>(null);
  const proposal = useMemo(
    () => proposeVatBasis(analysis?.field_candidates ?? [], analysis?.sample_fields ?? [], draftMappings),
    [analysis, draftMappings],
  );
  return {
    proposal,
    /** True when the prices exclude VAT; null while neither the feed nor the seller has said. */
    pricesExcludeVat: vatBasisInForce(choice, stored, proposal),
    chooseVatBasis: setChoice,
    resetVatBasis: () => setChoice(null),
  };
}
