import { describe, expect, it } from 'vitest';
import type { EnqueueXmlPriceStockChangesResult, XmlPriceStockChangeRow } from '../../api/priceStock';
import {
  LISTED_CHANGE_LIMIT,
  changeFigures,
  changesRequest,
  enqueueMessage,
  keptSelection,
  toggledAllSelection,
  toggledSelection,
} from './priceStock';

const row = (id: number, status: string) => ({ id, status }) as XmlPriceStockChangeRow;

describe('the list request', () => {
  it.each([
    ['', 'pending', 'all', null],
    ['7', 'failed', 'stock', 7],
  ] as const)('source %j, status %s, type %s', (source, status, type, id) => {
    expect(changesRequest(source, status, type)).toEqual({ xml_source_id: id, status, change_type: type, limit: 300 });
  });
});

describe('the selection', () => {
  const rows = [row(1, 'pending'), row(2, 'failed'), row(3, 'completed'), row(4, 'queued')];

  it.each([
    [[1, 3, 9], [1]],
    [[2, 4], [2]],
    [[9], []],
  ])('of %j it keeps the listed pending and failed changes %j', (ids, kept) => {
    expect(keptSelection(ids, rows)).toEqual(kept);
  });

  it.each([
    [[1], 2, [1, 2]],
    [[1, 2], 1, [2]],
    [[], 5, [5]],
  ])('%j toggling %d gives %j', (ids, id, expected) => {
    expect(toggledSelection(ids, id)).toEqual(expected);
  });

  it.each([
    [[], [1, 2]],
    [[1], [1, 2]],
    [[1, 2], []],
  ])('the head checkbox over %j gives %j', (ids, expected) => {
    expect(toggledAllSelection(ids, rows)).toEqual(expected);
    expect(toggledAllSelection(ids, [])).toEqual([]);
  });
});

describe('the queueing message', () => {
  const result = (skipped: number) =>
    ({ message: '2 değişim kuyruğa alındı.', skipped_products: skipped }) as EnqueueXmlPriceStockChangesResult;

  it.each([
    [0, '2 değişim kuyruğa alındı.'],
    [3, '2 değişim kuyruğa alındı. Pazaryeri bağlantısı olmayan 3 değişim atlandı.'],
  ])('%d skipped', (skipped, text) => {
    expect(enqueueMessage(result(skipped))).toBe(text);
  });
});

describe('the figures', () => {
  const source = (id: number, pending: number, failed: number, queued: number) => ({
    id,
    pending_price_stock_changes: pending,
    failed_price_stock_changes: failed,
    queued_price_stock_changes: queued,
  });
  const sources = [source(1, 900, 80, 5), source(2, 10, 10, 0)];
  const rows = (pending: number, failed: number) => [
    ...Array.from({ length: pending }, () => ({ status: 'pending' })),
    ...Array.from({ length: failed }, () => ({ status: 'failed' })),
  ];

  it('counts the loaded rows of a whole list', () => {
    expect(changeFigures(rows(2, 0), sources, '')).toEqual({ pending: 2, failed: 0, queued: 0, completed: 0, cut: false });
  });

  it('takes the sources\' counts when the list is cut at its limit', () => {
    expect(LISTED_CHANGE_LIMIT).toBe(300);
    expect(changeFigures(rows(288, 12), sources, '')).toEqual({ pending: 910, failed: 90, queued: 5, completed: 0, cut: true });
    expect(changeFigures(rows(288, 12), sources, '2')).toMatchObject({ pending: 288, failed: 12, cut: true });
  });
});
