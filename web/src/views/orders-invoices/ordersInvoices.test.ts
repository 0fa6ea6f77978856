import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { JobRow } from '../../api/jobs';
import type { InvoiceListItem, MarketplaceOrderListItem, OrdersInvoicesOverview } from '../../api/orders';
import {
  batchButtons,
  canDraft,
  noDraftReason,
  EMPTY_PROVIDER_FORM,
  filterOrders,
  formatOrderTime,
  importFailedProgress,
  importStartProgress,
  invoiceRowAction,
  invoiceStatusPill,
  orderCountText,
  orderDate,
  orderImportRequest,
  orderTitle,
  payableChoices,
  progressTitle,
  progressWidth,
  providerFormOf,
  providerSaveRequest,
  shownOrder,
  submissionLabel,
  submitDoneMessage,
  workflowMessage,
} from './ordersInvoices';

const order = (fields: Partial<MarketplaceOrderListItem>): MarketplaceOrderListItem => ({
  id: 1,
  marketplace_name: 'Trendyol',
  marketplace_order_id: 'TY-1',
  order_number: null,
  status: 'Created',
  invoice_status: 'pending',
  gross_total: 10,
  currency: 'TRY',
  ordered_at: null,
  updated_at: '2026-03-01T00:00:00+00:00',
  item_count: 1,
  matched_item_count: 0,
  ordered_at_text: null,
  payable_total: 10,
  ...fields,
});

const overviewOf = (orders: MarketplaceOrderListItem[], counts: Partial<OrdersInvoicesOverview> = {}): OrdersInvoicesOverview => ({
  order_count: orders.length,
  pending_invoice_count: 0,
  invoice_count: 0,
  draft_invoice_count: 0,
  pending_marketplace_submission_count: 0,
  submitted_invoice_count: 0,
  recent_orders: orders,
  recent_invoices: [],
  ...counts,
});

const invoice = (fields: Partial<InvoiceListItem>): InvoiceListItem => ({
  id: 7,
  gross_total: 100,
  payable_total: 100,
  currency: 'TRY',
  order_id: 1,
  marketplace_name: 'Trendyol',
  marketplace_order_id: 'TY-1',
  provider_code: null,
  invoice_type: 'e_arsiv',
  invoice_number: null,
  status: 'draft',
  marketplace_submission_status: null,
  issued_at: null,
  updated_at: '2026-03-01T00:00:00+00:00',
  order_change_message: null,
  seller_document_url: null,
  ...fields,
});

describe('order import', () => {
  it.each([
    ['7', '500', 7, 500],
    ['90', '9000', 90, 5000],
    ['365', '0', 90, 1],
    ['7', '', 7, 1],
    ['abc', 'xyz', 7, 500],
    ['2.9', '-4', 2, 1],
    ['0', '120.7', 1, 120],
  ])('days %s and limit %s send %i and %i', (days, limit, daysBack, rows) => {
    expect(orderImportRequest(days, limit)).toEqual({ days_back: daysBack, limit: rows, status: null });
  });

  it('shows its own start, completion and failure records', () => {
    expect(importStartProgress(3, 20)).toEqual({
      phase: 'start',
      message: 'Aktif pazaryerlerinde sipariş kontrolü başlatılıyor. Son 3 gün, hesap başına en fazla 20 sipariş.',
      current: 0,
      total: 1,
      percent: 0,
    });
    const failed = importFailedProgress('Sipariş importu için aktif pazaryeri hesabı yok.');
    expect(progressTitle(failed)).toBe('Sipariş importu başarısız');
    expect(progressWidth(failed)).toBe(0);
    expect(progressWidth({ ...failed, percent: 140 })).toBe(100);
    expect(progressWidth({ ...failed, percent: Number.NaN })).toBe(0);
  });
});

describe('order times', () => {
  // Local time is fixed for this table; Istanbul is UTC+3 all year.
  const originalTz = process.env.TZ;
  beforeAll(() => {
    process.env.TZ = 'Europe/Istanbul';
  });
  afterAll(() => {
    process.env.TZ = originalTz;
  });

  it.each([
    // A marketplace's epoch milliseconds, as stored: 2026-12-16T05:24:16.766Z.
    ['1797398656766', '16.12 08:24'],
    [' 1797398656766 ', '16.12 08:24'],
    ['0', '01.01 02:00'],
    ['2026-03-02T10:00:00Z', '02.03 13:00'],
    ['2026-03-02T10:00:00+00:00', '02.03 13:00'],
    [null, '-'],
    ['', '-'],
    ['yarın', 'yarın'],
    ['-1797398656766', '-1797398656766'],
    ['1797398656766.5', '1797398656766.5'],
    ['9999999999999999', '9999999999999999'],
  ])('shows %s as %s', (text, shown) => {
    expect(formatOrderTime(text)).toBe(shown);
  });
});

