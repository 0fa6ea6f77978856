// The orders and invoices view's decisions: import options, status labels, the workflow
// message, filtering and the shown order, what is enabled, and the provider form.

import { stateWordText } from '../../components/stateWords';
import type { JobRow } from '../../api/jobs';
import type {
  InvoiceListItem,
  InvoiceProviderAccount,
  MarketplaceOrderDetail,
  MarketplaceOrderListItem,
  OrderImportProgress,
  OrdersInvoicesOverview,
  SaveInvoiceProviderAccountRequest,
} from '../../api/orders';
import { jobTypeLabel } from '../../components/jobs/jobLabels';
import { EMPTY_CREDENTIALS } from '../../components/credentialsTemplate';
import { formatCount, formatShortDateTime } from '../../format';

export const WORKFLOW_LIMIT = 25;

export const DAYS_BACK_OPTIONS: readonly { value: string; label: string }[] = [
  { value: '1', label: 'Son 1 gün' },
  { value: '3', label: 'Son 3 gün' },
  { value: '7', label: 'Son 7 gün' },
  { value: '15', label: 'Son 15 gün' },
  { value: '30', label: 'Son 30 gün' },
  { value: '90', label: 'Son 90 gün' },
];

export const INVOICE_STATUS_FILTERS: readonly { value: string; label: string }[] = [
  { value: 'all', label: 'Tüm faturalar' },
  { value: 'pending', label: 'Fatura bekleyen' },
  { value: 'draft_created', label: 'Taslak oluşan' },
  { value: 'issued', label: 'Belge oluşan' },
  { value: 'submitted', label: 'Pazaryerine gönderilen' },
  { value: 'awaiting_payment', label: 'Ödeme onayı bekleyen' },
  { value: 'not_invoiceable', label: 'Faturalanmayacak' },
];

export const SETTINGS_TEMPLATE = '{\n  "mode": "stub"\n}';

/** A field's text as a whole number in `min..max`; `fallback` when it is no finite number. */
function clampField(text: string, min: number, max: number, fallback: number): number {
  const value = Number(text);
  if (!Number.isFinite(value)) return fallback;
  return Math.min(max, Math.max(min, Math.trunc(value)));
}

/** The import request from the two option fields; an empty limit reads as 0 and gives 1. */
export function orderImportRequest(daysBack: string, limit: string) {
  return {
    days_back: clampField(daysBack, 1, 90, 7),
    limit: clampField(limit, 1, 5000, 500),
    status: null,
  };
}

export function importStartProgress(daysBack: number, limit: number): OrderImportProgress {
  return {
    phase: 'start',
    message: `Aktif pazaryerlerinde sipariş kontrolü başlatılıyor. Son ${daysBack} gün, hesap başına en fazla ${limit} sipariş.`,
    current: 0,
    total: 1,
    percent: 0,
  };
}

export function importFailedProgress(error: string): OrderImportProgress {
  return { phase: 'failed', message: error, current: 0, total: 1, percent: 0 };
}

export function progressTitle(progress: OrderImportProgress): string {
  if (progress.phase === 'failed') return 'Sipariş importu başarısız';
  return progress.phase === 'complete' ? 'Sipariş importu tamamlandı' : 'Siparişler okunuyor';
}

/** The bar's width in per cent, kept inside 0..100. */
export function progressWidth(progress: OrderImportProgress): number {
  const percent = Number.isFinite(progress.percent) ? progress.percent : 0;
  return Math.min(100, Math.max(0, percent));
}

export interface StatusPill {
  label: string;
  tone: 'pending' | 'active' | 'success' | 'danger' | 'warning';
}

/** Label and tone of an order's `invoice_status` or an invoice's `status`. */
export function invoiceStatusPill(value: string | null | undefined): StatusPill {
  switch (value) {
    case null:
    case undefined:
      return { label: '-', tone: 'pending' };
    case 'pending':
      return { label: 'Fatura bekliyor', tone: 'pending' };
    case 'draft':
    case 'draft_created':
      return { label: 'Taslak', tone: 'active' };
    case 'issued':
      return { label: 'Belge oluştu', tone: 'success' };
    case 'submitted':
      return { label: 'Pazaryerine gönderildi', tone: 'success' };
    case 'failed':
      return { label: 'Hatalı', tone: 'danger' };
    case 'not_invoiceable':
      return { label: 'Faturalanmayacak: iptal/iade', tone: 'danger' };
    case 'awaiting_payment':
      return { label: 'Ödeme onayı bekleniyor', tone: 'warning' };
    case 'demo':
      return { label: 'Demo sipariş', tone: 'pending' };
    default:
      return { label: value, tone: 'pending' };
  }
}

/** The enqueue's message: the jobs by priority, then id. */
export function workflowMessage(jobs: readonly JobRow[]): string {
  if (jobs.length === 0) return 'Sipariş/Fatura işi kuyruğa alınamadı.';
  const sorted = [...jobs].sort((a, b) => a.priority - b.priority || a.id - b.id);
  const list = sorted.map((job, index) => `${index + 1}. ${jobTypeLabel(job.job_type)} (#${job.id})`).join(' → ');
  return `${jobs.length} Sipariş/Fatura işi kuyruğa alındı: ${list}`;
}

