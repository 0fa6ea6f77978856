// The detail panel of one source: the recommended action, the last import, the
// catalogue readiness (supplied by the health report) and the price/stock figures.

import { MetricCard } from '../../components/MetricCard';
import { formatDateTime } from '../../format';
import { StateActionButton } from './XmlSourceCard';
import {
  attemptFailure,
  describeSourceCheck,
  importStatusWord,
  lastImportSummary,
  sourceOperationState,
} from './sourceState';
import type { XmlSourcesViewActions } from './sourceViewActions';
import type { XmlSourceRow } from '../../api/xmlSources';

interface Props {
  source: XmlSourceRow;
  actions: XmlSourcesViewActions;
}

export function XmlSourceDetail({ source, actions }: Props) {
  const state = sourceOperationState(source, attemptFailure(actions.xml.sourceError, source.id));
  const summary = lastImportSummary(source);
  return (
    <section className="xml-source-detail panel" aria-label={`${source.name} detayları`}>
      <div className="panel-header">
        <div>
          <h2 className="text-wrap">{source.name} detayları</h2>
          <p>Aktarım geçmişi, katalog hazırlığı, fiyat/stok ve politika durumu</p>
        </div>
        <small>Son güncelleme: {formatDateTime(source.updated_at)}</small>
      </div>

      <div className={`xml-source-recommended-action ${state.tone}`}>
        <span>Sıradaki önerilen işlem</span>
        <strong>{state.title}</strong>
        <p className="text-wrap">{state.detail}</p>
        <StateActionButton source={source} state={state} actions={actions} />
      </div>

      <div className="xml-source-last-import">
        {summary.empty ? (
          <>
            <h3>
              Son import <span className="muted-text">{importStatusWord(source.last_import_status)}</span>
            </h3>
            <p>{summary.line}</p>
          </>
        ) : (
          <>
            <div className="metrics-grid xml-source-import-figures">
              <MetricCard label="Yeni" value={summary.created} />
              <MetricCard label="Güncellendi" value={summary.updated} />
              <MetricCard label="Atlandı" value={summary.skipped} />
              <MetricCard label="Hata" value={summary.failed} />
              <MetricCard label="Toplam" value={summary.total} />
            </div>
            <p className="text-wrap">{summary.line}</p>
          </>
        )}
      </div>

      {actions.renderReadiness?.(source)}

      <div className="metrics-grid xml-source-price-stock-figures">
        <MetricCard
          label="Fiyat/Stok bekleyen"
          value={source.pending_price_stock_changes}
          note="Henüz kuyruğa alınmamış değişim"
        />
        <MetricCard
          label="Fiyat/Stok kuyrukta"
          value={source.queued_price_stock_changes}
          note="Pazaryeri iş kuyruğunda"
        />
        <MetricCard
          label="Fiyat/Stok hatalı"
          value={source.failed_price_stock_changes}
          note="Tekrar kontrol gerektiren kayıt"
        />
        <div className="metric-card">
          <span>Son kontrol</span>
          <strong className="xml-source-check-time">{formatDateTime(source.last_price_stock_checked_at)}</strong>
          <small className="text-wrap">{describeSourceCheck(source)}</small>
        </div>
      </div>
    </section>
  );
}
