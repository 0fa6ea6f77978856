// The orders and invoices state that outlives the view: the overview, the message line,
// the import options and progress, the busy flags of each kind of work, and the invoice
// provider accounts with their form. Every action clears the message first, shows its
// answer beside the button that asked (an error unchanged, in the danger tone), and
// ignores a second start while its kind of work runs.

import { useCallback, useRef, useState } from 'react';
import { call } from '../../api/commands';
import type { OrderImportProgress, OrdersInvoicesOverview } from '../../api/orders';
import { errorText } from '../../bridge';
import type { Answer } from '../../components/ActionAnswer';
import { useSingleFlight } from '../../components/useSingleFlight';
import {
  batchMessage,
  importDoneProgress,
  importFailedProgress,
  importStartProgress,
  orderImportRequest,
  submitDoneMessage,
  workflowMessage,
  WORKFLOW_LIMIT,
} from './ordersInvoices';
import { useProviderAccounts } from './useProviderAccounts';

/**
 * Where an answer stands: beside the top bar's buttons, the batch invoice buttons, the
 * order detail, the provider form, or the row of the invoice (its id) whose button asked.
 */
export type AnswerPlace = 'top' | 'batch' | 'order' | 'providers' | number;

export interface OrdersAnswer extends Answer {
  place: AnswerPlace;
}

export interface OrdersInvoicesOptions {
  refreshJobs: () => Promise<void>;
}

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
  const [orderImportDaysBack, setOrderImportDaysBack] = useState('7');
  const [orderImportLimit, setOrderImportLimit] = useState('500');
  const [orderImportProgress, setOrderImportProgress] = useState<OrderImportProgress | null>(null);

  const importing = useSingleFlight();
  const enqueueing = useSingleFlight();
  const drafting = useSingleFlight();
  const issuing = useSingleFlight();
  const submitting = useSingleFlight();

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

  const providers = useProviderAccounts(
    useCallback((text: string | null, tone?: OrdersAnswer['tone']) => setMessage(text, 'providers', tone), [setMessage]),
    refreshOrdersInvoices,
  );

  /**
   * Runs one action under its kind's guard: the last answer cleared first, this one shown
   * at `place` (an error unchanged, in the danger tone).
   */
  const action = (flight: ReturnType<typeof useSingleFlight>, place: AnswerPlace, body: () => Promise<string>) =>
    flight.run(async () => {
      setMessage(null);
      try {
        const text = await body();
        setMessage(text, place);
      } catch (error) {
        setMessage(errorText(error), place, 'danger');
      }
    });

  // A batch that fails part-way keeps what it did before (and a failed link send records
  // its failure): the overview is reloaded before the error text is shown.
  const reloadingOnFailure = async <T,>(body: () => Promise<T>): Promise<T> => {
    try {
      return await body();
    } catch (error) {
      await refreshOrdersInvoices();
      throw error;
    }
  };

  const importMarketplaceOrders = () =>
    importing.run(async () => {
      setMessage(null);
      const request = orderImportRequest(orderImportDaysBack, orderImportLimit);
      setOrderImportProgress(importStartProgress(request.days_back, request.limit));
      try {
        const result = await call('import_marketplace_orders', { request });
        setMessage(`${result.message} Pazaryeri: ${result.marketplace_count}`);
        setOrderImportProgress(importDoneProgress(result));
        await refreshOrdersInvoices();
      } catch (error) {
        setMessage(errorText(error), 'top', 'danger');
        setOrderImportProgress(importFailedProgress(errorText(error)));
      }
    });

  const enqueueOrdersInvoiceWorkflow = () =>
    action(enqueueing, 'batch', async () => {
      const jobs = await call('enqueue_orders_invoice_workflow', { limit: WORKFLOW_LIMIT });
      await optionsRef.current.refreshJobs();
      return workflowMessage(jobs);
    });

  const createInvoiceDraft = (orderId: number) =>
    action(drafting, 'order', async () => {
      await call('create_invoice_draft_for_order', { orderId });
      await refreshOrdersInvoices();
      return 'Fatura taslağı oluşturuldu.';
    });

  const createPendingInvoiceDrafts = () =>
    action(drafting, 'batch', async () => {
      const result = await reloadingOnFailure(() =>
        call('create_invoice_drafts_for_pending_orders', { limit: WORKFLOW_LIMIT }),
      );
      await refreshOrdersInvoices();
      return batchMessage(result);
    });

  const issueInvoice = (invoiceId: number) =>
    action(issuing, invoiceId, async () => {
      await call('issue_invoice', { invoiceId });
      await refreshOrdersInvoices();
      return 'Fatura belgeye çevrildi.';
    });

  const issueDraftInvoices = () =>
    action(issuing, 'batch', async () => {
      const result = await reloadingOnFailure(() => call('issue_draft_invoices', { limit: WORKFLOW_LIMIT }));
      await refreshOrdersInvoices();
      return batchMessage(result);
    });

  const submitInvoiceToMarketplace = (invoiceId: number, confirmResend = false) =>
    action(submitting, invoiceId, async () => {
      const result = await reloadingOnFailure(() =>
        call('submit_invoice_to_marketplace', confirmResend ? { invoiceId, confirmResend } : { invoiceId }),
      );
      await refreshOrdersInvoices();
      return submitDoneMessage(result);
    });

  const submitIssuedInvoicesToMarketplace = () =>
    action(submitting, 'batch', async () => {
      const result = await reloadingOnFailure(() =>
        call('submit_issued_invoices_to_marketplace', { limit: WORKFLOW_LIMIT }),
      );
      await refreshOrdersInvoices();
      // The message names each skipped invoice with its reason.
      return result.message;
    });

  const saveInvoiceDocumentLink = (invoiceId: number, url: string) =>
    action(submitting, invoiceId, async () => {
      const result = await call('set_invoice_document_link', { invoiceId, url });
      await refreshOrdersInvoices();
      return result.seller_document_url === null ? 'Belge linki kaldırıldı.' : 'Belge linki kaydedildi.';
    });

  return {
    overview,
    message,
    orderImportDaysBack,
    orderImportLimit,
    orderImportProgress,
    invoiceProviderAccounts: providers.invoiceProviderAccounts,
    providerForm: providers.providerForm,
    busy: {
      isLoading: loadCount > 0,
      isImportingOrders: importing.running,
      isEnqueueingOrdersInvoiceWorkflow: enqueueing.running,
      isCreatingInvoiceDraft: drafting.running,
      isIssuingInvoice: issuing.running,
      isSubmittingInvoice: submitting.running,
    },
    setOrderImportDaysBack,
    setOrderImportLimit,
    setOrderImportProgress,
    updateProviderForm: providers.updateProviderForm,
    refreshOrdersInvoices,
    refreshInvoiceProviderAccounts: providers.refreshInvoiceProviderAccounts,
    importMarketplaceOrders,
    enqueueOrdersInvoiceWorkflow,
    createInvoiceDraft,
    createPendingInvoiceDrafts,
    issueInvoice,
    issueDraftInvoices,
    submitInvoiceToMarketplace,
    submitIssuedInvoicesToMarketplace,
    saveInvoiceDocumentLink,
    handleSaveInvoiceProviderAccount: providers.handleSaveInvoiceProviderAccount,
    handleEditInvoiceProviderAccount: providers.handleEditInvoiceProviderAccount,
    resetInvoiceProviderAccountForm: providers.resetInvoiceProviderAccountForm,
  };
}

export type OrdersInvoicesState = ReturnType<typeof useOrdersInvoices>;
