// The publish logs of the Trendyol marketplace: one row per publish record with its batch,
// the marketplace's last message read into fix cards, and the re-send (after a fresh
// readiness check) and batch re-check of a record.

import { RefreshCw } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';
import { call } from '../../../api/commands';
import type { PublishSyncRow } from '../../../api/listings';
import type { ProductReadinessCheck } from '../../../api/readiness';
import { errorText } from '../../../bridge';
import { ClippedText } from '../../../components/ClippedText';
import { publishStatusText, publishStatusTone } from '../../../components/stateWords';
import { useLinks, useSourceValueLists, useViewPlace } from '../../../frame/links';
import { formatCount, formatDateTime } from '../../../format';
import type { ManagementTabProps } from '../managementTabs';
import { followFix } from '../readiness/followFix';
import {
  isDefaultsIssue,
  issueActionLabel,
  issueTarget,
  issueTargetLabel,
  readinessFixHint,
  readinessIssueArea,
} from '../readiness/readinessText';
import {
  batchUnresolved,
  LOG_FILTERS,
  loadedMessage,
  logCardFix,
  logCounters,
  notReadyMessage,
  passesFilter,
  outcomeUnknown,
  publishIssueCards,
  unknownResendQuestion,
  type IssueCard,
  type LogFilter,
} from './publishLogs';
import './publishLogs.css';

const brandAndCategory = (r: PublishSyncRow) => `${r.brand || 'Marka yok'} · ${r.category_path || 'Kategori yok'}`;