describe('order date', () => {
  it('shows a time no form read as the marketplace wrote it', () => {
    expect(orderDate({ ordered_at: null, ordered_at_text: 'yarın öğlen', updated_at: '2026-03-01T10:00:00+00:00' })).toBe(
      'Okunamayan tarih: yarın öğlen',
    );
  });
});

describe('status pills', () => {
  it.each([
    ['pending', 'Fatura bekliyor', 'pending'],
    ['draft', 'Taslak', 'active'],
    ['draft_created', 'Taslak', 'active'],
    ['issued', 'Belge oluştu', 'success'],
    ['submitted', 'Pazaryerine gönderildi', 'success'],
    ['failed', 'Hatalı', 'danger'],
    ['not_invoiceable', 'Faturalanmayacak: iptal/iade', 'danger'],
    ['awaiting_payment', 'Ödeme onayı bekleniyor', 'warning'],
    ['demo', 'Demo sipariş', 'pending'],
    [null, '-', 'pending'],
    ['cancelled', 'cancelled', 'pending'],
  ])('%s reads %s', (value, label, tone) => {
    expect(invoiceStatusPill(value)).toEqual({ label, tone });
  });
});

describe('workflow message', () => {
  it('lists the jobs by priority then id', () => {
    const job = (id: number, job_type: string, priority: number) => ({ id, job_type, priority }) as JobRow;
    expect(
      workflowMessage([
        job(14, 'submit_invoice_links', 83),
        job(11, 'import_orders', 80),
        job(13, 'issue_draft_invoices', 82),
        job(12, 'create_invoice_drafts', 81),
      ]),
    ).toBe(
      '4 Sipariş/Fatura işi kuyruğa alındı: 1. Pazaryeri Sipariş Aktarımı (#11) → 2. Fatura Taslakları (#12) → ' +
        '3. Faturaları Belgeye Çevir (#13) → 4. Fatura Linklerini Pazaryerine Gönder (#14)',
    );
    expect(workflowMessage([])).toBe('Sipariş/Fatura işi kuyruğa alınamadı.');
  });
});

describe('filtering and the shown order', () => {
  const orders = [
    order({ id: 1, order_number: 'İADE-7', invoice_status: 'pending' }),
    order({ id: 2, marketplace_name: 'Pazarama', marketplace_order_id: 'PZ-9', invoice_status: 'issued' }),
    order({ id: 3, status: 'Shipped', invoice_status: 'draft_created' }),
  ];
  const overview = overviewOf(orders);

  it('matches any field with Turkish lower-casing and filters by invoice status', () => {
    expect(filterOrders(overview, '  iade ', 'all').map((o) => o.id)).toEqual([1]);
    expect(filterOrders(overview, 'PAZARAMA', 'all').map((o) => o.id)).toEqual([2]);
    expect(filterOrders(overview, 'shipped', 'all').map((o) => o.id)).toEqual([3]);
    expect(filterOrders(overview, 'draft', 'all').map((o) => o.id)).toEqual([3]);
    expect(filterOrders(overview, '', 'issued').map((o) => o.id)).toEqual([2]);
    expect(filterOrders(overview, 'iade', 'issued')).toEqual([]);
    expect(filterOrders(null, '', 'all')).toEqual([]);
  });

  it('adds the older orders the profile-wide search found, once each, and counts what it shows', () => {
    const old = { ...orders[1]!, id: 40, order_number: 'PZ-900' };
    expect(filterOrders(overview, 'PZ-9', 'all', [orders[1]!, old]).map((o) => o.id)).toEqual([2, 40]);
    expect(filterOrders(overview, 'PZ-9', 'pending', [old]).map((o) => o.id)).toEqual([]);
    expect(orderCountText(20, overviewOf(orders, { order_count: 63 }), false)).toBe('Son 20 / 63 sipariş');
    expect(orderCountText(2, overview, true)).toBe('2 sipariş bulundu');
  });

  it('keeps the selection while it is shown, else the first order', () => {
    expect(shownOrder(orders, 2)?.id).toBe(2);
    expect(shownOrder(orders, null)?.id).toBe(1);
    expect(shownOrder(orders.slice(2), 2)?.id).toBe(3);
    expect(shownOrder([], 2)).toBeNull();
    expect(orderTitle(orders[1]!)).toBe('PZ-9');
    expect(orderTitle(orders[0]!)).toBe('İADE-7');
  });
});