/** A batch's message with its skipped count. */
export function batchMessage(result: { message: string; skipped_count: number }): string {
  return `${result.message} Atlanan: ${result.skipped_count}`;
}

const trLower = (text: string) => text.toLocaleLowerCase('tr-TR');

export function filterOrders(
  overview: OrdersInvoicesOverview | null,
  search: string,
  status: string,
  found: readonly MarketplaceOrderListItem[] = [],
): MarketplaceOrderListItem[] {
  const needle = trLower(search.trim());
  // The newest orders first, then the older ones the profile-wide search found.
  const recent = overview?.recent_orders ?? [];
  const known = new Set(recent.map((order) => order.id));
  const orders = [...recent, ...found.filter((order) => !known.has(order.id))];
  return orders.filter((order) => {
    if (status !== 'all' && order.invoice_status !== status) return false;
    if (needle === '') return true;
    return [order.order_number, order.marketplace_order_id, order.marketplace_name, order.status, order.invoice_status].some(
      (field) => field != null && trLower(field).includes(needle),
    );
  });
}

/** The providers the program knows, by the names a seller reads. */
const PROVIDERS: readonly { value: string; label: string }[] = [
  { value: 'mock_provider', label: 'Yerel deneme sağlayıcısı' },
  { value: 'efinans', label: 'eFinans' },
  { value: 'logo', label: 'Logo' },
];

/** A provider's name; a code the program does not know as it stands. */
export function providerName(code: string | null): string {
  if (code === null || code === '') return '-';
  return PROVIDERS.find((provider) => provider.value === code)?.label ?? code;
}

/** The provider choices of the form, with a stored code the program does not know kept. */
export function providerOptions(current: string): readonly { value: string; label: string }[] {
  if (current === '' || PROVIDERS.some((provider) => provider.value === current)) return PROVIDERS;
  return [...PROVIDERS, { value: current, label: current }];
}

/** An account's settings in words: how many are set, never the raw JSON ("{}"). */
export function providerSettingsText(settings: string | null): string {
  if (settings === null || settings.trim() === '') return 'Ayar yok';
  try {
    const value: unknown = JSON.parse(settings);
    if (value === null || typeof value !== 'object' || Array.isArray(value)) return 'Ayarlar okunamadı';
    const count = Object.keys(value).length;
    return count === 0 ? 'Ayar yok' : `${formatCount(count)} ayar`;
  } catch {
    return 'Ayarlar okunamadı';
  }
}

/** How many orders the list shows of how many: "Son 20 / 63 sipariş", or the search's count. */
export function orderCountText(shown: number, overview: OrdersInvoicesOverview | null, searching: boolean): string {
  if (searching) return `${formatCount(shown)} sipariş bulundu`;
  return `Son ${formatCount(shown)} / ${formatCount(overview?.order_count ?? 0)} sipariş`;
}

/** The selected order while the filters show it, else the first shown one. */
export function shownOrder(
  orders: readonly MarketplaceOrderListItem[],
  selectedId: number | null,
): MarketplaceOrderListItem | null {
  return orders.find((order) => order.id === selectedId) ?? orders[0] ?? null;
}

// The latest instant a JavaScript date holds, in milliseconds.
const LATEST_MS = 8.64e15;

/** An order time as the marketplace gave it: the digits of epoch milliseconds, or a time
 *  stamp; shown as a short date and time, any other text unchanged. */
export function formatOrderTime(text: string | null | undefined): string {
  const digits = text?.trim() ?? '';
  if (/^\d{1,16}$/.test(digits)) {
    const ms = Number(digits);
    if (ms <= LATEST_MS) return formatShortDateTime(new Date(ms).toISOString());
  }
  return formatShortDateTime(text);
}

export const orderTitle = (order: { order_number: string | null; marketplace_order_id: string }) =>
  order.order_number ?? order.marketplace_order_id;

/** When an order was placed, else the time text no form read (as the marketplace wrote
 *  it), else when it last changed, as a short date and time. */
export const orderDate = (order: { ordered_at: string | null; ordered_at_text?: string | null; updated_at: string }) => {
  if (order.ordered_at === null && order.ordered_at_text) return `Okunamayan tarih: ${order.ordered_at_text}`;
  return formatOrderTime(order.ordered_at ?? order.updated_at);
};

export interface BusyFlags {
  isLoading: boolean;
  isImportingOrders: boolean;
  isEnqueueingOrdersInvoiceWorkflow: boolean;
  isCreatingInvoiceDraft: boolean;
  isIssuingInvoice: boolean;
  isSubmittingInvoice: boolean;
}

export const isBusy = (flags: BusyFlags) => Object.values(flags).some(Boolean);

export interface BatchButtons {
  workflow: boolean;
  drafts: boolean;
  issue: boolean;
  submit: boolean;
}

