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
  const counts = { pending: 910, queued: 5, completed: 40, failed: 90 };

  it('are the totals whatever the list shows', () => {
    expect(changeFigures([], counts)).toEqual({ ...counts, cut: false });
    expect(changeFigures(Array.from({ length: LISTED_CHANGE_LIMIT }), counts)).toEqual({ ...counts, cut: true });
  });

  it('are none until the totals are read', () => {
    expect(changeFigures([{ status: 'pending' }], null)).toBeNull();
  });
});
