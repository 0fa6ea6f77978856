// Commands of the orders and invoices area: argument and answer types, named as the
// native records.

import type { JobRow } from './jobs';

/** `import_marketplace_orders` request; every field optional. */
export interface MarketplaceOrderImportRequest {
  limit?: number | null;
  days_back?: number | null;
  status?: string | null;
}

/** An order the import passed over (unreadable, no id, or no lines), and why. */
export interface SkippedMarketplaceOrder {
  marketplace_name: string;
  account_name: string;
  marketplace_order_id: string;
  reason: string;
}

export interface OrderImportResult {
  marketplace_count: number;
  order_count: number;
  item_count: number;
  message: string;
  skipped_order_count: number;
  skipped_orders: SkippedMarketplaceOrder[];
  /** Accounts whose orders could not be read, with the reason; the others went on. */
  failed_accounts: OrderImportAccountNote[];
  /** Accounts in local order mode: they make demo orders only, and those are not stored. */
  demo_accounts: OrderImportAccountNote[];
  /** Accounts whose read stopped before the marketplace's last page (the limit, or a failed
   *  later page), with what was read; the orders read are stored. */
  unfinished_accounts: OrderImportAccountNote[];
  /** Accounts not read because the marketplace asked to wait, each with `held_until`. */
  held_accounts: OrderImportHeldAccount[];
}

/** An account not read because its marketplace asked to wait; `held_until` is when requests may go again. */
export interface OrderImportHeldAccount {
  marketplace_name: string;
  account_name: string;
  held_until: string;
}

export interface OrderImportAccountNote {
  marketplace_name: string;
  account_name: string;
  reason: string;
}

/** Payload of `marketplace-orders-import-progress`; the view adds the phase `failed`. */
export interface OrderImportProgress {
  phase: string;
  message: string;
  current: number;
  total: number;
  percent: number;
}

export interface MarketplaceOrderListItem {
  id: number;
  marketplace_name: string;
  marketplace_order_id: string;
  order_number: string | null;
  status: string;
  invoice_status: string;
  gross_total: number | null;
  currency: string;
  ordered_at: string | null;
  updated_at: string;
  item_count: number;
  matched_item_count: number;
  /** The order time as the marketplace wrote it when it could not be read; `ordered_at` is null then. */
  ordered_at_text: string | null;
  /** What the customer pays: the gross less the discounts, as the detail and the invoice. */
  payable_total: number | null;
}

export interface InvoiceListItem {
  id: number;
  order_id: number;
  marketplace_name: string;
  marketplace_order_id: string;
  provider_code: string | null;
  invoice_type: string;
  invoice_number: string | null;
  status: string;
  marketplace_submission_status: string | null;
  issued_at: string | null;
  updated_at: string;
  /** What the marketplace reported on the order after its invoice (a return, a cancellation); null when nothing. */
  order_change_message: string | null;
  /** The order's total in its currency: the invoice's amount. */
  gross_total: number;
  currency: string;
  /** The document's https address as the seller gave it; null until given. */
  seller_document_url: string | null;
  /** What the invoice bills: its order's gross less the discounts. */
  payable_total: number | null;
}

export interface OrdersInvoicesOverview {
  order_count: number;
  pending_invoice_count: number;
  invoice_count: number;
  draft_invoice_count: number;
  pending_marketplace_submission_count: number;
  submitted_invoice_count: number;
  recent_orders: MarketplaceOrderListItem[];
  recent_invoices: InvoiceListItem[];
}

export interface MarketplaceOrderLine {
  id: number;
  product_id: number | null;
  variant_id: number | null;
  marketplace_line_id: string | null;
  sku: string | null;
  barcode: string | null;
  product_name: string;
  quantity: number;
  unit_price: number | null;
  tax_rate: number | null;
  tax_amount: number | null;
  line_total: number | null;
  matched_product_name: string | null;
  matched_variant_sku: string | null;
  line_status: string | null;
  /** A cancelled or returned line: shown struck through, billed on no invoice. */
  line_closed: boolean;
  /** What was taken off the line's gross; `line_total` is its net amount. */
  discount_amount: number | null;
}

export interface MarketplaceOrderDetail {
  id: number;
  marketplace_name: string;
  marketplace_order_id: string;
  order_number: string | null;
  status: string;
  invoice_status: string;
  buyer_name: string | null;
  buyer_email: string | null;
  buyer_phone: string | null;
  shipping_address: string | null;
  billing_address: string | null;
  gross_total: number | null;
  tax_total: number | null;
  discount_total: number | null;
  currency: string;
  ordered_at: string | null;
  updated_at: string;
  items: MarketplaceOrderLine[];
  readiness_messages: string[];
  /** What a re-import reported differently after the invoice was issued; null when nothing. */
  invoice_change_message: string | null;
  /** Why the order is not invoiced now (closed, awaiting payment, the seller's call); null when open. */
  state_reason: string | null;
  /** What an invoice bills: the payable total of the open lines, their gross less their discount. */
  invoiced_total: number | null;
  /** The gross, discount and VAT of the open lines the invoice is made of. */
  invoiced_gross_total: number | null;
  invoiced_discount_total: number | null;
  invoiced_tax_total: number | null;
  /** What the order says its customer pays; null where it says nothing. */
  stated_payable: number | null;
  /** Why the lines and `stated_payable` make no invoice (both figures and the reason); null where they agree. */
  payable_disagreement: string | null;
  /** The seller confirmed the lines stand, so a draft is made of them. */
  payable_confirmed: boolean;
}

