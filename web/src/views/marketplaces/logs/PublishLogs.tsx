// The publish logs of the Trendyol marketplace: one row per publish record with its batch,
// the marketplace's last message read into fix cards, and the re-send (after a fresh
// readiness check) and batch re-check of a record.

import { RefreshCw } from 'lucide-react';
import { formatCount } from '../../../format';
import type { ManagementTabProps } from '../managementTypes';
import { LOG_FILTERS, logCounters, passesFilter, type LogFilter } from './publishLogs';
import { PublishLogRow } from './PublishLogRow';
import { usePublishLogs } from './usePublishLogs';
import './publishLogs.css';

export function PublishLogs({ marketplaceId, accountMessage, openDefaults }: ManagementTabProps) {
  const logs = usePublishLogs(marketplaceId, openDefaults);
  const { records, loading, message, filter, setFilter, load } = logs;
  const counters = logCounters(records, filter);
  const shown = records.filter((r) => passesFilter(r, filter));

  return (
    <section className="panel marketplace-logs-panel" aria-label="Pazaryeri Logları">
      <div className="panel-header">
        <div className="panel-header-text">
          <h2>Pazaryeri Logları</h2>
          <p className="text-wrap">
            Trendyol ürün gönderimi, batch takibi ve son işlem sonuçlarını ürün bazında izleyin.
          </p>
        </div>
        <div className="panel-header-actions">
          <select aria-label="Gönderim filtresi" value={filter} onChange={(e) => setFilter(e.target.value as LogFilter)}>
            {LOG_FILTERS.map((f) => (
              <option key={f.key} value={f.key}>
                {f.label}
              </option>
            ))}
          </select>
          <button type="button" className="ghost-action" disabled={loading} onClick={() => void load(marketplaceId)}>
            <RefreshCw size={15} aria-hidden className={loading ? 'spin' : undefined} />
            Yenile
          </button>
        </div>
      </div>

      <div className="marketplace-log-counters">
        <Counter label="Gösterilen" value={counters.shown} tone="" />
        <Counter label="Aksiyon gerekiyor" value={counters.actionRequired} tone="danger" />
        <Counter label="Başarılı" value={counters.success} tone="ready" />
        <Counter label="Bekliyor" value={counters.waiting} tone="warning" />
        <Counter label="Hatalı" value={counters.failed} tone="danger" />
      </div>

      {message && (
        <div className={`readiness-message text-wrap${loading ? ' working' : ''}`} role="status" data-testid="log-message">
          {message}
        </div>
      )}
      {accountMessage && (
        <div className="marketplace-log-note text-wrap">
          <strong>Son genel işlem</strong> {accountMessage}
        </div>
      )}

      {shown.length === 0 ? (
        <div className="publication-empty">
          <strong>Bu filtrede gönderim kaydı yok.</strong>
          <p className="text-wrap">
            Gönderim Hazırlığı sekmesinden hazır ürünleri kuyruğa aldığınızda sonuçlar burada izlenir.
          </p>
        </div>
      ) : (
        shown.map((r) => <PublishLogRow key={r.id} r={r} logs={logs} />)
      )}
    </section>
  );
}

function Counter({ label, value, tone }: { label: string; value: number; tone: string }) {
  return (
    <div className={`marketplace-log-counter ${tone}`}>
      <span>{label}</span>
      <strong>{formatCount(value)}</strong>
    </div>
  );
}
