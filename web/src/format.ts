// Display formats shared by every view: dates and times in the Turkish layout (local
// time), money and counts with Turkish digit grouping.

const STAMP =
  /^(\d{4})-(\d{2})-(\d{2})[Tt ](\d{2}):(\d{2}):(\d{2})(?:\.(\d{0,9}))?(?:([Zz])|([+-])(\d{2}):(\d{2}))?$/;

/**
 * Reads a time stamp of the native side by hand: RFC 3339 ("2026-01-02T03:04:05.123+00:00",
 * 0 to 9 fraction digits, "Z" or an offset) and the seed form "2026-01-02 03:04:05" (UTC).
 * Answers the instant in milliseconds, or null when the text is no such stamp.
 */
export function parseTimestamp(text: string): number | null {
  const match = STAMP.exec(text.trim());
  if (!match) return null;
  const [year, month, day, hour, minute, second] = match.slice(1, 7).map(Number) as [
    number, number, number, number, number, number,
  ];
  const fraction = match[7] ?? '';
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return null;
  if (hour > 23 || minute > 59 || second > 59) return null;
  let offsetMinutes = 0;
  if (match[9] !== undefined) {
    const offsetHours = Number(match[10]);
    const offsetMins = Number(match[11]);
    if (offsetHours > 23 || offsetMins > 59) return null;
    offsetMinutes = (match[9] === '-' ? -1 : 1) * (offsetHours * 60 + offsetMins);
  }
  const millis = fraction === '' ? 0 : Math.floor(Number(`0.${fraction}`) * 1000);
  return Date.UTC(year, month - 1, day, hour, minute, second, millis) - offsetMinutes * 60_000;
}

function daysInMonth(year: number, month: number): number {
  return new Date(Date.UTC(year, month, 0)).getUTCDate();
}

function two(value: number): string {
  return String(value).padStart(2, '0');
}

function localParts(instant: number) {
  const date = new Date(instant);
  return {
    day: two(date.getDate()),
    month: two(date.getMonth() + 1),
    year: String(date.getFullYear()).padStart(4, '0'),
    hour: two(date.getHours()),
    minute: two(date.getMinutes()),
    second: two(date.getSeconds()),
  };
}

/** dd.MM.yyyy HH:mm in local time; "-" for no text; a text that is no stamp unchanged. */
export function formatDateTime(text: string | null | undefined): string {
  if (text === null || text === undefined || text === '') return '-';
  const instant = parseTimestamp(text);
  if (instant === null) return text;
  const p = localParts(instant);
  return `${p.day}.${p.month}.${p.year} ${p.hour}:${p.minute}`;
}

/** dd.MM HH:mm in local time; "-" for no text; a text that is no stamp unchanged. */
export function formatShortDateTime(text: string | null | undefined): string {
  if (text === null || text === undefined || text === '') return '-';
  const instant = parseTimestamp(text);
  if (instant === null) return text;
  const p = localParts(instant);
  return `${p.day}.${p.month} ${p.hour}:${p.minute}`;
}

/** HH:mm:ss of a moment in local time. */
export function formatTimeOfDay(moment: Date): string {
  const p = localParts(moment.getTime());
  return `${p.hour}:${p.minute}:${p.second}`;
}

const countFormat = new Intl.NumberFormat('tr-TR', { maximumFractionDigits: 2, useGrouping: true, signDisplay: 'negative' });
const moneyFormat = new Intl.NumberFormat('tr-TR', {
  minimumFractionDigits: 2,
  maximumFractionDigits: 2,
  useGrouping: true,
  signDisplay: 'negative',
});

/** A count with Turkish grouping (12.500), at most two decimals after a comma. */
export function formatCount(value: number | null | undefined): string {
  if (value === null || value === undefined || !Number.isFinite(value)) return '-';
  return countFormat.format(value);
}

/** An amount with two decimals in the Turkish layout, then "TL" for TRY or the code. */
export function formatMoney(amount: number | null | undefined, currency: string | null | undefined): string {
  if (amount === null || amount === undefined || !Number.isFinite(amount)) return '-';
  const code = currency === 'TRY' ? 'TL' : (currency ?? '');
  const text = moneyFormat.format(amount);
  return code === '' ? text : `${text} ${code}`;
}