describe('what is enabled', () => {
  it('needs work waiting for each batch; the workflow only needs the view idle', () => {
    expect(batchButtons(null, false)).toEqual({ workflow: true, drafts: false, issue: false, submit: false });
    const counts = overviewOf([], { pending_invoice_count: 2, draft_invoice_count: 1, pending_marketplace_submission_count: 3 });
    expect(batchButtons(counts, false)).toEqual({ workflow: true, drafts: true, issue: true, submit: true });
    expect(batchButtons(counts, true)).toEqual({ workflow: false, drafts: false, issue: false, submit: false });
  });

  it('drafts only a pending order', () => {
    expect(canDraft(order({ invoice_status: 'pending' }), false)).toBe(true);
    expect(canDraft(order({ invoice_status: 'draft_created' }), false)).toBe(false);
    expect(canDraft(order({}), true)).toBe(false);
    expect(canDraft(null, false)).toBe(false);
  });

  it.each([
    ['pending', null],
    ['issued', 'Bu siparişin faturası var (Belge oluştu); yeni taslak oluşturulmaz.'],
    ['submitted', 'Bu siparişin faturası var (Pazaryerine gönderildi); yeni taslak oluşturulmaz.'],
    ['draft_created', 'Bu siparişin faturası var (Taslak); yeni taslak oluşturulmaz.'],
    ['not_invoiceable', 'Bu sipariş faturalanmayacak: iptal veya iade edildi.'],
  ])('an order whose invoice is %s is offered a draft only while it waits for one', (status, reason) => {
    expect(noDraftReason(order({ invoice_status: status }))).toBe(reason);
  });

  it.each([
    ['draft', null, 'Belge', true],
    ['issued', null, 'Gönder', true],
    ['issued', 'failed', 'Gönder', true],
    ['issued', 'not_submitted', 'Gönder', true],
    ['issued', 'submitted', 'Gönder', false],
    ['issued', 'sending', 'Gönder', false],
    ['issued', 'local_preview', 'Gönder', true],
    ['issued', 'unknown', 'Gönder', true],
    ['cancelled', null, 'Gönder', false],
  ])('a %s invoice sent %s offers %s (%s)', (status, submission, label, enabled) => {
    expect(invoiceRowAction(invoice({ status, marketplace_submission_status: submission }), false)).toMatchObject({ label, enabled });
  });

  it('asks before a send of unknown outcome goes again, and only then', () => {
    expect(invoiceRowAction(invoice({ status: 'issued', marketplace_submission_status: 'unknown' }), false).kind).toBe('resend');
    for (const submission of [null, 'failed', 'local_preview'])
      expect(invoiceRowAction(invoice({ status: 'issued', marketplace_submission_status: submission }), false).kind).toBe('submit');
  });
});

describe('nothing shown as sent that was not', () => {
  it('names a local preview and a send under way in words', () => {
    expect(submissionLabel('local_preview')).toBe('Yerel önizleme (gönderilmedi)');
    expect(submissionLabel('sending')).toBe('Gönderiliyor');
    expect(submissionLabel('unknown')).toBe('Sonucu bilinmiyor');
    expect(submissionLabel('failed')).toBe('Hatalı');
    expect(submissionLabel('not_submitted')).toBe('Gönderilmedi');
    expect(submissionLabel(null)).toBe('-');
    expect(submitDoneMessage({ status: 'local_preview' })).toBe(
      'Fatura linki yerel önizleme olarak hazırlandı; pazaryerine gönderilmedi.',
    );
    expect(submitDoneMessage({ status: 'submitted' })).toBe('Fatura linki pazaryerine gönderildi.');
  });
});

describe('provider form', () => {
  const account = {
    id: 4,
    provider_code: 'efinans',
    name: 'Ana',
    credentials_encrypted: 'keychain',
    settings: null,
    is_active: 0,
    created_at: 't',
    updated_at: 't',
  };

  it('edits without showing credentials and keeps them when the box stays blank', () => {
    const form = providerFormOf(account);
    expect(form).toEqual({ editingId: 4, code: 'efinans', name: 'Ana', credentials: '', settings: '{}', isActive: false });
    expect(providerSaveRequest({ ...form, credentials: '  \n' })).toEqual({
      id: 4,
      provider_code: 'efinans',
      name: 'Ana',
      credentials: null,
      settings: '{}',
      is_active: false,
    });
    expect(providerSaveRequest({ ...form, credentials: '{"a":1}' }).credentials).toBe('{"a":1}');
  });

  it('sends a new account its credential text as typed, even blank', () => {
    expect(providerSaveRequest({ ...EMPTY_PROVIDER_FORM, name: ' Ana ', credentials: '' })).toMatchObject({
      id: null,
      provider_code: 'mock_provider',
      name: ' Ana ',
      credentials: '',
      settings: '{\n  "mode": "stub"\n}',
      is_active: true,
    });
    expect(EMPTY_PROVIDER_FORM.credentials).toBe('{\n  "api_key": "",\n  "api_secret": ""\n}');
  });
});

describe('payableChoices', () => {
  it.each([
    // stated, lines' payable, may the stated figure stand
    [90, 100, true],
    [0, 100, true],
    [999, 100, false],
    [-200, 300, false],
    [null, 100, false],
  ])('a stated %s over lines of %s: stated may stand %s', (stated, lines, expected) => {
    expect(payableChoices({ stated_payable: stated, invoiced_total: lines })).toEqual({ lines: true, stated: expected });
  });
});
