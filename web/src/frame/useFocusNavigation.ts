// The dashboard's navigation with focus: each target resets the filters of the view it
// opens, leaves a request {target, token} for that view and makes the view current.

import { useCallback, useRef, useState } from 'react';
import { focusPlan, nextFocusToken, type FocusFilterReset, type FocusRequest, type ViewKey } from './navigation';

type PriceStockReset = Extract<FocusFilterReset, { kind: 'price-stock' }>;

export interface FocusNavigationOptions {
  setActiveView: (view: ViewKey) => void;
  /** Sets the price/stock report's filters and keeps the request for its band. */
  focusPriceStockReport: (request: FocusRequest, filters: PriceStockReset) => void;
  /** Clears every product filter of the product pool and keeps the request for its band. */
  focusProductPool: (request: FocusRequest) => void;
  /** Whether the profile reads a main catalogue (its job panel is on the dashboard). */
  isCatalogReadOnly: boolean;
}

export function useFocusNavigation(options: FocusNavigationOptions) {
  const optionsRef = useRef(options);
  optionsRef.current = options;
  // The XML sources view's request; never cleared, only replaced by the next one.
  const [xmlSourcesFocus, setXmlSourcesFocus] = useState<FocusRequest | null>(null);
  // The dashboard's job panel's request, for a main-catalogue profile; replaced like the above.
  const [dashboardJobsFocus, setDashboardJobsFocus] = useState<FocusRequest | null>(null);
  const lastToken = useRef(0);

  const onNavigateFocus = useCallback((target: string) => {
    const { setActiveView, focusPriceStockReport, focusProductPool, isCatalogReadOnly } = optionsRef.current;
    const token = nextFocusToken(Date.now(), lastToken.current);
    lastToken.current = token;
    const request: FocusRequest = { target, token };
    const plan = focusPlan(target, isCatalogReadOnly);
    if (plan.reset?.kind === 'price-stock') focusPriceStockReport(request, plan.reset);
    if (plan.reset?.kind === 'products') focusProductPool(request);
    if (plan.slot === 'xmlSources') setXmlSourcesFocus(request);
    if (plan.slot === 'dashboardJobs') setDashboardJobsFocus(request);
    setActiveView(plan.view);
  }, []);

  return { xmlSourcesFocus, dashboardJobsFocus, onNavigateFocus };
}
