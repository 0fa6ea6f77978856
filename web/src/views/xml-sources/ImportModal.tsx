// The import modal (progress while the run lasts, then its result) and the panel of the
// last import under the saved sources.

import { Dialog } from '../../components/Dialog';
import { MetricCard } from '../../components/MetricCard';
import { formatCount } from '../../format';
import { ImportWarnings } from './ImportWarnings';
import { hiddenImportItems, importFooterText, importResultCounts } from './sourceState';
import type { XmlSourcesState } from './useXmlSources';
import type { XmlImportItemOutcome, XmlImportResult } from '../../api/xmlSources';

const ITEM_LIMIT = 300;

const ITEM_STATUS_LABELS: Record<string, string> = { success: 'Aktarıldı', skipped: 'Atlandı', failed: 'Hata' };

export function ImportModal({ xml }: { xml: XmlSourcesState }) {
  const running = xml.isImportingSourceId !== null;
  const close = () => xml.setIsImportModalOpen(false);
  return (
    <Dialog
      title="Ürün Aktarımı"
      label="XML ürün aktarımı"
      subtitle={xml.importModalSourceName || 'XML kaynağı'}
      onCancel={close}
      busy={running}
      className="import-modal"
      footer={
        <>
          <p className="muted-note">{importFooterText(running, xml.importResult)}</p>
          <button type="button" className="ghost-action tall" disabled={running} onClick={close} data-autofocus>
            Kapat
          </button>
        </>
      }
    >
      {running ? (
        <div className="import-progress" role="status">
          <div className="progress-spinner" aria-hidden="true" />
          <div>
            <strong>Ürünler aktarılıyor</strong>
            <p>{xml.importProgressMessage || 'XML okunuyor, lütfen bekleyin...'}</p>
          </div>
          <div className="progress-track" aria-hidden="true">
            <span />
          </div>
        </div>
      ) : xml.importResult ? (
        <ImportResultDetail result={xml.importResult} />
      ) : (
        <div className="inline-message danger text-wrap" role="alert">
          {xml.formMessage?.text || 'Aktarım sonucu alınamadı.'}
        </div>
      )}
    </Dialog>
  );
}

function ImportResultDetail({ result }: { result: XmlImportResult }) {
  const counts = importResultCounts(result);
  const missing = result.missing_summary;
  const priceStock = result.price_stock_summary;
  const shown = result.items.slice(0, ITEM_LIMIT);
  const hidden = hiddenImportItems(result, ITEM_LIMIT);
  const warnings = result.warning_items ?? 0;
  return (
    <div className="import-result-detail">
      <div className="metrics-grid import-result-figures">
        <MetricCard label="Toplam" value={counts.total} />
        <MetricCard label="Yeni" value={counts.created} />
        <MetricCard label="Güncellendi" value={counts.updated} />
        <MetricCard label="Atlandı" value={counts.skipped} />
        <MetricCard label="Hatalı" value={counts.failed} />
        <MetricCard label="Uyarılı" value={warnings} tone={warnings > 0 ? 'warning' : undefined} />
      </div>
      {result.first_error_message && (
        <div className="inline-message danger text-wrap" role="alert">
          {result.first_error_message}
        </div>
      )}
      <ImportWarnings count={warnings} warnings={result.first_warnings ?? []} />
      {missing && (
        <section
          className={missing.safety_blocked ? 'missing-summary-panel blocked' : 'missing-summary-panel'}
          aria-label="Eksik ürün özeti"
        >
          <div className="import-summary-figures">
            <MetricCard label="Önceki ürün" value={missing.previous_product_count} />
            <MetricCard label="XML'de gelen" value={missing.xml_product_count} />
            <MetricCard label="XML'de yok" value={missing.missing_products} />
            <MetricCard label="Stok 0" value={missing.stock_zero_variants} />
            <MetricCard label="Pazaryeri kuyruğu" value={missing.marketplace_jobs_queued} />
          </div>
          <p className="text-wrap">{missing.message}</p>
        </section>
      )}
      {priceStock && (
        <section className="price-stock-summary-panel" aria-label="Fiyat/stok özeti">
          <div className="import-summary-figures">
            <MetricCard label="Fiyat/stok değişen ürün" value={priceStock.changed_products} />
            <MetricCard label="Değişen varyant" value={priceStock.changed_variants} />
            <MetricCard label="Pazaryeri kuyruğu" value={priceStock.marketplace_jobs_queued} />
          </div>
          <p className="text-wrap">{priceStock.message}</p>
        </section>
      )}
      <HandEditSummary result={result} />
      {result.items.length === 0 && result.unlisted_items.total === 0 ? (
        <p className="muted-note">Aktarım detayı bulunamadı.</p>
      ) : (
        <table className="import-item-table">
          <thead>
            <tr>
              <th>Durum</th>
              <th>Ürün</th>
              <th>Kod</th>
              <th>Mesaj</th>
            </tr>
          </thead>
          <tbody>
            {shown.map((item, index) => (
              <ImportItemRow key={index} item={item} />
            ))}
          </tbody>
        </table>
      )}
      {hidden && (
        <>
          <p className="muted-note">{hidden.more}</p>
          <p className="muted-note">{hidden.counts}</p>
        </>
      )}
    </div>
  );
}

