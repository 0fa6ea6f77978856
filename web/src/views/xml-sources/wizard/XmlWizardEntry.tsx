// The start of a new XML setup: the analysing band, the guide and the entry form.

import type { FormEvent } from 'react';
import { ActionAnswer, type Answer } from '../../../components/ActionAnswer';
import type { XmlWizardState } from './useXmlWizard';

const GUIDE_STEPS: [string, string][] = [
  ['XML\'i tara', 'URL okunur, ürün yapısı ve alan adayları çıkarılır.'],
  ['Ürün simülasyonunu kontrol et', 'İlk ürünler gerçek ürün kartı gibi gösterilir.'],
  ['Katalog eşleşmelerini onayla', 'Kategori, marka ve seçenekler sırayla netleştirilir.'],
  ['Ürün aktarımını başlat', 'Aktarım ilerleme ekranında takip edilir.'],
];

export function XmlAnalyzingBand({ wizard }: { wizard: XmlWizardState }) {
  if (!wizard.isAnalyzing) return null;
  return (
    <div className="xml-analyzing-band" role="status">
      <strong>XML taranıyor</strong>
      <span className="text-wrap">Ürün yapısı, alan adayları, görseller ve varyant bağlamı analiz ediliyor.</span>
      <div className="progress-track indeterminate" aria-hidden="true">
        <span />
      </div>
    </div>
  );
}

/** The entry form; `answer` is the last scan's answer, shown beside the scan button. */
export function XmlWizardEntry({ wizard, answer }: { wizard: XmlWizardState; answer: Answer | null }) {
  const canSubmit = wizard.supplierName.trim() !== '' && wizard.sourceUrl.trim() !== '' && !wizard.isAnalyzing;
  const submit = (event: FormEvent) => {
    event.preventDefault();
    void wizard.handleCreateXmlSource();
  };
  return (
    <div className="xml-setup-grid">
      <section className="panel xml-guide-panel" aria-label="XML ekleme rehberi">
        <span className="section-kicker">Yeni XML Kurulumu</span>
        <h2 className="text-wrap">XML bağlantısını ver, gerisini adım adım kontrol et.</h2>
        <p className="text-wrap">
          Sistem ürün node'unu, görselleri, varyantları ve temel alanları tahmin eder. Sen sadece örnek ürün
          simülasyonunu kontrol edip kategori, marka ve seçenek eşleşmelerini onaylarsın.
        </p>
        <ol className="xml-guide-steps">
          {GUIDE_STEPS.map(([title, text], index) => (
            <li key={title}>
              <span className="xml-guide-number">{index + 1}</span>
              <div>
                <strong>{title}</strong>
                <p className="text-wrap">{text}</p>
              </div>
            </li>
          ))}
        </ol>
      </section>
      <section className="panel xml-entry-panel" aria-label="XML Bilgileri">
        <div className="panel-header">
          <div className="panel-header-text">
            <h2>XML Bilgileri</h2>
            <p className="text-wrap">Başlamak için sadece tedarikçi adı ve XML URL yeterli.</p>
          </div>
        </div>
        {/* The address is checked by the scan itself, with a Turkish answer beside the button. */}
        <form className="form-panel xml-entry-form" noValidate onSubmit={submit}>
          <label>
            <span>Tedarikçi adı</span>
            <input
              required
              value={wizard.supplierName}
              placeholder="Örn. Anka Tekstil, Mavi Deniz Toptan"
              onChange={(event) => wizard.setSupplierName(event.target.value)}
            />
            <small className="helper-copy">Ürünlerin geldiği kaynak.</small>
          </label>
          <label>
            <span>Tedarikçi kodu</span>
            <input
              value={wizard.supplierCode}
              placeholder="Opsiyonel, örn. ANKA"
              onChange={(event) => wizard.setSupplierCode(event.target.value)}
            />
            <small className="helper-copy">Raporlarda kısa kod olarak görünür.</small>
          </label>
          <label>
            <span>XML URL</span>
            <input
              type="url"
              required
              value={wizard.sourceUrl}
              placeholder="https://tedarikci.example.com/urunler.xml"
              onChange={(event) => wizard.setSourceUrl(event.target.value)}
            />
            <small className="helper-copy">
              Tarama otomatik kayıt yapmaz; önce simülasyon ve eşleştirme ekranı açılır.
            </small>
          </label>
          <p className="muted-note text-wrap">
            Tarama sonrası ürünler hemen eklenmez. Şablonu sen onayladıktan sonra aktarım başlar.
          </p>
          <div className="form-footer">
            <button type="submit" className="primary-action" disabled={!canSubmit}>
              {wizard.isAnalyzing ? (
                <>
                  <span className="button-spinner" aria-hidden="true" />
                  XML taranıyor...
                </>
              ) : (
                'XML’i Tara ve Şablon Oluştur'
              )}
            </button>
          </div>
          <ActionAnswer answer={answer} testId="xml-sources-message" className="xml-entry-answer" />
        </form>
      </section>
    </div>
  );
}
