// The orders and invoices view's store: the overview, the import and its progress, the
// busy flags and the provider form outlive the view. It offers the overview reload and
// the progress record to the frame and the job panel through the links.

import { createContext, useContext, type ReactNode, type ComponentProps } from 'react';
import { useLinks } from '../../frame/links';
import type { OrdersInvoices as OrdersInvoicesView } from './OrdersInvoices';
import { lazyView } from '../../components/lazyView';
import { useOrdersInvoices, type OrdersInvoicesState } from './useOrdersInvoices';


const OrdersInvoices = lazyView<ComponentProps<typeof OrdersInvoicesView>>(() => import('./OrdersInvoices'), 'OrdersInvoices');
const OrdersInvoicesContext = createContext<OrdersInvoicesState | null>(null);

export function OrdersInvoicesStore({ children }: { children: ReactNode }) {
  const links = useLinks();
  const state = useOrdersInvoices({ refreshJobs: links.call.refreshJobs });
  links.provide({
    refreshOrdersInvoices: state.refreshOrdersInvoices,
    refreshInvoiceProviderAccounts: state.refreshInvoiceProviderAccounts,
    setOrderImportProgress: state.setOrderImportProgress,
  });
  return <OrdersInvoicesContext.Provider value={state}>{children}</OrdersInvoicesContext.Provider>;
}

export function OrdersInvoicesRoute() {
  const state = useContext(OrdersInvoicesContext);
  if (!state) throw new Error('Sipariş görünümü kurulmadı.');
  return <OrdersInvoices state={state} />;
}
