// The price/stock change report: the changes the XML imports detected with their before
// and after values and marketplace outcome, queueing the ticked ones and the send
// history of one change.

import { Fragment } from 'react';
import { ClippedText } from '../../components/ClippedText';
import { MetricCard } from '../../components/MetricCard';
import { formatCount, formatDateTime } from '../../format';
import type { XmlSourceRow } from '../../api/xmlSources';
import {
  changeProductCodes,
  changeStatusLabel,
  changeStatusTone,
  changeTypeLabel,
  dashboardBand,
  formatChangeMoney,
  formatChangeStock,
  historyEventLabel,
  historyStatusLabel,
  isSelectableChange,
  marketplaceResult,
} from './changeLabels';
import type {
  ChangeStatusFilter,
  ChangeTypeFilter,
  EnqueueXmlPriceStockChangesResult,
  XmlPriceStockChangeRow,
} from '../../api/priceStock';
import type { PriceStockReportState } from './usePriceStockReport';
import { CUT_CHANGE_LIST_NOTE, changeFigures } from './priceStock';
import './priceStock.css';

interface Props {
  report: PriceStockReportState;
  /** Retries a change's failed job; without it the report offers no retry. */
  retry?: ChangeJobRetry;
  /** The interface's XML source list (all types), for the source filter. */
  sources: XmlSourceRow[];
}

/** The job panel's retry, shared with this report. */
export interface ChangeJobRetry {
  retryingJobId: number | null;
  handleRetryFailedJob: (jobId: number) => Promise<void>;
}

export function XmlPriceStockReport({ report, sources, retry }: Props) {
  const { changes, selectedChangeIds } = report;
  const selectable = changes.filter(isSelectableChange);
  const allSelected = selectable.length > 0 && selectable.every((row) => selectedChangeIds.includes(row.id));
  const figures = changeFigures(changes, report.counts);
  // Not read (yet, or at all): no figure passes for a zero.
  const figure = (value: number | undefined) => (value === undefined ? '–' : formatCount(value));
  const canQueue = selectedChangeIds.length > 0 && !report.isEnqueueing;
  const band = dashboardBand(report.dashboardFocus?.target);
  return (
    <section className="xml-price-stock-view">
      <header className="page-header topbar">
        <div>
          <h1>XML Fiyat/Stok Raporu</h1>
          <p className="text-wrap">
            XML içe aktarımlarında yakalanan fiyat ve stok değişimlerini inceleyip pazaryeri kuyruğuna alın.
          </p>
        </div>
        <button type="button" className="ghost-action" disabled={report.isLoading} onClick={() => void report.refreshChanges()}>
          Yenile
        </button>
      </header>

      <section className="metrics-grid price-stock-metrics" aria-label="Fiyat stok değişim metrikleri">
        <MetricCard label="Bekleyen" value={figure(figures?.pending)} note="Kuyruğa alınabilir değişim" />
        <MetricCard label="Hatalı" value={figure(figures?.failed)} note="Tekrar kuyruğa alınabilir" />
        <div className="metric-card">
          <span>Kuyrukta / Tamamlanan</span>
          <strong>
            {figure(figures?.queued)} / {figure(figures?.completed)}
          </strong>
          <small>İşlem süreci</small>
        </div>
      </section>

      {figures?.cut && (
        <p className="info-message text-wrap" role="note" data-testid="price-stock-cut-note">
          {CUT_CHANGE_LIST_NOTE}
        </p>
      )}

      {band && (
        <section className={`dashboard-context-band ${band.tone}`} aria-label="Genel Bakış filtresi">
          <div>
            <strong className="text-wrap">{band.title}</strong>
            <p className="text-wrap">{band.text}</p>
          </div>
          <button type="button" className="small-action neutral" onClick={report.showAllChanges}>
            Tüm değişimleri göster
          </button>
        </section>
      )}

      {report.message && (
        <div
          className={`inline-message text-wrap${report.message.tone === 'danger' ? ' danger' : ''}`}
          role={report.message.tone === 'danger' ? 'alert' : 'status'}
          data-testid="price-stock-message"
        >
          {report.message.text}
        </div>
      )}
      {report.enqueueResult && <EnqueueResultPanel result={report.enqueueResult} />}

      <section className="panel price-stock-filters" aria-label="Filtreler">
        <label>
          XML Kaynağı
          <select value={report.sourceFilter} onChange={(event) => report.setSourceFilter(event.target.value)}>
            <option value="">Tüm kaynaklar</option>
            {sources.map((source) => (
              <option key={source.id} value={String(source.id)}>
                {source.name} / {source.supplier_name}
              </option>
            ))}
          </select>
        </label>
        <label>
          Durum
          <select
            value={report.statusFilter}
            onChange={(event) => report.setStatusFilter(event.target.value as ChangeStatusFilter)}
          >
            <option value="pending">Bekleyen</option>
            <option value="queued">Kuyrukta</option>
            <option value="completed">Tamamlanan</option>
            <option value="failed">Hatalı</option>
            <option value="all">Tümü</option>
          </select>
        </label>
        <label>
          Değişim tipi
          <select value={report.typeFilter} onChange={(event) => report.setTypeFilter(event.target.value as ChangeTypeFilter)}>
            <option value="all">Tümü</option>
            <option value="price">Fiyat</option>
            <option value="stock">Stok</option>
            <option value="price_stock">Fiyat + stok</option>
          </select>
        </label>
      </section>

      <section className="panel table-panel price-stock-table" aria-labelledby="price-stock-table-title">
        <div className="panel-header compact">
          <div>
            <h2 id="price-stock-table-title">Değişimler</h2>
            <p>{formatCount(selectedChangeIds.length)} değişim seçili</p>
          </div>
          <div className="panel-header-actions">
            <button
              type="button"
              className="small-action neutral"
              disabled={!canQueue}
              onClick={() => void report.handleEnqueueXmlPriceStockChanges('stock_only')}
            >
              Sadece Stok Gönder
            </button>
            <button
              type="button"
              className="small-action primary-small"
              disabled={!canQueue}
              onClick={() => void report.handleEnqueueXmlPriceStockChanges('price_stock')}
            >
              {report.statusFilter === 'failed' ? 'Tekrar Kuyruğa Al' : 'Fiyat + Stok Kuyruğa Al'}
            </button>
          </div>
        </div>
        <div className="price-stock-table-head">
          <input
            type="checkbox"
            aria-label="Tümünü seç"
            checked={allSelected}
            disabled={selectable.length === 0}
            onChange={report.toggleAllChanges}
          />
          <span>Ürün</span>
          <span>Kaynak</span>
          <span>Tip</span>
          <span>Fiyat</span>
          <span>Stok</span>
          <span>Durum</span>
          <span>Pazaryeri Sonucu</span>
        </div>
        {report.isLoading ? (
          <p className="empty-row">Değişimler yükleniyor.</p>
        ) : changes.length === 0 ? (
          <p className="empty-row">Bu filtreye uygun fiyat/stok değişimi yok.</p>
        ) : (
          changes.map((change) => (
            <Fragment key={change.id}>
              <ChangeRow change={change} report={report} retry={retry} />
              {report.expandedHistoryId === change.id && <HistoryPanel changeId={change.id} report={report} />}
            </Fragment>
          ))
        )}
      </section>
    </section>
  );
}

