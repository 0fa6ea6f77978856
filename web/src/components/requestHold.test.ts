import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { atTimeText, heldUntilText, retryText, untilTimeText } from './requestHold';

// Local time is fixed for these tables: Istanbul is UTC+3 all year.
const originalTz = process.env.TZ;
beforeAll(() => {
  process.env.TZ = 'Europe/Istanbul';
});
afterAll(() => {
  process.env.TZ = originalTz;
});

const now = new Date('2026-03-02T12:00:00Z');

describe('the end of a wait in local time', () => {
  it.each<[string, string, string]>([
    ['2026-03-02T15:38:00+00:00', "18:38'e", "18:38'de"],
    ['2026-03-02T15:40:00+00:00', "18:40'a", "18:40'ta"],
    ['2026-03-02T15:06:00+00:00', "18:06'ya", "18:06'da"],
    ['2026-03-02T15:00:00+00:00', "18:00'e", "18:00'de"],
    ['2026-03-02T16:00:00+00:00', "19:00'a", "19:00'da"],
    ['2026-03-02T15:52:00+00:00', "18:52'ye", "18:52'de"],
    ['2026-03-02T12:03:00.262192353+00:00', "15:03'e", "15:03'te"],
  ])('%s reads %s / %s', (stamp, until, at) => {
    expect(untilTimeText(stamp, now)).toBe(until);
    expect(atTimeText(stamp, now)).toBe(at);
  });

  it('names the day when the wait ends on another one, and nothing for no time', () => {
    expect(retryText('2026-03-03T06:15:00+00:00', now)).toBe("03.03.2026 09:15'te yeniden denenecek");
    expect(heldUntilText('2026-03-02T15:38:00Z', now)).toBe("18:38'e kadar bekletiliyor");
    expect(retryText(null, now)).toBeNull();
    expect(retryText('yarın', now)).toBeNull();
    expect(heldUntilText(undefined, now)).toBeNull();
  });
});
