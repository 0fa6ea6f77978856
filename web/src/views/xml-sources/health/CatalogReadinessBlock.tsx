// The catalogue-readiness block of a source's detail panel: how many imported products
// are really bound to local categories and brands, and where to look when they are not.

import { formatCount } from '../../../format';
import type { XmlSourceSummary } from '../../../api/xmlSources';
import type { HealthActionHandlers } from './healthActions';
import { catalogReadiness } from './healthReport';

interface Props {
  source: XmlSourceSummary;
  handlers: HealthActionHandlers;
  openHealth: (source: XmlSourceSummary) => void;
  /** An analysis runs or the source imports. */
  disabled: boolean;
  /** Why the newest import failed, when it did. */
  importFailure?: string | null;
}

export function CatalogReadinessBlock({ source, handlers, openHealth, disabled, importFailure = null }: Props) {
  const r = catalogReadiness(source);
  const needsReview = r.pending > 0;
  const issueButton = (label: string, count: number, text: string, filter: string) => (
    <button
      type="button"
      className={`xml-readiness-issue ${count > 0 ? 'needs-action' : 'resolved'}`}
      disabled={disabled || count === 0}
      onClick={() => handlers.openProducts(source, filter)}
    >
      <strong>{label}</strong>
      <span>{formatCount(count)}</span>
      <small className="text-wrap">{text}</small>
    </button>
  );
  return (
    <section
      className={`xml-source-catalog-readiness ${needsReview ? 'needs-review' : r.total === 0 ? (importFailure ? 'failed' : 'empty') : 'ready'}`}
      aria-label="Katalog eşleştirme durumu"
    >
      <div className="xml-readiness-head">
        <div>
          <strong>Katalog eşleştirme durumu</strong>
          <span>
            {formatCount(r.ready)} / {formatCount(r.total)} ürün hazır
          </span>
          <p className="text-wrap">{r.stateLine}</p>
        </div>
        <span className="xml-readiness-percent">{r.percent}%</span>
      </div>
      <div className="xml-readiness-track" role="progressbar" aria-valuemin={0} aria-valuemax={100} aria-valuenow={r.percent}>
        <span className={`xml-readiness-fill fill-${Math.round(r.percent / 5) * 5}`} />
      </div>
      <dl className="xml-readiness-figures">
        <div>
          <dt>Kategori eşleşti</dt>
          <dd>{formatCount(source.catalog_category_ready_count)}</dd>
          <small>Ürün kaydında local kategori ID var</small>
        </div>
        <div>
          <dt>Marka eşleşti</dt>
          <dd>{formatCount(source.catalog_brand_ready_count)}</dd>
          <small>Ürün kaydında local marka ID var</small>
        </div>
        <div>
          <dt>Onay bekleyen</dt>
          <dd>{formatCount(r.pending)}</dd>
          <small>Kategori veya marka bağlantısı eksik</small>
        </div>
      </dl>
      {needsReview ? (
        <>
          <p className="text-wrap">
            <strong>{r.nextStep}</strong> Bu panel XML şablonundaki onay satırlarını değil, içe aktarılmış ürünlerin local
            kategori ve marka kayıtlarına gerçekten bağlanıp bağlanmadığını sayar.
          </p>
          {r.missingLinks !== '' && <p className="text-wrap">{r.missingLinks}</p>}
          <h4>Bu sayılar neyi ölçüyor?</h4>
          <p className="text-wrap">Ürün havuzundaki kategori ve marka metinleri onaylı katalog eşleşmeleriyle karşılaştırılıyor.</p>
          <div className="xml-readiness-actions">
            <button type="button" className="secondary-soft-action" disabled={disabled} onClick={() => openHealth(source)}>
              Sorunu Analiz Et
            </button>
            <button type="button" className="primary-action" disabled={disabled} onClick={() => handlers.reviewCatalog(source)}>
              Katalog Onayla
            </button>
          </div>
          <div className="xml-readiness-issues">
            {issueButton('Kategori kontrolü', r.categoryMissing, r.categoryText, 'category_missing')}
            {issueButton('Marka kontrolü', r.brandMissing, r.brandText, 'brand_missing')}
            {issueButton('Bekleyen ürün', r.pending, 'Eksik kalan ürünleri ürün havuzunda toplu kontrol et.', 'catalog_pending')}
          </div>
          <p className="muted-note text-wrap">
            Tüm katalog satırları onaylı görünmesine rağmen bu sayı düşükse, XML'den gelen kategori/marka metni ürün
            üzerinde farklı kaydedilmiş olabilir. Yukarıdaki kontrol butonları sorunlu ürünleri doğrudan açar.
          </p>
        </>
      ) : r.total === 0 ? (
        // Nothing imported yet: nothing can be "done", least of all after a failed import.
        <div className={`xml-readiness-empty${importFailure ? ' danger' : ''}`}>
          <strong>{importFailure ? 'Ürünler aktarılamadı' : 'Henüz ürün aktarılmadı'}</strong>
          <p className="text-wrap" role={importFailure ? 'alert' : undefined}>
            {importFailure ?? 'Ürünler aktarıldıktan sonra kategori ve marka bağlantıları burada sayılır.'}
          </p>
          <button type="button" className="secondary-soft-action" disabled={disabled} onClick={() => openHealth(source)}>
            Sağlık Raporu
          </button>
        </div>
      ) : (
        <div className="xml-readiness-done">
          <div>
            <strong>Katalog eşleştirmesi tamam</strong>
            <p className="text-wrap">Bu XML kaynağındaki ürünlerde kategori ve marka eşleşmeleri ürün kayıtlarıyla uyumlu.</p>
          </div>
          <button type="button" className="secondary-soft-action" disabled={disabled} onClick={() => openHealth(source)}>
            Sağlık Raporu
          </button>
        </div>
      )}
    </section>
  );
}
