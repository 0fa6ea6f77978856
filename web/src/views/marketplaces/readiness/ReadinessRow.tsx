// One product of the readiness list: its pick box, its identity, its problems and warnings
// each with the button that leads to the fix, and its preview and queue buttons.

import type { ProductReadinessRow } from '../../../api/readiness';
import { brandAndCategory, isReady } from './readiness';
import type { ReadinessFollow } from './readinessFollow';
import { ReadinessIssue } from './ReadinessIssue';
import { readinessNotes } from './readinessText';
import type { ReadinessState } from './useReadiness';

const SHOWN_ISSUES = 4;
const SHOWN_WARNINGS = 2;

export function ReadinessRow({
  item,
  state,
  follow,
}: {
  item: ProductReadinessRow;
  state: ReadinessState;
  follow: ReadinessFollow;
}) {
  const { ticked, bulkRunning, queueingId, previewingId } = state;
  const ready = isReady(item);
  const line = brandAndCategory(item);
  const toggle = () => {
    const next = new Set(ticked);
    if (next.has(item.product_id)) next.delete(item.product_id);
    else next.add(item.product_id);
    state.setTicked(next);
  };
  return (
    <li className={`product-readiness-row ${item.readiness_status}`} data-testid="readiness-row">
      <label className="readiness-pick">
        <input
          type="checkbox"
          checked={ticked.has(item.product_id)}
          disabled={!ready || bulkRunning || queueingId !== null}
          onChange={toggle}
        />
        {ready ? 'Seç' : 'Eksik'}
      </label>
      <div className="readiness-product">
        <span className="muted-note">Ürün #{item.product_id}</span>
        <strong className="truncate" title={item.name}>
          {item.name}
        </strong>
        <span className="truncate muted-note" title={line}>
          {line}
        </span>
        <span className="muted-note">
          {item.variant_count} varyant · {item.image_count} görsel
        </span>
      </div>
      <ReadinessIssues item={item} ready={ready} follow={follow} state={state} />
      <div className="readiness-actions">
        <button
          type="button"
          className="ghost-action"
          disabled={!ready || previewingId === item.product_id || queueingId !== null || bulkRunning}
          onClick={() => void state.previewItem(item.product_id)}
        >
          {previewingId === item.product_id ? 'Hazırlanıyor' : 'Payload Önizle'}
        </button>
        <button
          type="button"
          className="primary-action"
          disabled={!ready || queueingId === item.product_id || previewingId !== null || bulkRunning}
          onClick={() => void state.queueItem(item.product_id)}
        >
          {queueingId === item.product_id ? 'Kuyruğa Alınıyor' : 'Kuyruğa Al'}
        </button>
      </div>
    </li>
  );
}

/** The product's first problems and warnings, each with the button to its fix. */
function ReadinessIssues({
  item,
  ready,
  follow,
  state,
}: {
  item: ProductReadinessRow;
  ready: boolean;
  follow: ReadinessFollow;
  state: ReadinessState;
}) {
  const notes = readinessNotes(item.missing_fields);
  const issue = (text: string, key: string, warning: boolean) => (
    <ReadinessIssue key={key} text={text} warning={warning} item={item} state={state} onFollow={() => follow.text(text, item)} />
  );
  return (
    <div className="readiness-issues">
      <span className={ready ? 'chip' : 'chip danger'}>{ready ? 'Hazır' : 'Eksik var'}</span>
      {notes.issues.length === 0 ? (
        <span className="muted-note">Trendyol gönderimi için temel kontroller tamam.</span>
      ) : (
        notes.issues.slice(0, SHOWN_ISSUES).map((text, index) => issue(text, String(index), false))
      )}
      {notes.issues.length > SHOWN_ISSUES && (
        <span className="muted-note">+{notes.issues.length - SHOWN_ISSUES} eksik daha</span>
      )}
      {notes.warnings.slice(0, SHOWN_WARNINGS).map((text, index) => issue(text, `w${index}`, true))}
      {notes.warnings.length > SHOWN_WARNINGS && (
        <span className="muted-note">+{notes.warnings.length - SHOWN_WARNINGS} uyarı daha</span>
      )}
    </div>
  );
}
