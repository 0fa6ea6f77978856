// The failed source's story, told first and once: what failed, what it means for the
// products, the way to mend it (the feed's address, edited here), then the one import
// button that tries again.

import { useState } from 'react';
import { ActionAnswer, type Answer } from '../../../components/ActionAnswer';
import { call } from '../../../api/commands';
import type { XmlSourceSummary } from '../../../api/xmlSources';
import { errorText } from '../../../bridge';
import { formatCount } from '../../../format';
import type { HealthAction } from './healthReport';
import './failedSource.css';

interface Props {
  source: XmlSourceSummary;
  text: string;
  act: (action: HealthAction) => void;
  /** The sources are read again after the address was saved. */
  onSourceSaved: () => void;
}

/** What the failure means for the source's products. */
export function failureMeaning(productCount: number): string {
  return productCount === 0
    ? 'Bu kaynaktan henüz hiç ürün aktarılmadı; kaynak okunabildiğinde ilk aktarım yapılır.'
    : `Ürün havuzundaki ${formatCount(productCount)} ürün son başarılı aktarımdaki haliyle duruyor; bu kaynaktan yeni veri alınamadı.`;
}

export function FailedSourceStory({ source, text, act, onSourceSaved }: Props) {
  const [address, setAddress] = useState(source.source_url ?? '');
  const [saving, setSaving] = useState(false);
  const [answer, setAnswer] = useState<Answer | null>(null);
  const save = async () => {
    if (saving) return;
    setSaving(true);
    setAnswer(null);
    try {
      const row = await call('update_xml_source_url', { request: { xml_source_id: source.id, source_url: address } });
      setAddress(row.source_url ?? address);
      setAnswer({ text: 'XML adresi kaydedildi. Şimdi tekrar içe aktarabilirsiniz.', tone: 'success' });
      onSourceSaved();
    } catch (error) {
      setAnswer({ text: errorText(error), tone: 'danger' });
    } finally {
      setSaving(false);
    }
  };
  return (
    <section className="xml-health-failure" aria-label="Son aktarım başarısız" data-testid="health-import-failure">
      <div className="inline-message danger" role="alert">
        <strong>Son aktarım başarısız</strong>
        <p className="text-wrap">{text}</p>
      </div>
      <p className="text-wrap" data-testid="health-failure-meaning">
        {failureMeaning(source.product_count)}
      </p>
      {source.source_type === 'url' ? (
        <form
          className="xml-health-address"
          onSubmit={(event) => {
            event.preventDefault();
            void save();
          }}
        >
          <label>
            XML adresi
            <input type="url" value={address} onChange={(event) => setAddress(event.target.value)} disabled={saving} />
          </label>
          <button type="submit" className="primary-action" disabled={saving}>
            {saving ? 'Kaydediliyor' : 'Adresi Kaydet'}
          </button>
          <ActionAnswer answer={answer} testId="health-address-answer" />
        </form>
      ) : (
        <p className="text-wrap">Dosya yolunu ve dosyanın okunabildiğini kontrol edin.</p>
      )}
      <button type="button" className="ghost-action" onClick={() => act({ kind: 'import' })}>
        Tekrar içe aktar
      </button>
    </section>
  );
}
