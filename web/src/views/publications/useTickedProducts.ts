// The products ticked in the matrix for a bulk action. The ticks follow the shown
// products: a product the filters hide loses its tick.

import { useEffect, useState } from 'react';
import type { MarketplacePublicationProductRow } from '../../api/listings';

export interface TickedProducts {
  ticked: ReadonlySet<number>;
  /** The shown products that are ticked, in the order shown. */
  tickedShown: MarketplacePublicationProductRow[];
  allTicked: boolean;
  /** Ticks every shown product, or clears the ticks when all are ticked. */
  toggleAll: () => void;
  toggle: (productId: number) => void;
}

export function useTickedProducts(shown: readonly MarketplacePublicationProductRow[]): TickedProducts {
  const [ticked, setTicked] = useState<ReadonlySet<number>>(new Set());

  useEffect(() => {
    setTicked((current) => {
      const kept = new Set(shown.filter((p) => current.has(p.product_id)).map((p) => p.product_id));
      return kept.size === current.size ? current : kept;
    });
  }, [shown]);

  const tickedShown = shown.filter((p) => ticked.has(p.product_id));
  const allTicked = shown.length > 0 && tickedShown.length === shown.length;
  const toggleAll = () => setTicked(allTicked ? new Set() : new Set(shown.map((p) => p.product_id)));
  const toggle = (productId: number) =>
    setTicked((current) => {
      const next = new Set(current);
      if (next.has(productId)) next.delete(productId);
      else next.add(productId);
      return next;
    });
  return { ticked, tickedShown, allTicked, toggleAll, toggle };
}
