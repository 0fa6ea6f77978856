// The recent invoices table: one row per invoice with its provider, state and
// marketplace submission, and the row's next step (issue, send, or resend after asking).

import { Fragment, useState } from 'react';
import type { InvoiceListItem } from '../../api/orders';
import { ActionAnswer } from '../../components/ActionAnswer';
import { ConfirmDialog } from '../../components/ConfirmDialog';
import { formatMoney, formatShortDateTime } from '../../format';
import { invoiceRowAction, invoiceStatusPill, providerName, RESEND_CONFIRM_TEXT, submissionLabel } from './ordersInvoices';
import type { OrdersInvoicesState } from './useOrdersInvoices';

/** An issued invoice whose link has not gone takes the document's address from the seller. */
const linkEditable = (invoice: InvoiceListItem) =>
  invoice.status === 'issued' &&
  invoice.marketplace_submission_status !== 'submitted' &&
  invoice.marketplace_submission_status !== 'sending';

/** The e-invoice portal's https link of the document, typed or pasted; what the link send carries. */
function InvoiceLinkField({ invoice, state, busy }: { invoice: InvoiceListItem; state: OrdersInvoicesState; busy: boolean }) {
  const [url, setUrl] = useState(invoice.seller_document_url ?? '');
  const saved = invoice.seller_document_url ?? '';
  const fieldId = `invoice-link-${invoice.id}`;
  return (
    <form
      className="invoice-link-form"
      data-testid="invoice-link-form"
      onSubmit={(event) => {
        event.preventDefault();
        if (!busy) void state.saveInvoiceDocumentLink(invoice.id, url);
      }}
    >
      <label htmlFor={fieldId}>Belge linki (e-fatura portalı, https)</label>
      <input
        id={fieldId}
        type="url"
        inputMode="url"
        maxLength={4096}
        placeholder="https://"
        value={url}
        title={url || undefined}
        onChange={(event) => setUrl(event.target.value)}
      />
      <button type="submit" className="small-action" disabled={busy || url.trim() === saved}>
        Linki Kaydet
      </button>
    </form>
  );
}

export function InvoiceTable({ state, busy }: { state: OrdersInvoicesState; busy: boolean }) {
  const invoices = state.overview?.recent_invoices ?? [];
  const [resending, setResending] = useState<InvoiceListItem | null>(null);
  const act = (invoice: InvoiceListItem) => {
    const action = invoiceRowAction(invoice, busy);
    if (action.kind === 'resend') return setResending(invoice);
    return action.kind === 'issue' ? state.issueInvoice(invoice.id) : state.submitInvoiceToMarketplace(invoice.id);
  };
  const resend = (invoice: InvoiceListItem) => {
    setResending(null);
    void state.submitInvoiceToMarketplace(invoice.id, true);
  };
  return (
    <section className="panel table-panel" aria-labelledby="recent-invoices-title">
      <div className="panel-header">
        <h2 id="recent-invoices-title">Son Faturalar</h2>
      </div>
      <div className="invoice-table-head">
        <span>Fatura</span>
        <span>Pazaryeri</span>
        <span>Sağlayıcı</span>
        <span>Durum</span>
        <span>Gönderim</span>
        <span>Aksiyon</span>
      </div>
      {state.busy.isLoading ? (
        <div className="empty-row">Faturalar yükleniyor.</div>
      ) : invoices.length === 0 ? (
        <div className="empty-row">Henüz fatura kaydı yok.</div>
      ) : (
        invoices.map((invoice) => {
          const action = invoiceRowAction(invoice, busy);
          const number = invoice.invoice_number ?? `#${invoice.id}`;
          return (
            <Fragment key={invoice.id}>
            <div className="invoice-table-row" data-testid="invoice-row">
              <span className="invoice-cell">
                <strong className="text-clip" title={number}>
                  {number}
                </strong>
                <small>{formatShortDateTime(invoice.issued_at ?? invoice.updated_at)}</small>
                <small className="invoice-amount" data-testid="invoice-amount">
                  {formatMoney(invoice.payable_total ?? invoice.gross_total, invoice.currency)}
                </small>
              </span>
              <span className="text-clip" title={invoice.marketplace_name}>
                {invoice.marketplace_name}
              </span>
              <span className="text-clip" title={providerName(invoice.provider_code)}>
                {providerName(invoice.provider_code)}
              </span>
              <span className="text-clip">{invoiceStatusPill(invoice.status).label}</span>
              <span className="text-clip" title={submissionLabel(invoice.marketplace_submission_status)}>
                {submissionLabel(invoice.marketplace_submission_status)}
              </span>
              <span>
                <button type="button" className="small-action" disabled={!action.enabled} onClick={() => void act(invoice)}>
                  {action.label}
                </button>
              </span>
              {invoice.order_change_message && (
                <p className="invoice-order-change text-wrap" data-testid="invoice-order-change">
                  {invoice.order_change_message}
                </p>
              )}
            </div>
            {/* The answer of this row's button, under the row. */}
            <ActionAnswer
              answer={state.message?.place === invoice.id ? state.message : null}
              testId="orders-message"
              className="invoice-row-answer"
            />
            {linkEditable(invoice) && <InvoiceLinkField invoice={invoice} state={state} busy={busy} />}
            </Fragment>
          );
        })
      )}
      {resending && (
        <ConfirmDialog
          title="Fatura Linkini Yeniden Gönder"
          subtitle={resending.invoice_number ?? `#${resending.id}`}
          message={<p className="text-wrap">{RESEND_CONFIRM_TEXT}</p>}
          confirmText="Yeniden Gönder"
          busy={false}
          onConfirm={() => resend(resending)}
          onCancel={() => setResending(null)}
        />
      )}
    </section>
  );
}
