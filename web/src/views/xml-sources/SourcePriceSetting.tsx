// A source's price setting on its card: whether the feed's prices exclude VAT (the import
// then adds each variant's rate). Saved at once, with the source's other settings as they
// stand; the answer stands beside the switch.

import { useState } from 'react';
import { call } from '../../api/commands';
import type { XmlSourceRow } from '../../api/xmlSources';
import { errorText } from '../../bridge';
import { ActionAnswer, type Answer } from '../../components/ActionAnswer';
import { draftFromSource, policyRequest } from './policyDraft';
import './sourcePrice.css';

interface Props {
  source: XmlSourceRow;
  /** Reads the sources again once the setting is saved. */
  onSaved: () => Promise<void> | void;
}

export function SourcePriceSetting({ source, onSaved }: Props) {
  const [saving, setSaving] = useState(false);
  const [answer, setAnswer] = useState<Answer | null>(null);
  // The seller's choice while it is saved; the source's own value once read again.
  const [pending, setPending] = useState<boolean | null>(null);
  const save = async (excludeVat: boolean) => {
    if (saving) return;
    setSaving(true);
    setPending(excludeVat);
    setAnswer(null);
    try {
      await call('update_xml_source_missing_policy', {
        request: policyRequest(source.id, { ...draftFromSource(source), prices_exclude_vat: excludeVat }),
      });
      await onSaved();
      setAnswer({
        text: excludeVat
          ? 'Fiyatlar KDV hariç kabul edilecek; sonraki içe aktarımda KDV eklenir.'
          : 'Fiyatlar KDV dahil kabul edilecek.',
        tone: 'success',
      });
    } catch (error) {
      setAnswer({ text: errorText(error), tone: 'danger' });
    } finally {
      setPending(null);
      setSaving(false);
    }
  };
  return (
    <div className="xml-source-price-setting">
      <label className="inline-check">
        <input
          type="checkbox"
          checked={pending ?? source.prices_exclude_vat === 1}
          disabled={saving}
          onChange={(event) => void save(event.target.checked)}
        />
        Bu XML&apos;deki fiyatlar KDV hariç
      </label>
      <small className="text-wrap">Açıksa içe aktarımda satış fiyatına varyantın KDV oranı eklenir (1041,58 + %20 = 1249,90).</small>
      <ActionAnswer answer={answer} testId="source-price-answer" />
    </div>
  );
}
