// The profile-wide order search: the list holds the newest orders only, so a search text
// also asks the native side for every order whose number or marketplace id holds it.
// An answer that arrives after the text changed again is dropped.

import { useEffect, useState } from 'react';
import { call } from '../../api/commands';
import type { MarketplaceOrderListItem } from '../../api/orders';
import { errorText, hasBridge } from '../../bridge';

/** Pause after the last keystroke before the search is sent. */
const SEARCH_DELAY_MS = 250;

export interface OrderSearchState {
  found: MarketplaceOrderListItem[];
  error: string | null;
}

const NONE: OrderSearchState = { found: [], error: null };

export function useOrderSearch(search: string, reloadKey: unknown): OrderSearchState {
  const [state, setState] = useState<OrderSearchState>(NONE);
  const query = search.trim();
  useEffect(() => {
    if (query === '' || !hasBridge()) {
      setState(NONE);
      return;
    }
    let current = true;
    const timer = window.setTimeout(() => {
      call('search_marketplace_orders', { query }).then(
        (found) => current && setState({ found, error: null }),
        (error: unknown) => current && setState({ found: [], error: errorText(error) }),
      );
    }, SEARCH_DELAY_MS);
    return () => {
      current = false;
      window.clearTimeout(timer);
    };
  }, [query, reloadKey]);
  return state;
}
