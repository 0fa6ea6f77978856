// What a finished order import says: read orders (the bar at its end), nothing to read
// (no active account: the neutral tone and the way to Pazaryerleri, never a green
// "tamamlandı · %100"), or a wait the marketplace asked for (the waiting tone, with the
// local time each held account may be read again).

import type { OrderImportProgress, OrderImportResult } from '../../api/orders';
import { heldUntilText } from '../../components/requestHold';

/** How the card stands after an import: its phase picks the tone and what it shows. */
export type ImportPhase = 'complete' | 'empty' | 'held';

/** The card's record of a finished import, beside the event record while one runs. */
export interface ImportOutcome extends OrderImportProgress {
  phase: ImportPhase;
  /** A line per held account, with when it may be read again. */
  heldLines: string[];
}

export const NO_ACCOUNT_TEXT =
  'Siparişleri okumak için Pazaryerleri görünümünde bir pazaryeri hesabı ekleyip etkinleştirin.';

/** "Trendyol - Mağaza: 18:38'e kadar bekletiliyor" of each account the marketplace holds. */
export function heldAccountLines(result: Pick<OrderImportResult, 'held_accounts'>, now: Date = new Date()): string[] {
  return (result.held_accounts ?? []).map((note) => {
    const until = heldUntilText(note.held_until, now) ?? 'bir süre bekletiliyor';
    return `${note.marketplace_name} - ${note.account_name}: ${until}; siparişleri o zaman yeniden içe aktarın.`;
  });
}

export function importOutcome(result: OrderImportResult, now: Date = new Date()): ImportOutcome {
  const heldLines = heldAccountLines(result, now);
  const held = result.held_accounts?.length ?? 0;
  const phase: ImportPhase =
    result.marketplace_count === 0 ? 'empty' : held > 0 && held === result.marketplace_count ? 'held' : 'complete';
  return {
    phase,
    message: result.message,
    current: result.order_count,
    total: Math.max(result.order_count, 1),
    percent: 100,
    heldLines,
  };
}

/** The title of a finished import's card. */
export function outcomeTitle(outcome: ImportOutcome): string {
  if (outcome.phase === 'empty') return 'İçe aktarılacak hesap yok';
  if (outcome.phase === 'held') return 'Sipariş içe aktarımı bekliyor';
  return 'Sipariş importu tamamlandı';
}

/** The tone of the import's answer beside the top buttons. */
export function outcomeTone(outcome: ImportOutcome): 'success' | 'neutral' | 'waiting' {
  if (outcome.phase === 'empty') return 'neutral';
  return outcome.heldLines.length > 0 ? 'waiting' : 'success';
}
