import { describe, expect, it } from 'vitest';
import type { JobRow } from '../../api/jobs';
import type { ProductMarketplaceSyncRow } from '../../api/listings';
import {
  batchChoice,
  filterEnabled,
  filteredOperations,
  managementTexts,
  operationCounts,
  operationLine,
  productOperationJobs,
  syncCard,
} from './productPanels';

const product = { min_sale_price: 100, max_sale_price: 120, total_stock: 7, currency: 'TRY' };

const sync = (extra: Partial<ProductMarketplaceSyncRow> = {}): ProductMarketplaceSyncRow => ({
  id: 5,
  product_id: 1,
  marketplace_id: 2,
  marketplace_name: 'Trendyol',
  marketplace_code: 'trendyol',
  external_product_id: 'TY-1',
  marketplace_sale_price: 110,
  marketplace_stock_quantity: 7,
  marketplace_currency: null,
  marketplace_listing_status: 'on_sale',
  marketplace_last_seen_at: null,
  is_managed: 1,
  management_note: null,
  management_updated_at: null,
  last_publish_status: 'success',
  last_publish_message: null,
  last_published_at: null,
  last_publish_batch_id: null,
  last_publish_batch_status: null,
  last_publish_batch_checked_at: null,
  last_price_stock_status: null,
  last_price_stock_message: null,
  last_price_stock_synced_at: null,
  last_price_stock_batch_id: null,
  last_price_stock_batch_status: null,
  last_price_stock_batch_checked_at: null,
  updated_at: '',
  rejection_reasons: null,
  ...extra,
});

const job = (id: number, extra: Partial<JobRow> = {}): JobRow => ({
  id,
  job_type: 'sync_price_stock',
  status: 'pending',
  priority: 0,
  payload: JSON.stringify({ product_id: 1, marketplace_id: 2 }),
  related_entity_type: null,
  related_entity_id: null,
  attempt_count: 0,
  max_attempts: 3,
  next_run_at: null,
  locked_at: null,
  locked_by: null,
  error_message: null,
  product_name: null,
  marketplace_name: null,
  xml_source_name: null,
  created_at: `2026-03-01T09:00:${String(id % 60).padStart(2, '0')}+00:00`,
  updated_at: '',
  ...extra,
});

const fact = (card: ReturnType<typeof syncCard>, label: string) => card.facts.find(([l]) => l === label)?.[1];

