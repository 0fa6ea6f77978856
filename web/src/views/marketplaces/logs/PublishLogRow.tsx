// One publish record of the logs: its product, the last send and batch, the fix cards
// read from the marketplace's message, the last readiness check and the row's actions.

import { RefreshCw } from 'lucide-react';
import type { PublishSyncRow } from '../../../api/listings';
import { ClippedText } from '../../../components/ClippedText';
import { reasonFirstText } from '../../../components/marketplaceReason';
import { publishStatusText, publishStatusTone } from '../../../components/stateWords';
import { formatDateTime } from '../../../format';
import { issueActionLabel, issueTarget, issueTargetLabel, readinessFixHint } from '../readiness/readinessText';
import { batchUnresolved, publishIssueCards } from './publishLogs';
import type { PublishLogsState } from './usePublishLogs';

const brandAndCategory = (r: PublishSyncRow) => `${r.brand || 'Marka yok'} · ${r.category_path || 'Kategori yok'}`;

export function PublishLogRow({ r, logs }: { r: PublishSyncRow; logs: PublishLogsState }) {
  const { checks, recheckId, resendId, openFix, openReadinessFix, recheck, resend } = logs;
  const unresolved = batchUnresolved(r);
  const check = checks.get(r.id);
  return (
    <article className="marketplace-publish-sync-row" data-testid={`log-row-${r.id}`}>
      <div className="log-row-head">
        <small>Ürün #{r.product_id}</small>
        <ClippedText as="strong" text={r.product_name} />
        <ClippedText as="small" text={brandAndCategory(r)} />
      </div>
      <div className="log-row-status">
        <span className={`status-pill publish-sync-status ${publishStatusTone(r.last_publish_status ?? '')}`}>
          {publishStatusText(r.last_publish_status ?? '')}
        </span>
        <small>
          {r.last_published_at ? `Son gönderim: ${formatDateTime(r.last_published_at)}` : 'Gönderim tarihi yok'}
        </small>
        <small>
          Toplu işlem no <b>{r.last_publish_batch_id ?? '-'}</b> · Durum: {r.last_publish_batch_status ?? '-'}
          {r.last_publish_batch_checked_at ? ` · ${formatDateTime(r.last_publish_batch_checked_at)}` : ''}
        </small>
      </div>
      <div className="log-row-message">
        <small>Trendyol kayıt {r.external_product_id ?? '-'}</small>
        <p className="text-wrap">{reasonFirstText(r.last_publish_message) || 'Mesaj yok'}</p>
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
                    : 'Toplu Sonucu Kontrol Et'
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
          {recheckId === r.id ? 'Kuyruğa alınıyor' : 'Toplu Sonucu Kontrol Et'}
        </button>
      </div>
    </article>
  );
}