interface ChangeRowProps {
  change: XmlPriceStockChangeRow;
  report: PriceStockReportState;
  retry?: ChangeJobRetry;
}

function ChangeRow({ change, report, retry }: ChangeRowProps) {
  const result = marketplaceResult(change);
  const failedJobId = change.queued_job_id !== null && change.queued_job_status === 'failed' ? change.queued_job_id : null;
  const retrying = failedJobId !== null && retry?.retryingJobId === failedJobId;
  const historyOpen = report.expandedHistoryId === change.id;
  const coversPrice = change.change_type === 'price' || change.change_type === 'price_stock';
  const coversStock = change.change_type === 'stock' || change.change_type === 'price_stock';
  return (
    <div className="price-stock-table-row" role="group" aria-label={`Değişim #${change.id}`}>
      <input
        type="checkbox"
        aria-label={`${change.product_name} seç`}
        checked={report.selectedChangeIds.includes(change.id)}
        disabled={!isSelectableChange(change)}
        onChange={() => report.toggleChange(change.id)}
      />
      <div className="price-stock-product">
        <ClippedText as="strong" text={change.product_name} />
        <ClippedText as="small" text={changeProductCodes(change)} />
        {change.listing_barcodes && (
          <ClippedText as="small" className="listing-barcode-note" text={`İlan: ${change.listing_barcodes}`} />
        )}
      </div>
      <div className="price-stock-source">
        <ClippedText as="strong" text={change.xml_source_name || 'Manuel'} />
        <ClippedText as="small" text={change.supplier_name || 'Kaynak yok'} />
      </div>
      <div>
        <span className={`status-pill change-type-badge ${change.change_type}`}>{changeTypeLabel(change.change_type)}</span>
      </div>
      <ValueCell
        changed={coversPrice}
        before={formatChangeMoney(change.old_sale_price, change.old_currency)}
        after={formatChangeMoney(change.new_sale_price, change.new_currency)}
        note={`Tespit: ${formatDateTime(change.detected_at)}`}
      />
      <ValueCell
        changed={coversStock}
        before={formatChangeStock(change.old_stock_quantity)}
        after={formatChangeStock(change.new_stock_quantity)}
        note={coversStock ? 'Stok değişti' : 'Stok aynı kaldı'}
      />
      <div>
        <span className={`status-pill job-status-badge ${changeStatusTone(change.status)}`}>{changeStatusLabel(change.status)}</span>
      </div>
      <div className={`marketplace-result-cell ${result.tone}`}>
        <strong>{result.headline}</strong>
        <small className="text-wrap">{result.line}</small>
        {result.jobLine && <small className="text-wrap">{result.jobLine}</small>}
        {result.syncLine && <small>{result.syncLine}</small>}
        <div className="marketplace-result-actions">
          <button type="button" className="small-action neutral" aria-expanded={historyOpen} onClick={() => void report.toggleHistory(change.id)}>
            {historyOpen ? 'Geçmişi Kapat' : 'Geçmiş'}
          </button>
          {retry && failedJobId !== null && (
            <button
              type="button"
              className="small-action"
              disabled={retrying}
              onClick={() => void retry.handleRetryFailedJob(failedJobId)}
            >
              {retrying ? 'Alınıyor' : 'Tekrar Dene'}
            </button>
          )}
        </div>
      </div>
    </div>
  );
}