describe('publication card', () => {
  it('shows a managed sync with its publish state and a quiet price/stock line', () => {
    const card = syncCard(sync(), product);
    expect(card).toMatchObject({
      code: 'TY',
      externalId: 'Pazaryeri ID: TY-1',
      chip: { text: 'Başarılı', tone: 'success' },
      published: 'Yayın zamanı yok',
      priceDiff: false,
      stockDiff: false,
      message: 'Son işlem mesajı yok.',
      priceStockTitle: 'Bu yayına fiyat/stok güncellemesi gönder',
      managementLabel: 'Yönetim Dışı Bırak',
      hasBatchId: false,
      batchTitle: 'Kontrol edilecek batch ID yok',
    });
    expect(fact(card, 'Fiyat/Stok')).toBe('Henüz gönderilmedi');
    expect(fact(card, 'Son yayın batch')).toBe('-');
    expect(fact(card, 'Pazaryeri fiyatı')).toBe('110,00 TL');
    expect(fact(card, 'Local fiyat')).toBe('100,00 TL - 120,00 TL');
    expect(fact(card, 'Yönetim kapsamı')).toBe('Velmora yönetiyor');
  });

  it('shows an unmanaged sync as out of management, whatever its publish state', () => {
    const card = syncCard(sync({ is_managed: 0, last_publish_status: 'failed' }), product);
    expect(card.chip).toEqual({ text: 'Yönetim dışı', tone: 'warning' });
    expect(card.priceStockTitle).toBe('Yönetim dışı yayına fiyat/stok gönderilmez');
    expect(card.managementLabel).toBe('Yönetime Al');
    expect(fact(card, 'Yönetim kapsamı')).toBe('Yönetim dışı');
  });

  it.each([
    [{}, 'Bilinmiyor', 'unknown'],
    [{ last_publish_status: 'submitted' }, 'Gönderildi', 'pending'],
    [{ last_publish_status: 'failed' }, 'Hatalı', 'failed'],
  ])('a missing or other publish status %# has its text and tone', (extra, text, tone) => {
    const row = sync({ last_publish_status: null, ...extra });
    expect(syncCard(row, product).chip).toEqual({ text, tone });
  });

  it.each([
    ['["Görsel kalitesi yetersiz","Marka yetkisi yok"]', 'Trendyol gerekçesi: Görsel kalitesi yetersiz; Marka yetkisi yok'],
    ['[]', 'Trendyol gerekçe bildirmedi.'],
  ])('a product Trendyol rejected after a completed batch reads as rejected with why (%s)', (reasons, message) => {
    const card = syncCard(
      sync({
        last_publish_status: 'success',
        last_publish_message: 'batchRequestId=b-9; status=COMPLETED; Kalem sonucu: durum=COMPLETED',
        rejection_reasons: reasons,
      }),
      product,
    );
    expect(card.chip).toEqual({ text: 'Reddedildi', tone: 'danger' });
    expect(card.message).toBe(message);
  });

  it('flags the differences and takes the marketplace currency, then the product one', () => {
    const card = syncCard(sync({ marketplace_sale_price: 120.02, marketplace_stock_quantity: 3, marketplace_currency: 'USD' }), product);
    expect([card.priceDiff, card.stockDiff]).toEqual([true, true]);
    expect(fact(card, 'Pazaryeri fiyatı')).toBe('120,02 USD');
    expect(syncCard(sync({ marketplace_sale_price: 120.005 }), product).priceDiff).toBe(false);
    expect(fact(syncCard(sync({ marketplace_sale_price: null }), product), 'Pazaryeri fiyatı')).toBe('-');
  });

  it('names the variants whose local stock is unknown instead of counting them as 0', () => {
    expect(fact(syncCard(sync(), product), 'Local stok')).toBe('7');
    expect(fact(syncCard(sync(), { ...product, unknown_stock_variants: 2 }), 'Local stok')).toBe(
      '7 (2 varyantın stoğu bilinmiyor)',
    );
  });

  it.each([
    [{ management_note: 'not', last_publish_message: 'yayın', last_price_stock_message: 'fs' }, 'not'],
    [{ management_note: '', last_publish_message: 'yayın', last_price_stock_message: 'fs' }, 'yayın'],
    [{ last_price_stock_message: 'fs' }, 'fs'],
    // A held or refused price/stock send says why before the older publish word.
    [{ last_publish_message: 'yayın', last_price_stock_status: 'failed', last_price_stock_message: 'Fiyat/stok gönderimi bekletildi.' }, 'Fiyat/stok gönderimi bekletildi.'],
    [{ last_publish_message: 'yayın', last_price_stock_status: 'success', last_price_stock_message: 'fs' }, 'yayın'],
    // The batch's bookkeeping alone is no message: its id and status stand in the facts.
    [{ last_publish_message: 'batchRequestId=b-1; status=COMPLETED; Kalem sonucu: durum=COMPLETED' }, 'Son işlem mesajı yok.'],
    [{ last_publish_message: 'batchRequestId=b-1; status=COMPLETED; Görsel uygun değil' }, 'Görsel uygun değil'],
  ])('the card message takes the first text there is %#', (extra, message) => {
    expect(syncCard(sync(extra), product).message).toBe(message);
  });
});

describe('batch re-check', () => {
  it.each([
    [{ last_price_stock_batch_id: ' PS-1 ', last_publish_batch_id: 'PB-1' }, { operation: 'sync_price_stock', batchRequestId: 'PS-1' }],
    [{ last_price_stock_batch_id: '  ', last_publish_batch_id: ' PB-1' }, { operation: 'publish_product', batchRequestId: 'PB-1' }],
    [{ last_price_stock_batch_id: null, last_publish_batch_id: 'PB-1' }, { operation: 'publish_product', batchRequestId: 'PB-1' }],
    [{ last_price_stock_batch_id: ' ', last_publish_batch_id: '\t' }, null],
    [{ last_price_stock_batch_id: null, last_publish_batch_id: null }, null],
  ])('%j asks about %j', (ids, choice) => {
    expect(batchChoice(ids)).toEqual(choice);
  });

  it('offers the button for blank ids, which then answer the no-batch message', () => {
    expect(syncCard(sync({ last_publish_batch_id: ' ' }), product).hasBatchId).toBe(true);
  });
});

describe('management switch texts', () => {
  it.each([
    [true, 'Ürün havuzundan tekrar yönetime alındı.', 'Trendyol yayını tekrar Velmora yönetimine alındı.'],
    [false, 'Ürün havuzundan yönetim dışı bırakıldı.', 'Trendyol yayını yönetim dışı bırakıldı; fiyat/stok gönderimi yapılmayacak.'],
  ])('switching to managed=%s', (managed, note, message) => {
    expect(managementTexts('Trendyol', managed)).toEqual({ note, message });
  });
});

