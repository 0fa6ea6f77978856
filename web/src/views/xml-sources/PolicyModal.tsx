// The missing-product and price/stock policy form of one source. The number fields carry
// their ranges as form constraints, so the browser refuses a filled-in value outside them
// before anything is sent; the native side checks the same ranges.

import { useId } from 'react';
import { Dialog } from '../../components/Dialog';
import { draftFromSource, type MissingPolicyDraft } from './policyDraft';
import type { XmlSourcesState } from './useXmlSources';

export function PolicyModal({ xml }: { xml: XmlSourcesState }) {
  const formId = useId();
  const source = xml.policyXmlSource!;
  const draft = xml.missingPolicyDraft;
  const saving = xml.isSavingMissingPolicy;
  const set = <K extends keyof MissingPolicyDraft>(key: K, value: MissingPolicyDraft[K]) =>
    xml.setMissingPolicyDraft((current) => ({ ...current, [key]: value }));
  // Changed settings are asked about before a cancel throws them away.
  const dirty = JSON.stringify(draft) !== JSON.stringify(draftFromSource(source));
  return (
    <Dialog
      title="Eksik Ürün Politikası"
      label="Eksik ürün politikası"
      subtitle={source.name}
      onCancel={xml.cancelEditXmlMissingPolicy}
      dirty={dirty}
      busy={saving}
      error={xml.formMessage?.tone === 'danger' ? xml.formMessage.text : null}
      className="policy-modal"
      footer={
        <>
          <button
            type="button"
            className="ghost-action tall"
            disabled={saving}
            onClick={xml.cancelEditXmlMissingPolicy}
            data-dialog-cancel
          >
            Vazgeç
          </button>
          <button type="submit" form={formId} className="primary-action" disabled={saving}>
            {saving ? 'Kaydediliyor' : 'Politikayı Kaydet'}
          </button>
        </>
      }
    >
      <form id={formId} className="policy-form" onSubmit={(event) => void xml.handleSaveXmlMissingPolicy(event)}>
        <MissingProductFields draft={draft} set={set} />
        <PriceStockPolicyField draft={draft} set={set} />
        <AutoCheckFields draft={draft} set={set} />
      </form>
    </Dialog>
  );
}

type SetField = <K extends keyof MissingPolicyDraft>(key: K, value: MissingPolicyDraft[K]) => void;

interface FieldsProps {
  draft: MissingPolicyDraft;
  set: SetField;
}

/** What happens to products no longer in the feed: the policy, its wait and drop guard, and its actions. */
function MissingProductFields({ draft, set }: FieldsProps) {
  const reportOnly = draft.missing_product_policy === 'report_only';
  return (
    <>
      <div className="policy-note">
        <strong>XML'de artık görünmeyen ürünler için güvenli davranış</strong>
        <p>
          İlk kaybolmada sadece işaretlenir. Bekleme süresi dolunca seçtiğiniz aksiyonlar uygulanır. XML boş gelirse
          veya ürün sayısı ani düşerse otomatik işlem durdurulur.
        </p>
      </div>
      <label>
        Politika
        <select
          value={draft.missing_product_policy}
          data-autofocus
          onChange={(event) => set('missing_product_policy', event.target.value)}
        >
          <option value="passive_stock_zero_after_grace">Bekleme sonrası stok sıfırla / pasife al</option>
          <option value="report_only">Sadece raporla, ürüne dokunma</option>
        </select>
      </label>
      <div className="two-column-form">
        <label>
          Bekleme süresi
          <input
            type="number"
            min={0}
            max={30}
            step={1}
            value={draft.missing_grace_days}
            onChange={(event) => set('missing_grace_days', event.target.value)}
          />
          <small>Ürün bu kadar gün XML'de görünmezse aksiyon uygulanır.</small>
        </label>
        <label>
          Ani düşüş güvenlik eşiği %
          <input
            type="number"
            min={10}
            max={95}
            step={1}
            value={draft.missing_drop_threshold_percent}
            onChange={(event) => set('missing_drop_threshold_percent', event.target.value)}
          />
          <small>XML ürün sayısı bu orandan fazla düşerse otomatik işlem yapılmaz.</small>
        </label>
      </div>
      <label className="inline-check">
        <input
          type="checkbox"
          checked={draft.missing_send_stock_zero}
          disabled={reportOnly}
          onChange={(event) => set('missing_send_stock_zero', event.target.checked)}
        />
        Eksik varyantların stoğunu 0 yap
      </label>
      <label className="inline-check">
        <input
          type="checkbox"
          checked={draft.missing_auto_passive}
          disabled={reportOnly}
          onChange={(event) => set('missing_auto_passive', event.target.checked)}
        />
        Eksik ürünleri pasife al
      </label>
    </>
  );
}

/** What a changed price or stock sends to the marketplaces. */
function PriceStockPolicyField({ draft, set }: FieldsProps) {
  return (
    <>
      <div className="policy-note">
        <strong>XML fiyat/stok değişimlerinde pazaryeri davranışı</strong>
        <p>
          Import sırasında değişen varyantlar tespit edilir. Daha önce pazaryerine gönderilmiş ürünler için seçtiğiniz
          politika doğrultusunda fiyat/stok job kuyruğu oluşturulur.
        </p>
      </div>
      <label>
        Fiyat/Stok politikası
        <select
          value={draft.price_stock_update_policy}
          onChange={(event) => set('price_stock_update_policy', event.target.value)}
        >
          <option value="auto_price_stock">Fiyat ve stok değişimini otomatik gönder</option>
          <option value="stock_only">Sadece stok değişimini gönder, fiyatı beklet</option>
          <option value="report_only">Sadece raporla, pazaryeri kuyruğu oluşturma</option>
        </select>
        <small>
          Sadece stok seçilirse fiyat değişimi lokalde kaydedilir; pazaryeri stok job'unda önceki fiyat korunur.
        </small>
      </label>
    </>
  );
}

/** The automatic price/stock check and the stock of rows that only say they are in stock. */
function AutoCheckFields({ draft, set }: FieldsProps) {
  return (
    <>
      <div className="policy-note">
        <strong>Otomatik fiyat/stok kontrolü</strong>
        <p>
          Otomatik çalıştırıcı açıkken sistem zamanı gelen XML kaynaklarını kuyruğa alır ve fiyat/stok farklarını seçilen
          politikaya göre işler.
        </p>
      </div>
      <label className="inline-check">
        <input
          type="checkbox"
          checked={draft.price_stock_check_enabled}
          onChange={(event) => set('price_stock_check_enabled', event.target.checked)}
        />
        Bu XML için otomatik fiyat/stok kontrolü yap
      </label>
      <label>
        Kontrol aralığı
        <input
          type="number"
          min={15}
          max={10080}
          step={1}
          value={draft.price_stock_check_interval_minutes}
          onChange={(event) => set('price_stock_check_interval_minutes', event.target.value)}
        />
        <small>15 dakika ile 7 gün arasında değer girilebilir. Örn. 240 = 4 saatte bir.</small>
      </label>
      <label>
        Stok yerine &quot;Var&quot; / &quot;Stokta&quot; yazan ürünlerin stoğu
        <input
          type="number"
          min={0}
          max={1000000}
          step={1}
          value={draft.in_stock_quantity}
          onChange={(event) => set('in_stock_quantity', event.target.value)}
        />
        <small>
          XML adet yerine yalnızca stokta olduğunu söylüyorsa bu adet kaydedilir. Boş bırakılırsa stok bilinmiyor
          sayılır ve pazaryerine stok gönderilmez.
        </small>
      </label>
    </>
  );
}
