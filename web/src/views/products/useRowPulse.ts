// The selected row pulses and, once it is drawn, scrolls into view when it is out of it.
// A row in view stays where it is: a dialog opened from it must not move the page behind.

import { useEffect, useRef, useState } from 'react';
import type { ProductListRow } from '../../api/products';

export function useRowPulse(
  selectedProductId: number | null,
  products: readonly ProductListRow[],
  selectedDrawn: boolean,
) {
  const [pulseId, setPulseId] = useState<number | null>(null);
  const rowRefs = useRef(new Map<number, HTMLTableRowElement>());

  useEffect(() => {
    if (selectedProductId === null || !selectedDrawn) return;
    const element = rowRefs.current.get(selectedProductId);
    if (!element) return;
    setPulseId(selectedProductId);
    const frame = requestAnimationFrame(() => element.scrollIntoView({ block: 'nearest', behavior: 'smooth' }));
    const id = selectedProductId;
    const timer = window.setTimeout(() => setPulseId((current) => (current === id ? null : current)), 1800);
    return () => {
      cancelAnimationFrame(frame);
      window.clearTimeout(timer);
    };
  }, [selectedProductId, products, selectedDrawn]);

  return { pulseId, rowRefs };
}