export function PublishLogs({ marketplaceId, accountMessage, openDefaults }: ManagementTabProps) {
  const links = useLinks();
  const { navigate } = useViewPlace();
  const sources = useSourceValueLists();
  const [records, setRecords] = useState<PublishSyncRow[]>([]);
  const [loading, setLoading] = useState(false);
  const [message, setMessage] = useState<string | null>(null);
  const [filter, setFilter] = useState<LogFilter>('all');
  const [recheckId, setRecheckId] = useState<number | null>(null);
  const [resendId, setResendId] = useState<number | null>(null);
  const [checks, setChecks] = useState<ReadonlyMap<number, ProductReadinessCheck>>(new Map());
  const resending = useRef(false);
  const loadCount = useRef(0);

  // `outcome` is the message of the action that asked for the reload; it stays on screen.
  const load = useCallback(async (id: number | null, outcome?: string) => {
    if (id === null) {
      setRecords([]);
      setMessage('Gönderim logları için Trendyol pazaryeri kaydı bulunamadı.');
      return;
    }
    const mine = ++loadCount.current;
    setLoading(true);
    setMessage('Trendyol gönderim sonuçları okunuyor.');
    try {
      const rows = await call('list_marketplace_publish_syncs', { request: { marketplace_id: id, status: 'all', limit: 100 } });
      if (mine !== loadCount.current) return;
      setRecords(rows);
      setMessage(outcome ?? loadedMessage(rows.length));
    } catch (error) {
      if (mine === loadCount.current) setMessage(`Gönderim logları okunamadı: ${errorText(error)}`);
    } finally {
      if (mine === loadCount.current) setLoading(false);
    }
  }, []);

  useEffect(() => {
    void load(marketplaceId);
  }, [marketplaceId, load]);

  const recheck = async (r: PublishSyncRow) => {
    if (!r.last_publish_batch_id) {
      setMessage('Bu kayıtta tekrar kontrol edilecek Trendyol batch ID yok.');
      return;
    }
    setRecheckId(r.id);
    setMessage(`Ürün #${r.product_id} batch sonucu tekrar kontrol kuyruğuna alınıyor.`);
    try {
      const job = await call('enqueue_marketplace_batch_recheck', {
        productId: r.product_id,
        marketplaceId: r.marketplace_id,
        operation: 'publish_product',
        batchRequestId: r.last_publish_batch_id,
      });
      const done = `Batch kontrol kuyruğuna alındı. Job #${job.id}.`;
      setMessage(done);
      await links.call.refreshJobs();
      await load(r.marketplace_id, done);
    } catch (error) {
      setMessage(`Batch kontrol kuyruğuna alınamadı: ${errorText(error)}`);
    } finally {
      setRecheckId((current) => (current === r.id ? null : current));
    }
  };

  const resend = async (r: PublishSyncRow) => {
    if (resending.current) return;
    // A send that may have reached the marketplace goes again only when the user says so.
    if (outcomeUnknown(r) && !window.confirm(unknownResendQuestion(r))) return;
    resending.current = true;
    setResendId(r.id);
    setMessage(`Ürün #${r.product_id} için son hazırlık kontrolü yapılıyor.`);
    try {
      const check = await call('check_product_readiness', {
        request: { product_id: r.product_id, marketplace_id: r.marketplace_id },
      });
      setChecks((current) => new Map(current).set(r.id, check));
      if (check.status !== 'ready') {
        setMessage(notReadyMessage(r.product_id, check.missing_fields));
        return;
      }
      setMessage(`Ürün #${r.product_id} hazır. Trendyol gönderim kuyruğuna alınıyor.`);
      const job = await call('enqueue_publish_product', { productId: r.product_id, marketplaceId: r.marketplace_id });
      const done = `Ürün #${r.product_id} tekrar kuyruğa alındı. Job #${job.id}.`;
      setMessage(done);
      await links.call.refreshJobs();
      await load(r.marketplace_id, done);
    } catch (error) {
      setMessage(`Tekrar kuyruğa alınamadı: ${errorText(error)}`);
    } finally {
      resending.current = false;
      setResendId(null);
    }
  };

  /** Opens the screen that fixes a card's problem. */
  const openFix = (card: IssueCard, r: PublishSyncRow) => {
    if (card.kind === 'recheck') {
      void recheck(r);
      return;
    }
    const fix = logCardFix(card.field, r, sources);
    setMessage(fix.message);
    followFix(fix, links, navigate);
  };

  const openReadinessFix = (text: string, r: PublishSyncRow) => {
    if (isDefaultsIssue(text) && openDefaults) {
      openDefaults();
      setMessage(`${text} için Trendyol Varsayılanları açıldı. Ayarı tamamlayıp ürünü tekrar kuyruğa alın.`);
      return;
    }
    const area = readinessIssueArea(text);
    openFix({ field: area, problem: text, action: readinessFixHint(text), identifier: '', tone: 'failed' }, r);
  };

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
        shown.map((r) => {
          const unresolved = batchUnresolved(r);
          const check = checks.get(r.id);
          return (
            <article key={r.id} className="marketplace-publish-sync-row" data-testid={`log-row-${r.id}`}>
              <div className="log-row-head">
                <small>Ürün #{r.product_id}</small>
                <ClippedText as="strong" text={r.product_name} />
                <ClippedText as="small" text={brandAndCategory(r)} />
              </div>
              <div className="log-row-status">
                <span className={`publish-sync-status ${publishStatusTone(r.last_publish_status ?? '')}`}>
                  {publishStatusText(r.last_publish_status ?? '')}
                </span>
                <small>
                  {r.last_published_at ? `Son gönderim: ${formatDateTime(r.last_published_at)}` : 'Gönderim tarihi yok'}
                </small>
                <small>
                  Batch ID <b>{r.last_publish_batch_id ?? '-'}</b> · Durum: {r.last_publish_batch_status ?? '-'}
                  {r.last_publish_batch_checked_at ? ` · ${formatDateTime(r.last_publish_batch_checked_at)}` : ''}
                </small>
              </div>
              <div className="log-row-message">
                <small>Trendyol kayıt {r.external_product_id ?? '-'}</small>
                <p className="text-wrap">{r.last_publish_message || 'Mesaj yok'}</p>
                {publishIssueCards(r).map((card, index) => (
                  <div key={index} className={`publish-issue-card ${card.tone}`}>
                    <strong>{card.field}</strong>
                    <p className="text-wrap">{card.problem}</p>
                    {card.identifier && <small className="text-wrap">{card.identifier}</small>}
                    <p className="text-wrap">{card.action}</p>
                    {card.kind !== 'none' && (
                      <button
                        type="button"
                        className="issue-action-link"
                        disabled={card.kind === 'recheck' && recheckId === r.id}
                        onClick={() => openFix(card, r)}
                      >
                        {card.kind === 'recheck'
                          ? recheckId === r.id
                            ? 'Kontrol kuyruğunda'
                            : 'Batch Kontrol Et'
                          : issueTargetLabel(issueTarget(card.field))}
                      </button>
                    )}
                  </div>
                ))}
                {check &&
                  (check.status === 'ready' ? (
                    <div className="publish-readiness-card ready">
                      <strong>Son hazırlık kontrolü</strong> Ürün gönderime hazır. <small>{formatDateTime(check.checked_at)}</small>
                    </div>
                  ) : (
                    check.missing_fields.map((text, index) => (
                      <div key={index} className="publish-readiness-card blocked">
                        <strong>Hazırlık eksiği</strong>
                        <p className="text-wrap">{text}</p>
                        <small className="text-wrap">{readinessFixHint(text)}</small>
                        <button type="button" className="issue-action-link" onClick={() => openReadinessFix(text, r)}>
                          {issueActionLabel(text)}
                        </button>
                      </div>
                    ))
                  ))}
              </div>
              <div className="log-row-actions">
                <button
                  type="button"
                  className="small-action primary-small"
                  disabled={resendId !== null || recheckId === r.id}
                  onClick={() => void resend(r)}
                >
                  <RefreshCw size={13} aria-hidden className={resendId === r.id ? 'spin' : undefined} />
                  {resendId === r.id ? 'Kuyruğa alınıyor' : 'Tekrar Gönder'}
                </button>
                <button
                  type="button"
                  className="small-action"
                  disabled={!r.last_publish_batch_id || recheckId === r.id || resendId === r.id || !unresolved}
                  onClick={() => void recheck(r)}
                >
                  {recheckId === r.id ? 'Kuyruğa alınıyor' : 'Batch Kontrol Et'}
                </button>
              </div>
            </article>
          );
        })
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
