// The orders and invoices state that outlives the view: the overview, the message line,
// the import options and progress, the busy flags of each kind of work, and the invoice
// provider accounts with their form. Every action clears the message first, shows its
// answer beside the button that asked (an error unchanged, in the danger tone), and
// ignores a second start while its kind of work runs.

import { useCallback, useRef, useState } from 'react';
import { call } from '../../api/commands';
import type { OrdersInvoicesOverview } from '../../api/orders';
import type { AnswerPlace, OrdersAnswer, OrdersInvoicesOptions } from './ordersAnswer';
import { useInvoiceActions } from './useInvoiceActions';
import { useOrderImport } from './useOrderImport';
import { useProviderAccounts } from './useProviderAccounts';

export type { AnswerPlace, OrdersAnswer, OrdersInvoicesOptions } from './ordersAnswer';

export function useOrdersInvoices(options: OrdersInvoicesOptions) {
  const optionsRef = useRef(options);
  optionsRef.current = options;

  const [overview, setOverview] = useState<OrdersInvoicesOverview | null>(null);
  // The last action's answer and the place of the button that asked.
  const [message, setAnswer] = useState<OrdersAnswer | null>(null);
  const setMessage = useCallback(
    (text: string | null, place: AnswerPlace = 'top', tone: OrdersAnswer['tone'] = 'success') =>
      setAnswer(text === null ? null : { text, tone, place }),
    [],
  );

  // Overview loads may overlap (an entry load and an action's reload): the latest answer
  // wins and the flag stays set until every load has ended.
  const [loadCount, setLoadCount] = useState(0);
  const lastLoad = useRef(0);
  const refreshOrdersInvoices = useCallback(async () => {
    const load = ++lastLoad.current;
    setLoadCount((n) => n + 1);
    try {
      const answer = await call('orders_invoices_overview', {});
      if (load === lastLoad.current) setOverview(answer);
    } catch {
      if (load === lastLoad.current) setOverview(null);
    } finally {
      setLoadCount((n) => n - 1);
    }
  }, []);

  const orderImport = useOrderImport({ setMessage, refreshOrdersInvoices });

  const providers = useProviderAccounts(
    useCallback((text: string | null, tone?: OrdersAnswer['tone']) => setMessage(text, 'providers', tone), [setMessage]),
    refreshOrdersInvoices,
  );

  const invoices = useInvoiceActions({ setMessage, refreshOrdersInvoices, optionsRef });

  return {
    overview,
    message,
    orderImportDaysBack: orderImport.orderImportDaysBack,
    orderImportLimit: orderImport.orderImportLimit,
    orderImportProgress: orderImport.orderImportProgress,
    invoiceProviderAccounts: providers.invoiceProviderAccounts,
    providerForm: providers.providerForm,
    busy: {
      isLoading: loadCount > 0,
      isImportingOrders: orderImport.isImportingOrders,
      ...invoices.busy,
    },
    setOrderImportDaysBack: orderImport.setOrderImportDaysBack,
    setOrderImportLimit: orderImport.setOrderImportLimit,
    setOrderImportProgress: orderImport.setOrderImportProgress,
    updateProviderForm: providers.updateProviderForm,
    refreshOrdersInvoices,
    refreshInvoiceProviderAccounts: providers.refreshInvoiceProviderAccounts,
    importMarketplaceOrders: orderImport.importMarketplaceOrders,
    enqueueOrdersInvoiceWorkflow: invoices.enqueueOrdersInvoiceWorkflow,
    createInvoiceDraft: invoices.createInvoiceDraft,
    createPendingInvoiceDrafts: invoices.createPendingInvoiceDrafts,
    issueInvoice: invoices.issueInvoice,
    issueDraftInvoices: invoices.issueDraftInvoices,
    submitInvoiceToMarketplace: invoices.submitInvoiceToMarketplace,
    submitIssuedInvoicesToMarketplace: invoices.submitIssuedInvoicesToMarketplace,
    saveInvoiceDocumentLink: invoices.saveInvoiceDocumentLink,
    handleSaveInvoiceProviderAccount: providers.handleSaveInvoiceProviderAccount,
    handleEditInvoiceProviderAccount: providers.handleEditInvoiceProviderAccount,
    resetInvoiceProviderAccountForm: providers.resetInvoiceProviderAccountForm,
  };
}

export type OrdersInvoicesState = ReturnType<typeof useOrdersInvoices>;
