// The rows a long table draws now. A page that arrives on an empty table draws its first
// rows at once and the rest a step a frame after them, so the first rows show before the
// whole page is rendered and laid out, and no frame lays out the whole page. A list
// that replaces a table drawn whole is drawn whole at once, which keeps the table's height
// and the reader's scroll.

import { startTransition, useEffect, useState } from 'react';

/** Rows drawn in the first frame: more than a tall window shows of the pool's table. */
export const FIRST_DRAWN_ROWS = 10;
/** Rows added in each next frame. */
export const DRAWN_ROWS_STEP = 40;

interface Drawn<T> {
  rows: readonly T[];
  count: number;
}

/** How many rows of a new list to draw at once, after the `previous` drawing. */
export function firstDrawnCount(previous: Drawn<unknown>, length: number, first: number): number {
  if (previous.count === 0) return Math.min(length, first);
  if (previous.count < previous.rows.length) return Math.min(length, previous.count);
  return length;
}

export function useDrawnRows<T>(rows: readonly T[], first = FIRST_DRAWN_ROWS, step = DRAWN_ROWS_STEP): readonly T[] {
  const [drawn, setDrawn] = useState<Drawn<T>>(() => ({ rows, count: Math.min(rows.length, first) }));
  let current = drawn;
  if (drawn.rows !== rows) {
    current = { rows, count: firstDrawnCount(drawn, rows.length, first) };
    setDrawn(current);
  }
  useEffect(() => {
    if (current.count >= current.rows.length) return;
    const { rows: list, count } = current;
    const frame = requestAnimationFrame(() =>
      startTransition(() =>
        setDrawn((now) => (now.rows === list && now.count === count ? { rows: list, count: count + step } : now)),
      ),
    );
    return () => cancelAnimationFrame(frame);
  }, [current, step]);
  return current.count >= rows.length ? rows : rows.slice(0, current.count);
}
