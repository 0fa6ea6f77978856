// The pool's ticked rows and "select all matching": every product of the list's filter,
// not only the shown page.

import { useEffect, useState } from 'react';
import type { ProductListRequest, ProductListRow } from '../../api/products';
import { keepListed, toggled } from './productPool';

export type AllMatching = { request: ProductListRequest; count: number };

export function usePoolTicks(products: readonly ProductListRow[], listRequest: ProductListRequest) {
  const [ticked, setTicked] = useState<ReadonlySet<number>>(new Set());
  const [allMatching, setAllMatching] = useState<AllMatching | null>(null);

  // Ticked ids that are no longer listed leave the set; a new list ends "all matching".
  useEffect(() => {
    setTicked((current) => keepListed(current, products));
    setAllMatching((current) => (current === null ? current : null));
  }, [products]);

  const toggle = (id: number) => {
    setAllMatching(null);
    setTicked((current) => toggled(current, id));
  };
  const setAllTicked = (all: boolean) => {
    setAllMatching(null);
    setTicked(all ? new Set(products.map((p) => p.id)) : new Set());
  };
  const selectAllMatching = (count: number) => {
    setTicked(new Set(products.map((p) => p.id)));
    setAllMatching({ request: listRequest, count });
  };

  return { ticked, setTicked, allMatching, setAllMatching, toggle, setAllTicked, selectAllMatching };
}
