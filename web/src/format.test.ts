import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { formatCount, formatDateTime, formatMoney, formatShortDateTime, formatTimeOfDay, parseTimestamp } from './format';

// Local time is fixed for these tables; the stamps are UTC, Istanbul is UTC+3 all year.
const originalTz = process.env.TZ;
beforeAll(() => {
  process.env.TZ = 'Europe/Istanbul';
});
afterAll(() => {
  process.env.TZ = originalTz;
});

describe('parseTimestamp', () => {
  it.each([
    ['2026-01-02T03:04:05+00:00', Date.UTC(2026, 0, 2, 3, 4, 5)],
    ['2026-01-02T03:04:05.5+00:00', Date.UTC(2026, 0, 2, 3, 4, 5, 500)],
    ['2026-01-02T03:04:05.123456789+00:00', Date.UTC(2026, 0, 2, 3, 4, 5, 123)],
    ['2026-01-02T03:04:05.+00:00', Date.UTC(2026, 0, 2, 3, 4, 5)],
    ['2026-01-02T03:04:05Z', Date.UTC(2026, 0, 2, 3, 4, 5)],
    ['2026-01-02T03:04:05+03:00', Date.UTC(2026, 0, 2, 0, 4, 5)],
    ['2026-01-02T03:04:05-01:30', Date.UTC(2026, 0, 2, 4, 34, 5)],
    ['2026-01-02 03:04:05', Date.UTC(2026, 0, 2, 3, 4, 5)],
    ['2024-02-29 23:59:59', Date.UTC(2024, 1, 29, 23, 59, 59)],
  ])('reads %s', (text, expected) => {
    expect(parseTimestamp(text)).toBe(expected);
  });

  it.each([
    'not a date',
    '2026-01-02',
    '2026-13-01T00:00:00Z',
    '2025-02-29 00:00:00',
    '2026-01-02T24:00:00Z',
    '2026-01-02T03:04:60Z',
    '2026-01-02T03:04:05.1234567890Z',
    '2026-01-02T03:04:05+0300',
    '12/01/2026 10:00',
    'Tue, 15 Dec 2026 04:25:18 GMT',
  ])('refuses %s', (text) => {
    expect(parseTimestamp(text)).toBeNull();
  });
});

describe('formatDateTime and formatShortDateTime', () => {
  it.each([
    ['2026-01-02T03:04:05+00:00', '02.01.2026 06:04', '02.01 06:04'],
    ['2026-12-31T22:30:00.000001+00:00', '01.01.2027 01:30', '01.01 01:30'],
    ['2026-06-09 21:05:00', '10.06.2026 00:05', '10.06 00:05'],
  ])('shows %s in local time', (text, long, short) => {
    expect(formatDateTime(text)).toBe(long);
    expect(formatShortDateTime(text)).toBe(short);
  });

  it.each([
    [null, '-'],
    [undefined, '-'],
    ['', '-'],
    ['yarın', 'yarın'],
    ['2026-02-30 10:00:00', '2026-02-30 10:00:00'],
  ])('shows %s as %s', (text, shown) => {
    expect(formatDateTime(text)).toBe(shown);
    expect(formatShortDateTime(text)).toBe(shown);
  });

  it('shows the time of day with seconds', () => {
    expect(formatTimeOfDay(new Date(Date.UTC(2026, 0, 1, 5, 6, 7)))).toBe('08:06:07');
  });
});

describe('formatMoney', () => {
  it.each([
    [1234.5, 'TRY', '1.234,50 TL'],
    [1234.5, 'EUR', '1.234,50 EUR'],
    [0, 'USD', '0,00 USD'],
    [1234567.891, 'TRY', '1.234.567,89 TL'],
    [-12.5, 'TRY', '-12,50 TL'],
    [-0.001, 'TRY', '0,00 TL'],
    [999.999, 'GBP', '1.000,00 GBP'],
    [10, 'try', '10,00 try'],
  ])('formats %s %s', (amount, currency, shown) => {
    expect(formatMoney(amount, currency)).toBe(shown);
  });

  it('shows "-" for a missing amount', () => {
    expect(formatMoney(null, 'TRY')).toBe('-');
    expect(formatMoney(Number.NaN, 'TRY')).toBe('-');
  });
});

describe('formatCount', () => {
  it.each([
    [0, '0'],
    [999, '999'],
    [1000, '1.000'],
    [12500, '12.500'],
    [1234567, '1.234.567'],
    [2.5, '2,5'],
    [1.239, '1,24'],
  ])('formats %s', (value, shown) => {
    expect(formatCount(value)).toBe(shown);
  });
});
