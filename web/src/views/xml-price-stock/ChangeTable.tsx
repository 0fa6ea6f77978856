// The change list of the price/stock report: its queue buttons, one row per change with
// its before and after values and marketplace outcome, and the send history of one change.

import { Fragment } from 'react';
import { ClippedText } from '../../components/ClippedText';
import { formatCount, formatDateTime } from '../../format';
import {
  changeProductCodes,
  changeStatusLabel,
  changeStatusTone,
  changeTypeLabel,
  formatChangeMoney,
  formatChangeStock,
  historyEventLabel,
  historyStatusLabel,
  isSelectableChange,
  marketplaceResult,
} from './changeLabels';
import type { XmlPriceStockChangeRow } from '../../api/priceStock';
import type { PriceStockReportState } from './usePriceStockReport';

/** The job panel's retry, shared with this report. */
export interface ChangeJobRetry {
  retryingJobId: number | null;
  handleRetryFailedJob: (jobId: number) => Promise<void>;
}

/** The change list with its queue buttons and select-all head. */
export function ChangeTable({ report, retry }: { report: PriceStockReportState; retry?: ChangeJobRetry }) {
  const { changes, selectedChangeIds } = report;
  const selectable = changes.filter(isSelectableChange);
  const allSelected = selectable.length > 0 && selectable.every((row) => selectedChangeIds.includes(row.id));
  const canQueue = selectedChangeIds.length > 0 && !report.isEnqueueing;
  return (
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
