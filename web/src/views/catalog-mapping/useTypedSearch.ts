// Suggestions for a typed mapping target: the marketplace catalogue cache is asked for the
// entries that match the text a moment after typing stops, and an answer that comes back
// after a newer question was asked is dropped, so the list always belongs to the latest text.

import { useEffect, useRef, useState } from 'react';

/** How long typing must pause before the cache is asked. */
export const TYPED_SEARCH_DELAY_MS = 250;

/**
 * The rows `search` found for the latest non-blank `text` of the marketplace, or null while
 * the text is blank (or nothing has been found yet), when the caller shows its own list.
 */
export function useTypedSearch<T>(
  marketplaceId: number | null,
  text: string,
  search: (marketplaceId: number, query: string) => Promise<T[]>,
): T[] | null {
  const [found, setFound] = useState<{ key: string; rows: T[] } | null>(null);
  const asked = useRef(0);
  const query = text.trim();
  const key = marketplaceId === null ? '' : `${marketplaceId}\u0000${query}`;

  useEffect(() => {
    const ticket = ++asked.current;
    if (marketplaceId === null || query === '') return;
    const timer = setTimeout(() => {
      const keep = (rows: T[]) => {
        if (ticket === asked.current) setFound({ key, rows });
      };
      search(marketplaceId, query).then(keep, () => keep([]));
    }, TYPED_SEARCH_DELAY_MS);
    return () => clearTimeout(timer);
  }, [marketplaceId, query, key, search]);

  if (marketplaceId === null || query === '' || found === null) return null;
  // Until the answer for the latest text arrives, the previous text's rows stay shown.
  return found.rows;
}