/** Which of the four invoice actions can start; a missing overview counts as zeros. */
export function batchButtons(overview: OrdersInvoicesOverview | null, busy: boolean): BatchButtons {
  return {
    workflow: !busy,
    drafts: !busy && (overview?.pending_invoice_count ?? 0) > 0,
    issue: !busy && (overview?.draft_invoice_count ?? 0) > 0,
    submit: !busy && (overview?.pending_marketplace_submission_count ?? 0) > 0,
  };
}

export const canDraft = (order: MarketplaceOrderListItem | null, busy: boolean) =>
  !busy && order?.invoice_status === 'pending';

/**
 * Why an order is offered no draft, or null when it is (it waits for one). Where an
 * invoice stands (a draft, a document, a send, even on a returned order) no second is made.
 */
export function noDraftReason(order: MarketplaceOrderListItem): string | null {
  switch (order.invoice_status) {
    case 'pending':
      return null;
    case 'not_invoiceable':
      return 'Bu sipariş faturalanmayacak: iptal veya iade edildi.';
    case 'awaiting_payment':
      return 'Ödeme onayı bekleniyor; fatura taslağı onaydan sonra oluşturulabilir.';
    case 'demo':
      return 'Demo sipariş faturalanmaz.';
    default:
      return `Bu siparişin faturası var (${invoiceStatusPill(order.invoice_status).label}); yeni taslak oluşturulmaz.`;
  }
}

export interface InvoiceRowAction {
  label: 'Belge' | 'Gönder';
  /** `resend`: an earlier send may have arrived; the user confirms before it goes again. */
  kind: 'issue' | 'submit' | 'resend';
  enabled: boolean;
}

/** A draft can be issued; an issued invoice can be sent until a send succeeded (and not
 *  while one is under way). A local preview reached no marketplace, so it can be sent; a
 *  send of unknown outcome goes again only once the user confirms. */
export function invoiceRowAction(invoice: InvoiceListItem, busy: boolean): InvoiceRowAction {
  if (invoice.status === 'draft') return { label: 'Belge', kind: 'issue', enabled: !busy };
  const submission = invoice.marketplace_submission_status;
  const sendable = invoice.status === 'issued' && submission !== 'submitted' && submission !== 'sending';
  return { label: 'Gönder', kind: submission === 'unknown' ? 'resend' : 'submit', enabled: !busy && sendable };
}

/** The question before a link whose earlier send has an unknown outcome goes again. */
export const RESEND_CONFIRM_TEXT =
  'Bu faturanın linki daha önce gönderildi ama sonucu bilinmiyor; link pazaryerine ulaşmış olabilir. ' +
  'Pazaryerinde kontrol ettiyseniz ve link orada yoksa yeniden gönderin.';

/** The submission column: the stored word, except the two that need saying in words. */
export function submissionLabel(value: string | null): string {
  if (value === null) return '-';
  if (value === 'local_preview') return 'Yerel önizleme (gönderilmedi)';
  if (value === 'sending') return 'Gönderiliyor';
  if (value === 'unknown') return 'Sonucu bilinmiyor';
  return stateWordText(value);
}

/** The sentence after one invoice's link send: a local preview is never called sent. */
export function submitDoneMessage(result: { status: string }): string {
  return result.status === 'local_preview'
    ? 'Fatura linki yerel önizleme olarak hazırlandı; pazaryerine gönderilmedi.'
    : 'Fatura linki pazaryerine gönderildi.';
}

export interface ProviderForm {
  editingId: number | null;
  code: string;
  name: string;
  credentials: string;
  settings: string;
  isActive: boolean;
}

export const EMPTY_PROVIDER_FORM: ProviderForm = {
  editingId: null,
  code: 'mock_provider',
  name: '',
  credentials: EMPTY_CREDENTIALS,
  settings: SETTINGS_TEMPLATE,
  isActive: true,
};

/** The form of an account being edited; stored credentials are never shown. */
export function providerFormOf(account: InvoiceProviderAccount): ProviderForm {
  return {
    editingId: account.id,
    code: account.provider_code,
    name: account.name,
    credentials: '',
    settings: account.settings ?? '{}',
    isActive: account.is_active === 1,
  };
}

/** The save request; a blank credential box of an edited account keeps its credentials. */
export function providerSaveRequest(form: ProviderForm): SaveInvoiceProviderAccountRequest {
  const keep = form.editingId !== null && form.credentials.trim() === '';
  return {
    id: form.editingId,
    provider_code: form.code,
    name: form.name,
    credentials: keep ? null : form.credentials,
    settings: form.settings,
    is_active: form.isActive,
  };
}

/** Which figures of an order that disagrees with its lines the seller may confirm: the
 * lines always; the marketplace's stated payable only where it is below them and not below
 * zero (the lines then carry the difference as a discount). */
export function payableChoices(detail: Pick<MarketplaceOrderDetail, 'stated_payable' | 'invoiced_total'>): {
  lines: boolean;
  stated: boolean;
} {
  const stated = detail.stated_payable;
  const lines = detail.invoiced_total;
  return { lines: true, stated: stated !== null && lines !== null && stated >= 0 && stated < lines };
}
