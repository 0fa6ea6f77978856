// The missing-product and price/stock policy form of one source.

import { type FormEvent, useState } from 'react';
import { call } from '../../api/commands';
import type { XmlSourceRow } from '../../api/xmlSources';
import { useSingleFlight } from '../../components/useSingleFlight';
import { DEFAULT_MISSING_POLICY_DRAFT, draftFromSource, policyRequest, type MissingPolicyDraft } from './policyDraft';
import type { SourceActionLink } from './sourceActionLink';

export function useSourcePolicy({ setFormMessage, fail, setXmlSources }: SourceActionLink) {
  const [policyXmlSource, setPolicyXmlSource] = useState<XmlSourceRow | null>(null);
  const [missingPolicyDraft, setMissingPolicyDraft] = useState<MissingPolicyDraft>(DEFAULT_MISSING_POLICY_DRAFT);
  const savingPolicy = useSingleFlight();


  const requestEditXmlMissingPolicy = (source: XmlSourceRow) => {
    if (savingPolicy.running) return;
    setFormMessage(null);
    setPolicyXmlSource(source);
    setMissingPolicyDraft(draftFromSource(source));
  };
  const cancelEditXmlMissingPolicy = () => {
    if (savingPolicy.running) return;
    setPolicyXmlSource(null);
  };
  const handleSaveXmlMissingPolicy = (event?: FormEvent) => {
    event?.preventDefault();
    const source = policyXmlSource;
    if (!source) return Promise.resolve();
    return savingPolicy.run(async () => {
      setFormMessage(null);
      try {
        const row = await call('update_xml_source_missing_policy', {
          request: policyRequest(source.id, missingPolicyDraft),
        });
        setXmlSources((rows) => rows.map((item) => (item.id === row.id ? row : item)));
        setPolicyXmlSource(null);
        setFormMessage('Eksik ürün politikası kaydedildi.');
      } catch (error) {
        fail(error);
      }
    });
  };

  return {
    policyXmlSource,
    missingPolicyDraft,
    setMissingPolicyDraft,
    isSavingMissingPolicy: savingPolicy.running,
    requestEditXmlMissingPolicy,
    cancelEditXmlMissingPolicy,
    handleSaveXmlMissingPolicy,
  };
}
