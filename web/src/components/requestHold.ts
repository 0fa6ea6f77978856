// When a wait ends, as a seller reads it: the native side sends the end as a stamp in a
// field (a job's `next_run_at`, an import's `held_until`), and the interface says it once,
// as a local time of day with the Turkish case ending its spoken form takes
// ("18:38'de yeniden denenecek", "18:38'e kadar").

import { formatDateTime } from '../format';

// The endings after the last spoken word of a number 0..59 ("otuz sekiz" → 'e, 'de).
const DATIVE_UNITS = ["'a", "'e", "'ye", "'e", "'e", "'e", "'ya", "'ye", "'e", "'a"];
const DATIVE_TENS = ["'a", "'a", "'ye", "'a", "'a", "'ye"];
const LOCATIVE_UNITS = ["'da", "'de", "'de", "'te", "'te", "'te", "'da", "'de", "'de", "'da"];
const LOCATIVE_TENS = ["'da", "'da", "'de", "'da", "'ta", "'de"];

function ending(spoken: number, units: readonly string[], tens: readonly string[]): string {
  return spoken % 10 !== 0 ? units[spoken % 10]! : tens[Math.floor(spoken / 10)]!;
}

// "18:38", or "19.12.2026 18:38" when the instant is not on the day of `now`; and the
// number whose spoken form ends it (the minutes, or the hour on the full hour).
function clockText(instant: Date, now: Date): { text: string; spoken: number } {
  const stamp = formatDateTime(instant.toISOString());
  const sameDay = stamp.slice(0, 10) === formatDateTime(now.toISOString()).slice(0, 10);
  const minute = instant.getMinutes();
  return { text: sameDay ? stamp.slice(-5) : stamp, spoken: minute === 0 ? instant.getHours() : minute };
}

const instantOf = (stamp: string | Date): Date | null => {
  const instant = stamp instanceof Date ? stamp : new Date(stamp);
  return Number.isNaN(instant.getTime()) ? null : instant;
};

/** "18:38'e": the local time of `stamp` with its dative ending; null for no time. */
export function untilTimeText(stamp: string | Date, now: Date = new Date()): string | null {
  const instant = instantOf(stamp);
  if (!instant) return null;
  const clock = clockText(instant, now);
  return `${clock.text}${ending(clock.spoken, DATIVE_UNITS, DATIVE_TENS)}`;
}

/** "18:38'de": the local time of `stamp` with its locative ending; null for no time. */
export function atTimeText(stamp: string | Date, now: Date = new Date()): string | null {
  const instant = instantOf(stamp);
  if (!instant) return null;
  const clock = clockText(instant, now);
  return `${clock.text}${ending(clock.spoken, LOCATIVE_UNITS, LOCATIVE_TENS)}`;
}

/** "18:38'de yeniden denenecek" for a planned retry; null for none. */
export function retryText(stamp: string | null | undefined, now: Date = new Date()): string | null {
  const at = stamp ? atTimeText(stamp, now) : null;
  return at ? `${at} yeniden denenecek` : null;
}

/** "18:38'e kadar bekletiliyor" for a marketplace's hold; null for none. */
export function heldUntilText(stamp: string | null | undefined, now: Date = new Date()): string | null {
  const until = stamp ? untilTimeText(stamp, now) : null;
  return until ? `${until} kadar bekletiliyor` : null;
}