/** The fields set by hand that the import kept, and those it took from the feed again. */
function HandEditSummary({ result }: { result: XmlImportResult }) {
  const hand = result.hand_edits;
  if (!hand?.message) return null;
  return (
    <section className="hand-edit-summary-panel" aria-label="Elle düzeltilen alanlar">
      <div className="import-summary-figures">
        <MetricCard label="Korunan SKU/barkod" value={hand.kept_fields} />
        <MetricCard label="Korunan ürün alanı" value={hand.kept_product_fields ?? 0} />
        <MetricCard label="Akıştan güncellenen" value={hand.overwritten_fields} />
      </div>
      <p className="text-wrap">{hand.message}</p>
    </section>
  );
}

function ImportItemRow({ item }: { item: XmlImportItemOutcome }) {
  const codes = [item.external_product_code, item.external_variant_code, item.group_code].filter(
    (code): code is string => Boolean(code),
  );
  return (
    <tr>
      <td>
        <span className={`status-pill import-status ${item.status}`}>{ITEM_STATUS_LABELS[item.status] ?? item.status}</span>
      </td>
      <td className="text-wrap">{item.product_name || 'Ürün adı yok'}</td>
      <td className="text-wrap">{codes.length ? codes.join(' / ') : '-'}</td>
      <td className="text-wrap">
        {item.message || '-'}
        {item.warning && <span className="import-item-warning text-wrap">{item.warning}</span>}
      </td>
    </tr>
  );
}

/** "Son Aktarım": the last result, while one is kept. */
export function LastImportPanel({ result }: { result: XmlImportResult }) {
  return (
    <section className="panel last-import-panel" aria-label="Son Aktarım">
      <div className="panel-header">
        <h2>Son Aktarım</h2>
      </div>
      <dl className="last-import-facts">
        <div>
          <dt>Aktarım no</dt>
          <dd>#{result.batch_id}</dd>
        </div>
        <div>
          <dt>Toplam</dt>
          <dd>{formatCount(result.total_items)}</dd>
        </div>
        <div>
          <dt>Başarılı</dt>
          <dd>{formatCount(result.imported_items)}</dd>
        </div>
        <div>
          <dt>Hatalı</dt>
          <dd>{formatCount(result.failed_items)}</dd>
        </div>
        {(result.warning_items ?? 0) > 0 && (
          <div className="last-import-warning">
            <dt>Uyarılı</dt>
            <dd title={result.first_warnings?.[0]}>{formatCount(result.warning_items ?? 0)}</dd>
          </div>
        )}
        <div>
          <dt>Node</dt>
          <dd className="text-wrap">{result.product_node_path || '-'}</dd>
        </div>
        {result.hand_edits?.message && (
          <div className="last-import-note">
            <dt>Elle düzeltmeler</dt>
            <dd className="text-wrap">{result.hand_edits.message}</dd>
          </div>
        )}
        {result.first_error_message && (
          <div className="last-import-error">
            <dt>İlk Hata</dt>
            <dd className="text-wrap">{result.first_error_message}</dd>
          </div>
        )}
      </dl>
    </section>
  );
}
