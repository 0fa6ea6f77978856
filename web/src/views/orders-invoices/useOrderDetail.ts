// The detail of the shown order, asked for whenever the shown order's id changes, or its
// row's update time does (an import or an invoice step rewrote it); an answer that
// arrives after the shown order changed again is dropped.

import { useCallback, useEffect, useState } from 'react';
import { call } from '../../api/commands';
import type { MarketplaceOrderDetail } from '../../api/orders';
import { errorText, hasBridge } from '../../bridge';

export interface OrderDetailState {
  detail: MarketplaceOrderDetail | null;
  isLoading: boolean;
  error: string | null;
}

export interface OrderDetail extends OrderDetailState {
  /** Shows a detail a command answered (a confirmation) in place of the one read. */
  replace: (detail: MarketplaceOrderDetail) => void;
}

const NONE: OrderDetailState = { detail: null, isLoading: false, error: null };

export function useOrderDetail(orderId: number | null, updatedAt: string | null = null): OrderDetail {
  const [state, setState] = useState<OrderDetailState>(NONE);
  useEffect(() => {
    if (orderId === null || !hasBridge()) {
      setState(NONE);
      return;
    }
    let current = true;
    setState((previous) => ({ detail: previous.detail, isLoading: true, error: null }));
    call('marketplace_order_detail', { orderId }).then(
      (detail) => current && setState({ detail, isLoading: false, error: null }),
      (error: unknown) => current && setState({ detail: null, isLoading: false, error: errorText(error) }),
    );
    return () => {
      current = false;
    };
  }, [orderId, updatedAt]);
  const replace = useCallback(
    (detail: MarketplaceOrderDetail) =>
      setState((previous) => (previous.detail?.id === detail.id ? { detail, isLoading: false, error: null } : previous)),
    [],
  );
  return { ...state, replace };
}