/** Answer of drafting one order and of sending one invoice's link. */
export interface InvoiceStatusResult {
  invoice_id: number;
  order_id: number;
  status: string;
  message: string;
}

export interface InvoiceDocumentResult {
  invoice_id: number;
  order_id: number;
  invoice_number: string;
  document_url: string;
  status: string;
  message: string;
}

/** An order a batch passed over because it will not be invoiced (cancelled, returned,
 *  undeliverable), and why; the message names the first few. */
export interface SkippedInvoiceOrder {
  order_id: number;
  invoice_id: number | null;
  marketplace_order_id: string;
  reason: string;
}

export interface InvoiceDraftBatchResult {
  created_count: number;
  skipped_count: number;
  message: string;
  drafts: InvoiceStatusResult[];
  skipped_orders: SkippedInvoiceOrder[];
}

export interface InvoiceIssueBatchResult {
  issued_count: number;
  skipped_count: number;
  message: string;
  invoices: InvoiceDocumentResult[];
  skipped_orders: SkippedInvoiceOrder[];
}

/** `submitted_count` counts links that reached a marketplace; local previews are counted
 *  apart and listed in `invoices` with the status `local_preview`. */
export interface InvoiceSubmitBatchResult {
  submitted_count: number;
  skipped_count: number;
  message: string;
  invoices: InvoiceStatusResult[];
  local_preview_count: number;
  /** Each invoice the batch passed over, and why (the message names them too). */
  skipped_invoices: SkippedInvoiceOrder[];
}

/** Answer of `set_invoice_document_link`: the address the link send now carries, null once cleared. */
export interface InvoiceDocumentLinkResult {
  invoice_id: number;
  seller_document_url: string | null;
}

/** A provider account; `credentials_encrypted` only says whether credentials are kept. */
export interface InvoiceProviderAccount {
  id: number;
  provider_code: string;
  name: string;
  credentials_encrypted: string | null;
  settings: string | null;
  is_active: number;
  created_at: string;
  updated_at: string;
}

export interface SaveInvoiceProviderAccountRequest {
  id: number | null;
  provider_code: string;
  name: string;
  /** JSON text; null keeps the stored credentials of an edited account. */
  credentials: string | null;
  settings: string;
  is_active: boolean;
}

type NoArgs = Record<string, never>;

export interface OrderCommands {
  import_marketplace_orders: {
    args: { request?: MarketplaceOrderImportRequest | null; limit?: number | null };
    answer: OrderImportResult;
  };
  orders_invoices_overview: { args: NoArgs; answer: OrdersInvoicesOverview };
  /** Every order of the profile whose order number or marketplace id holds the text (at most 50, newest first). */
  search_marketplace_orders: { args: { query: string }; answer: MarketplaceOrderListItem[] };
  marketplace_order_detail: { args: { orderId: number }; answer: MarketplaceOrderDetail };
  /** The seller's word on an order whose lines disagree with its stated payable: which of the two stands. */
  confirm_order_payable: { args: { orderId: number; stands: 'lines' | 'stated' }; answer: MarketplaceOrderDetail };
  create_invoice_draft_for_order: { args: { orderId: number }; answer: InvoiceStatusResult };
  create_invoice_drafts_for_pending_orders: { args: { limit: number }; answer: InvoiceDraftBatchResult };
  issue_invoice: { args: { invoiceId: number }; answer: InvoiceDocumentResult };
  issue_draft_invoices: { args: { limit: number }; answer: InvoiceIssueBatchResult };
  /** `confirmResend` sends again a link whose earlier send has an unknown outcome. */
  submit_invoice_to_marketplace: { args: { invoiceId: number; confirmResend?: boolean }; answer: InvoiceStatusResult };
  /** The seller's https address of an issued invoice's document; a blank one clears it. */
  set_invoice_document_link: { args: { invoiceId: number; url: string }; answer: InvoiceDocumentLinkResult };
  submit_issued_invoices_to_marketplace: { args: { limit: number }; answer: InvoiceSubmitBatchResult };
  list_invoice_provider_accounts: { args: NoArgs; answer: InvoiceProviderAccount[] };
  save_invoice_provider_account: {
    args: { request: SaveInvoiceProviderAccountRequest };
    answer: InvoiceProviderAccount[];
  };
  enqueue_orders_invoice_workflow: { args: { limit: number }; answer: JobRow[] };
}
