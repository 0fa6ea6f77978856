import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { OrderImportResult } from '../../api/orders';
import { importOutcome, outcomeTitle, outcomeTone } from './orderImportOutcome';

const originalTz = process.env.TZ;
beforeAll(() => {
  process.env.TZ = 'Europe/Istanbul';
});
afterAll(() => {
  process.env.TZ = originalTz;
});

const result = (over: Partial<OrderImportResult>): OrderImportResult => ({
  marketplace_count: 1,
  order_count: 0,
  item_count: 0,
  message: 'm',
  skipped_order_count: 0,
  skipped_orders: [],
  failed_accounts: [],
  demo_accounts: [],
  unfinished_accounts: [],
  held_accounts: [],
  ...over,
});
const held = (account: string) => ({
  marketplace_name: 'Trendyol',
  account_name: account,
  held_until: '2026-12-18T03:55:24.262192353+00:00',
});
const now = new Date('2026-12-18T03:40:00Z');

describe('a finished order import', () => {
  it.each<[string, Partial<OrderImportResult>, string, string, string[]]>([
    ['read', { order_count: 2 }, 'Sipariş importu tamamlandı', 'success', []],
    ['no account', { marketplace_count: 0 }, 'İçe aktarılacak hesap yok', 'neutral', []],
    [
      'every account held',
      { held_accounts: [held('Mağaza')] },
      'Sipariş içe aktarımı bekliyor',
      'waiting',
      ["Trendyol - Mağaza: 06:55'e kadar bekletiliyor; siparişleri o zaman yeniden içe aktarın."],
    ],
    [
      'one of two held',
      { marketplace_count: 2, order_count: 3, held_accounts: [held('İkinci')] },
      'Sipariş importu tamamlandı',
      'waiting',
      ["Trendyol - İkinci: 06:55'e kadar bekletiliyor; siparişleri o zaman yeniden içe aktarın."],
    ],
  ])('%s', (_case, over, title, tone, lines) => {
    const outcome = importOutcome(result(over), now);
    expect(outcomeTitle(outcome)).toBe(title);
    expect(outcomeTone(outcome)).toBe(tone);
    expect(outcome.heldLines).toEqual(lines);
    // The hold's time is said once, in local time, never as the raw stamp.
    expect(lines.join(' ')).not.toMatch(/T03:55|\.\./);
  });
});
