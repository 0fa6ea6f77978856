// Queueing the ready products of a page at once: the bar that picks and queues them, and
// the result of the last batch with a button to the fix of each refusal.

import type { ProductReadinessRow } from '../../../api/readiness';
import { WorkerOffNote } from '../../../components/jobs/WorkerOffNote';
import { readyIds, togglePage } from './readiness';
import type { ReadinessFollow } from './readinessFollow';
import { firstEnqueueIssue, issueActionLabel, issueTargetLabel, productFix } from './readinessText';
import type { ReadinessState } from './useReadiness';

const SHOWN_FAILURES = 8;

/** The page's ready products: pick them all, and queue the ones picked. */
export function ReadinessBulkBar({ items, state }: { items: readonly ProductReadinessRow[]; state: ReadinessState }) {
  const { ticked, bulkRunning, queueingId, previewingId } = state;
  const pageReady = readyIds(items);
  const tickedReady = pageReady.filter((id) => ticked.has(id)).length;
  if (pageReady.length === 0) return null;
  return (
    <div className="readiness-bulk-bar">
      <label>
        <input
          type="checkbox"
          checked={tickedReady === pageReady.length}
          disabled={bulkRunning || queueingId !== null || previewingId !== null}
          onChange={() => state.setTicked(togglePage(ticked, items))}
        />
        Bu sayfadaki hazır ürünleri seç
      </label>
      <span>{tickedReady} hazır ürün seçili</span>
      <button
        type="button"
        className="primary-action"
        disabled={bulkRunning || tickedReady === 0 || queueingId !== null}
        onClick={() => void state.queueTicked()}
      >
        {bulkRunning ? 'Kuyruğa Alınıyor' : 'Seçilenleri Kuyruğa Al'}
      </button>
    </div>
  );
}

/** The last batch's figures and its first refusals. */
export function ReadinessBulkResult({
  items,
  state,
  follow,
}: {
  items: readonly ProductReadinessRow[];
  state: ReadinessState;
  follow: ReadinessFollow;
}) {
  const bulk = state.bulkResult;
  if (!bulk) return null;
  return (
    <div
      className={`product-readiness-batch-result ${bulk.failed_count > 0 ? 'has-failures' : 'success'}`}
      data-testid="readiness-bulk-result"
    >
      <div className="readiness-batch-head">
        <strong>Toplu İşlem Sonucu</strong>
        <span>{bulk.queued_count} ürün kuyruğa alındı</span>
        <button type="button" className="ghost-action" onClick={state.clearBulkResult}>
          Kapat
        </button>
      </div>
      <dl className="readiness-batch-figures">
        <div>
          <dt>Seçilen</dt>
          <dd>{bulk.requested_count}</dd>
        </div>
        <div>
          <dt>Başarılı</dt>
          <dd>{bulk.queued_count}</dd>
        </div>
        <div>
          <dt>Hatalı</dt>
          <dd>{bulk.failed_count}</dd>
        </div>
      </dl>
      {bulk.queued_count > 0 && <WorkerOffNote />}
      {bulk.failures.slice(0, SHOWN_FAILURES).map((failure) => {
        const item = items.find((candidate) => candidate.product_id === failure.product_id);
        const issue = firstEnqueueIssue(failure.error, item);
        return (
          <div key={failure.product_id} className="readiness-batch-failure">
            <span>Ürün #{failure.product_id}</span>
            <span className="text-wrap" title={failure.error}>
              {failure.error}
            </span>
            <button
              type="button"
              className="secondary-soft-action"
              onClick={() =>
                item
                  ? follow.text(issue, item)
                  : follow.fix(productFix(failure.product_id, 'Hatayı düzeltip hazırlığı tekrar kontrol edin.'))
              }
            >
              {item ? issueActionLabel(issue) : issueTargetLabel('products')}
            </button>
          </div>
        );
      })}
      {bulk.failures.length > SHOWN_FAILURES && (
        <p className="muted-note">+{bulk.failures.length - SHOWN_FAILURES} hata daha</p>
      )}
    </div>
  );
}
