// The local catalogue search of one decision row of the source wizard.

import { useEffect, useRef, useState } from 'react';
import { call } from '../../../api/commands';
import type { CatalogKind } from './catalogDecisions';

export interface SearchHit {
  id: number;
  label: string;
}

const SEARCH_DELAY_MS = 180;

/** The local catalogue search of one decision row; answers of an old query are dropped. */
export function useCatalogSearch(kind: CatalogKind, open: boolean, query: string) {
  const [hits, setHits] = useState<SearchHit[] | null>(null);
  const [searching, setSearching] = useState(false);
  const generation = useRef(0);
  useEffect(() => {
    generation.current += 1;
    const mine = generation.current;
    setHits(null);
    setSearching(false);
    if (!open || query.trim() === '') return;
    const timer = window.setTimeout(async () => {
      setSearching(true);
      let found: SearchHit[];
      try {
        if (kind === 'categories') {
          const rows = await call('search_local_categories', { query });
          found = rows.map((row) => ({ id: row.id, label: row.full_path }));
        } else {
          const rows = await call('search_local_brands', { query });
          found = rows.map((row) => ({ id: row.id, label: row.name }));
        }
      } catch {
        found = [];
      }
      if (generation.current !== mine) return;
      setHits(found);
      setSearching(false);
    }, SEARCH_DELAY_MS);
    return () => window.clearTimeout(timer);
  }, [kind, open, query]);
  return { hits, searching };
}
