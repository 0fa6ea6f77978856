// The price/stock change report: the changes the XML imports detected with their before
// and after values and marketplace outcome, queueing the ticked ones and the send
// history of one change.

import { MetricCard } from '../../components/MetricCard';
import { formatCount } from '../../format';
import type { XmlSourceRow } from '../../api/xmlSources';
import { dashboardBand } from './changeLabels';
import type {
  ChangeStatusFilter,
  ChangeTypeFilter,
  EnqueueXmlPriceStockChangesResult,
} from '../../api/priceStock';
import type { PriceStockReportState } from './usePriceStockReport';
import { CUT_CHANGE_LIST_NOTE, changeFigures } from './priceStock';
import { ChangeTable, type ChangeJobRetry } from './ChangeTable';
import './priceStock.css';

export type { ChangeJobRetry };

interface Props {
  report: PriceStockReportState;
  /** Retries a change's failed job; without it the report offers no retry. */
  retry?: ChangeJobRetry;
  /** The interface's XML source list (all types), for the source filter. */
  sources: XmlSourceRow[];
}

export function XmlPriceStockReport({ report, sources, retry }: Props) {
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

      <ReportMetrics report={report} />

      {band && <DashboardContextBand band={band} showAllChanges={report.showAllChanges} />}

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

      <ReportFilters report={report} sources={sources} />

      <ChangeTable report={report} retry={retry} />
    </section>
  );
}

/** The pending, failed and queued/completed figures, and the note of a cut list. */
function ReportMetrics({ report }: { report: PriceStockReportState }) {
  const figures = changeFigures(report.changes, report.counts);
  // Not read (yet, or at all): no figure passes for a zero.
  const figure = (value: number | undefined) => (value === undefined ? '–' : formatCount(value));
  return (
    <>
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
    </>
  );
}

/** The band that says which overview figure opened the report. */
function DashboardContextBand({
  band,
  showAllChanges,
}: {
  band: NonNullable<ReturnType<typeof dashboardBand>>;
  showAllChanges: () => void;
}) {
  return (
      <section className={`dashboard-context-band ${band.tone}`} aria-label="Genel Bakış filtresi">
        <div>
          <strong className="text-wrap">{band.title}</strong>
          <p className="text-wrap">{band.text}</p>
        </div>
        <button type="button" className="small-action neutral" onClick={showAllChanges}>
          Tüm değişimleri göster
        </button>
      </section>
  );
}

function ReportFilters({ report, sources }: { report: PriceStockReportState; sources: XmlSourceRow[] }) {
  return (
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
