import { describe, expect, it } from 'vitest';
import { firstDrawnCount } from './useDrawnRows';

const page = (length: number) => Array.from({ length }, (_, i) => i);

describe('firstDrawnCount', () => {
  it.each([
    ['an empty table begins with the first rows', { rows: [], count: 0 }, 200, 10],
    ['an empty table draws a short list whole', { rows: [], count: 0 }, 4, 4],
    ['a table still drawing keeps what it drew', { rows: page(200), count: 50 }, 200, 50],
    ['a table still drawing shows no more rows than the new list has', { rows: page(200), count: 50 }, 30, 30],
    ['a table drawn whole is replaced whole (its scroll stays)', { rows: page(200), count: 200 }, 200, 200],
    ['a table drawn whole takes a longer list whole', { rows: page(3), count: 3 }, 200, 200],
  ])('%s', (_, previous, length, expected) => {
    expect(firstDrawnCount(previous, length, 10)).toBe(expected);
  });
});
