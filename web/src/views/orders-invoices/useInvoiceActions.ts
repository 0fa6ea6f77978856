// The invoice steps of the orders view, one at a time or as batches: each runs under its
// kind's guard (a second start is ignored while it runs), clears the last answer first and
// shows its own beside the button that asked (an error unchanged, in the danger tone).

import type { MutableRefObject } from 'react';
import { call } from '../../api/commands';
import { errorText } from '../../bridge';
import { useSingleFlight } from '../../components/useSingleFlight';
import { batchMessage, submitDoneMessage, workflowMessage, WORKFLOW_LIMIT } from './ordersInvoices';
import type { AnswerPlace, OrdersAnswer, OrdersInvoicesOptions } from './ordersAnswer';

interface Links {
  setMessage: (text: string | null, place?: AnswerPlace, tone?: OrdersAnswer['tone']) => void;
  refreshOrdersInvoices: () => Promise<void>;
  optionsRef: MutableRefObject<OrdersInvoicesOptions>;
}

export function useInvoiceActions({ setMessage, refreshOrdersInvoices, optionsRef }: Links) {
  const enqueueing = useSingleFlight();
  const drafting = useSingleFlight();
  const issuing = useSingleFlight();
  const submitting = useSingleFlight();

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
    busy: {
      isEnqueueingOrdersInvoiceWorkflow: enqueueing.running,
      isCreatingInvoiceDraft: drafting.running,
      isIssuingInvoice: issuing.running,
      isSubmittingInvoice: submitting.running,
    },
    enqueueOrdersInvoiceWorkflow,
    createInvoiceDraft,
    createPendingInvoiceDrafts,
    issueInvoice,
    issueDraftInvoices,
    submitInvoiceToMarketplace,
    submitIssuedInvoicesToMarketplace,
    saveInvoiceDocumentLink,
  };
}