function ValueCell({ changed, before, after, note }: { changed: boolean; before: string; after: string; note: string }) {
  return (
    <div className={changed ? 'value-change-cell changed' : 'value-change-cell'}>
      <span>
        <small>Önceki</small> {before}
      </span>
      <span aria-hidden="true">→</span>
      <span>
        <small>Yeni</small> {after}
      </span>
      <small className="value-change-note">{note}</small>
    </div>
  );
}

function HistoryPanel({ changeId, report }: { changeId: number; report: PriceStockReportState }) {
  const rows = report.historyByChange[changeId];
  return (
    <div className="price-stock-history" role="region" aria-label={`Değişim #${changeId} gönderim geçmişi`}>
      {report.loadingHistoryId === changeId ? (
        <p className="muted-note">Gönderim geçmişi yükleniyor.</p>
      ) : !rows || rows.length === 0 ? (
        <p className="muted-note">
          Bu değişim için henüz gönderim geçmişi yok. Yeni kuyruk ve pazaryeri işlemleri burada oluşacak.
        </p>
      ) : (
        <>
          <div className="price-stock-history-title">
            <strong>Gönderim Geçmişi</strong>
            <span>{formatCount(rows.length)} kayıt</span>
          </div>
          {rows.map((row) => {
            const refs = [
              row.job_id !== null ? `Job #${row.job_id}` : null,
              row.batch_id ? `Batch ${row.batch_id}` : null,
              row.batch_status ? `Batch durum: ${row.batch_status}` : null,
            ].filter((part): part is string => part !== null);
            return (
              <div key={row.id} className="price-stock-history-row">
                <span className={`status-pill job-status-badge ${changeStatusTone(row.status)}`}>{historyStatusLabel(row.status)}</span>
                <div>
                  <strong>{historyEventLabel(row.event_type)}</strong>
                  <small className="text-wrap">{row.message || 'Mesaj yok'}</small>
                </div>
                <div>
                  <strong className="text-wrap">{row.marketplace_name || 'Pazaryeri yok'}</strong>
                  <small className="text-wrap">{refs.length ? refs.join(' / ') : 'İşlem referansı yok'}</small>
                </div>
                <small>{formatDateTime(row.created_at)}</small>
              </div>
            );
          })}
        </>
      )}
    </div>
  );
}

function EnqueueResultPanel({ result }: { result: EnqueueXmlPriceStockChangesResult }) {
  const queued = result.items.filter((item) => item.status === 'queued').length;
  return (
    <section className="panel enqueue-result-panel" aria-label="Kuyruğa Alma Sonucu">
      <div className="panel-header compact">
        <div>
          <h2>Kuyruğa Alma Sonucu</h2>
          <p>
            {formatCount(result.items.length)} değişim incelendi: {formatCount(result.selected_changes)} değişim işlendi,{' '}
            {formatCount(result.affected_products)} ürün etkilendi.
          </p>
        </div>
        <div className="panel-header-actions">
          <span className="status-pill product-count-pill">{formatCount(result.marketplace_jobs_queued)} job</span>
          <span className="status-pill product-count-pill">{formatCount(queued)} ürün/değişim</span>
          <span className="status-pill product-count-pill">{formatCount(result.items.length - queued)} atlandı</span>
        </div>
      </div>
      {result.items.map((item) => (
        <div key={item.change_id} className={`enqueue-result-row ${item.status}`}>
          <div>
            <strong className="text-wrap">{item.product_name || `Değişim #${item.change_id}`}</strong>
            <small className="text-wrap">
              {item.marketplace_names ||
                (item.marketplace_count > 0 ? `${formatCount(item.marketplace_count)} pazaryeri` : 'Pazaryeri bağlantısı yok')}
            </small>
          </div>
          <span className={`status-pill job-status-badge ${item.status === 'queued' ? 'success' : 'danger'}`}>
            {item.status === 'queued' ? 'Kuyrukta' : 'Atlandı'}
          </span>
          <small className="text-wrap">
            {item.queued_job_count > 0 ? `${formatCount(item.queued_job_count)} job oluşturuldu` : item.reason}
          </small>
          <small>
            {item.product_id !== null ? `Ürün #${item.product_id} / Değişim #${item.change_id}` : `Değişim #${item.change_id}`}
          </small>
        </div>
      ))}
    </section>
  );
}
