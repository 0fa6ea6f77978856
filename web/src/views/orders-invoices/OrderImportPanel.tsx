// The order import's pieces of the view: the panel with its date range and record limit
// beside the workflow's steps, and the progress card of a running import.

import type { OrderImportProgress } from '../../api/orders';
import { formatCount } from '../../format';
import { useViewPlace } from '../../frame/links';
import { DAYS_BACK_OPTIONS, progressTitle, progressWidth } from './ordersInvoices';
import { NO_ACCOUNT_TEXT, outcomeTitle, type ImportOutcome } from './orderImportOutcome';
import type { OrdersInvoicesState } from './useOrdersInvoices';

const STEPS = [
  ['Siparişleri içeri al', 'Aktif pazaryerlerinden son siparişler okunur.'],
  ['Ürün eşleşmesini kontrol et', 'Barkod/SKU ile ürün havuzu bağlantısı izlenir.'],
  ['Fatura taslağı oluştur', 'Bekleyen siparişler sağlayıcıya hazırlanır.'],
  ['Pazaryerine gönder', 'Fatura linkleri siparişe işlenir.'],
] as const;

export function OrderImportPanel({ state, busy }: { state: OrdersInvoicesState; busy: boolean }) {
  return (
    <section className="panel orders-workflow-panel">
      <span className="section-kicker">Sipariş operasyonu</span>
      <h2>Önce siparişi içeri al, sonra fatura ve gönderim akışını yürüt.</h2>
      <p className="text-wrap">
        Siparişler pazaryerinden okunur, yerel ürün havuzundaki kayıtlarla kontrol edilir ve fatura adımlarına hazırlanır.
      </p>
      <div className="orders-import-options" role="group" aria-label="Sipariş import ayarları">
        <label>
          Tarih aralığı
          <select value={state.orderImportDaysBack} disabled={busy} onChange={(e) => state.setOrderImportDaysBack(e.target.value)}>
            {DAYS_BACK_OPTIONS.map((option) => (
              <option key={option.value} value={option.value}>
                {option.label}
              </option>
            ))}
          </select>
        </label>
        <label>
          Maksimum kayıt
          <input
            type="number"
            min={1}
            max={5000}
            step={50}
            value={state.orderImportLimit}
            disabled={busy}
            onChange={(e) => state.setOrderImportLimit(e.target.value)}
          />
        </label>
      </div>
      <ol className="orders-steps">
        {STEPS.map(([title, note], index) => (
          <li key={title}>
            <span>{index + 1}</span>
            <strong>{title}</strong>
            <small>{note}</small>
          </li>
        ))}
      </ol>
    </section>
  );
}

export function ImportProgressCard({ progress }: { progress: OrderImportProgress | ImportOutcome }) {
  const width = progressWidth(progress);
  if (progress.phase === 'failed') {
    // A failed import reads nothing any more: its reason stands in place of the bar.
    return (
      <div className="panel orders-progress-card failed" role="alert" data-testid="orders-progress">
        <strong>{progressTitle(progress)}</strong>
        <p className="text-wrap">{progress.message}</p>
      </div>
    );
  }
  if ('heldLines' in progress && progress.phase !== 'complete') return <ImportOutcomeCard outcome={progress} />;
  const held = 'heldLines' in progress ? progress.heldLines : [];
  return (
    <div className="panel orders-progress-card" aria-live="polite" data-testid="orders-progress">
      <strong>{progressTitle(progress)}</strong>
      <p className="text-wrap">{progress.message}</p>
      <div className="orders-progress-track" role="progressbar" aria-valuemin={0} aria-valuemax={100} aria-valuenow={Math.round(width)}>
        <span style={{ width: `${width}%` }} />
      </div>
      <small>
        %{Math.round(width)} · {formatCount(progress.current)} / {formatCount(progress.total)}
      </small>
      <HeldLines lines={held} />
    </div>
  );
}

// An import that read nothing: no account (the neutral tone and the way to Pazaryerleri),
// or every account held by its marketplace (the waiting tone, with when).
function ImportOutcomeCard({ outcome }: { outcome: ImportOutcome }) {
  const { navigate } = useViewPlace();
  return (
    <div className={`panel orders-progress-card ${outcome.phase}`} role="status" data-testid="orders-progress">
      <strong>{outcomeTitle(outcome)}</strong>
      <p className="text-wrap">{outcome.message}</p>
      {outcome.phase === 'empty' && (
        <p className="text-wrap">
          {NO_ACCOUNT_TEXT}{' '}
          <button type="button" className="small-action neutral" onClick={() => navigate('marketplaces')}>
            Pazaryerlerine git
          </button>
        </p>
      )}
      <HeldLines lines={outcome.heldLines} />
    </div>
  );
}

function HeldLines({ lines }: { lines: readonly string[] }) {
  if (lines.length === 0) return null;
  return (
    <ul className="orders-held-lines" data-testid="orders-held">
      {lines.map((line) => (
        <li key={line} className="text-wrap">
          {line}
        </li>
      ))}
    </ul>
  );
}
