import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { readableHoldText, untilTimeText } from './requestHold';

// Local time is fixed for these tables: Istanbul is UTC+3 all year.
const originalTz = process.env.TZ;
beforeAll(() => {
  process.env.TZ = 'Europe/Istanbul';
});
afterAll(() => {
  process.env.TZ = originalTz;
});

const hold = (stamp: string) =>
  `Pazaryeri bu hesaba istek gönderilmesini ${stamp} zamanına kadar bekletmemizi istedi (Retry-After); istekler o zaman yeniden gönderilecek.`;

describe('a Retry-After hold in local time', () => {
  it.each<[string, string]>([
    ['2026-03-02T15:38:00+00:00', "18:38'e"],
    ['2026-03-02T15:40:00+00:00', "18:40'a"],
    ['2026-03-02T15:06:00+00:00', "18:06'ya"],
    ['2026-03-02T15:00:00+00:00', "18:00'e"],
    ['2026-03-02T16:00:00+00:00', "19:00'a"],
    ['2026-03-02T15:52:00+00:00', "18:52'ye"],
  ])('%s reads %s', (stamp, text) => {
    expect(untilTimeText(new Date(stamp))).toBe(text);
  });

  it('says the wait once, and leaves other words as they came', () => {
    const stamp = '2026-03-02T15:38:00+00:00';
    expect(readableHoldText(`${hold(stamp)} ${hold(stamp)}`)).toBe(
      "Pazaryeri istek sınırı koydu: 18:38'e kadar bekleyin; işler o saatte yeniden gönderilir.",
    );
    expect(readableHoldText('HTTP 500')).toBe('HTTP 500');
    expect(readableHoldText(hold('yarın'))).toBe(hold('yarın'));
  });
});
