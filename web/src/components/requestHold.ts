// The marketplace's Retry-After hold as a seller reads it: the native text names the end of
// the wait as a UTC stamp; the interface says it once, as a local time of day with its
// Turkish case ending ("18:38'e kadar bekleyin").

const HOLD = /Pazaryeri bu hesaba istek gönderilmesini (\S+) zamanına kadar bekletmemizi istedi \(Retry-After\); istekler o zaman yeniden gönderilecek\./g;

// The dative ending after the last spoken word of a number 0..59 ("otuz sekiz" → 'e).
const UNITS = ["'a", "'e", "'ye", "'e", "'e", "'e", "'ya", "'ye", "'e", "'a"];
const TENS = ['', "'a", "'ye", "'a", "'a", "'ye"];
function dative(value: number): string {
  if (value === 0) return "'a";
  return value % 10 === 0 ? TENS[value / 10]! : UNITS[value % 10]!;
}

const two = (n: number) => String(n).padStart(2, '0');

/** "18:38'e": the local time of day of `instant`, with the ending its spoken form takes. */
export function untilTimeText(instant: Date): string {
  const hour = instant.getHours();
  const minute = instant.getMinutes();
  return `${two(hour)}:${two(minute)}${dative(minute === 0 ? hour : minute)}`;
}

/** The text with each hold said in local time, and said once however often it came. */
export function readableHoldText(text: string): string {
  let said = false;
  return text
    .replace(HOLD, (_whole, stamp: string) => {
      const until = new Date(stamp);
      if (Number.isNaN(until.getTime())) return _whole;
      if (said) return '';
      said = true;
      return `Pazaryeri istek sınırı koydu: ${untilTimeText(until)} kadar bekleyin; işler o saatte yeniden gönderilir.`;
    })
    .replace(/\s{2,}/g, ' ')
    .trim();
}