describe('operations of the selected product', () => {
  it('keeps the price/stock jobs and their batch checks of the product only', () => {
    const jobs = [
      job(1),
      job(2, { job_type: 'check_marketplace_batch', payload: JSON.stringify({ product_id: 1, operation: 'sync_price_stock' }) }),
      job(3, { job_type: 'check_marketplace_batch', payload: JSON.stringify({ product_id: 1, operation: 'publish_product' }) }),
      job(4, { job_type: 'publish_product' }),
      job(5, { payload: JSON.stringify({ product_id: 2 }) }),
      job(6, { payload: JSON.stringify({ product_id: '1' }) }),
      job(7, { payload: '{not json' }),
      job(8, { payload: null }),
      job(9, { payload: '[1]' }),
    ];
    expect(productOperationJobs(jobs, 1).map((j) => j.id)).toEqual([2, 1]);
  });

  it('shows the eight newest, and counts only those', () => {
    const jobs = Array.from({ length: 10 }, (_, i) => job(i + 1, { status: i < 2 ? 'failed' : 'success' }));
    const shown = productOperationJobs(jobs, 1);
    expect(shown.map((j) => j.id)).toEqual([10, 9, 8, 7, 6, 5, 4, 3]);
    const counts = operationCounts(shown);
    expect(counts).toEqual({ all: 8, pending: 0, running: 0, success: 8, failed: 0, waiting: 0 });
    expect(filterEnabled('failed', counts)).toBe(false);
    expect(filterEnabled('success', counts)).toBe(true);
    expect(filterEnabled('all', operationCounts([]))).toBe(true);
  });

  it('sorts by the creation time, not by the id', () => {
    const jobs = [job(1, { created_at: '2026-03-02T00:00:00+00:00' }), job(2, { created_at: '2026-03-01T23:00:00-02:00' })];
    expect(productOperationJobs(jobs, 1).map((j) => j.id)).toEqual([2, 1]);
  });

  it('counts waiting work and filters by status', () => {
    const jobs = [job(1, { status: 'pending' }), job(2, { status: 'running' }), job(3, { status: 'failed' })];
    expect(operationCounts(jobs)).toMatchObject({ waiting: 2, pending: 1, running: 1, failed: 1, success: 0 });
    expect(filteredOperations(jobs, 'running').map((j) => j.id)).toEqual([2]);
    expect(filteredOperations(jobs, 'all')).toHaveLength(3);
  });

  it.each([
    [{}, '#7 Fiyat/stok', 'Pazar #2'],
    [{ payload: JSON.stringify({ product_id: 1, scope: 'stock_only' }) }, '#7 Fiyat/stok · sadece stok', 'Pazaryeri'],
    [{ payload: JSON.stringify({ product_id: 1, scope: 'price_stock', marketplace_id: 2 }), marketplace_name: 'Trendyol' }, '#7 Fiyat/stok · fiyat+stok', 'Trendyol'],
    [{ payload: JSON.stringify({ product_id: 1, scope: 'price_only' }) }, '#7 Fiyat/stok · price_only', 'Pazaryeri'],
    [{ job_type: 'check_marketplace_batch' }, '#7 Toplu Sonuç Kontrolü', 'Pazar #2'],
  ])('a job line %# is titled and placed', (extra, title, place) => {
    const line = operationLine(job(7, extra));
    expect(line.title).toBe(title);
    expect(line.place.startsWith(`${place} · `)).toBe(true);
  });

  it.each([
    [{ status: 'pending' }, 'Bekliyor', 'muted'],
    [{ status: 'running' }, 'Çalışıyor', 'active'],
    [{ status: 'success' }, 'Tamamlandı', 'success'],
    [{ status: 'failed' }, 'Hatalı', 'danger'],
    [{ status: 'paused' }, 'paused', 'muted'],
  ])('status %j reads %s with tone %s', (extra, status, tone) => {
    expect(operationLine(job(1, extra))).toMatchObject({ status, tone, attempts: '0/3' });
  });

  it.each([
    [{ error_message: 'Trendyol reddetti', next_run_at: '2026-03-01T10:00:00+00:00' }, /^Trendyol reddetti$/],
    [{ next_run_at: 'sonra' }, /^Sıradaki kontrol: sonra$/],
    [{ updated_at: 'az önce' }, /^Son hareket: az önce$/],
  ])('the detail line %# says what comes next', (extra, detail) => {
    expect(operationLine(job(1, extra)).detail).toMatch(detail);
  });
});
