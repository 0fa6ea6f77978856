import { describe, expect, it } from 'vitest';
import { retryText } from '../../components/requestHold';
import { changeProductCodes, dashboardBand, formatChangeMoney, formatChangeStock, historyStatusLabel, marketplaceResult } from './changeLabels';
import type { XmlPriceStockChangeRow } from '../../api/priceStock';

function change(overrides: Partial<XmlPriceStockChangeRow> = {}): XmlPriceStockChangeRow {
  return {
    id: 9,
    xml_source_id: 1,
    xml_source_name: 'Ana XML',
    supplier_name: 'Örnek',
    product_id: 4,
    product_name: 'Tişört',
    variant_id: null,
    sku: null,
    barcode: null,
    external_variant_code: null,
    change_type: 'price',
    old_sale_price: 10,
    new_sale_price: 12,
    old_stock_quantity: 3,
    new_stock_quantity: 3,
    old_currency: 'TRY',
    new_currency: 'TRY',
    status: 'pending',
    detected_at: 'not a stamp',
    processed_at: null,
    marketplace_summary: null,
    last_price_stock_status: null,
    last_price_stock_message: null,
    last_price_stock_batch_id: null,
    last_price_stock_batch_status: null,
    last_price_stock_synced_at: null,
    queued_job_id: null,
    queued_job_status: null,
    queued_job_message: null,
    queued_job_updated_at: null,
    queued_job_attempt_count: null,
    queued_job_max_attempts: null,
    ...overrides,
  };
}

describe('value displays', () => {
  it.each<[number | null, string | null, string]>([
    [1234.5, 'TRY', '1.234,50 TRY'],
    [1234.5, null, '1.234,50 TL'],
    [0, 'USD', '0,00 USD'],
    [null, 'TRY', '-'],
  ])('%s %s', (amount, currency, text) => {
    expect(formatChangeMoney(amount, currency)).toBe(text);
  });

  it('shows stock as a whole number', () => {
    expect(formatChangeStock(12500)).toBe('12.500');
    expect(formatChangeStock(null)).toBe('-');
  });

  it('names the product by its codes, else by its id', () => {
    expect(changeProductCodes(change())).toBe('Ürün #4');
    expect(changeProductCodes(change({ sku: 'TS-1', barcode: '869', external_variant_code: '' }))).toBe('TS-1 / 869');
  });
});

describe('marketplaceResult', () => {
  it.each<[string, Partial<XmlPriceStockChangeRow>, string, string, string]>([
    ['pending, never sent', {}, 'Henüz gönderilmedi', 'not a stamp', 'muted'],
    ['queued without outcome', { status: 'queued', marketplace_summary: 'Trendyol' }, 'Sonuç yok', 'Trendyol', 'muted'],
    ['batch status leads', { last_price_stock_status: 'failed', last_price_stock_batch_status: 'submitted' }, 'Toplu işlem: Gönderildi, sonuç bekleniyor', 'not a stamp', 'danger'],
    ['last status', { last_price_stock_status: 'pending', last_price_stock_batch_id: 'B-7' }, 'Toplu sonuç bekleniyor', 'Batch ID: B-7', 'pending'],
    ['success wins', { last_price_stock_status: 'failed', last_price_stock_batch_status: 'success' }, 'Toplu işlem: Başarılı', 'not a stamp', 'success'],
    ['job status label for another value', { last_price_stock_status: 'running', last_price_stock_message: 'Gönderiliyor' }, 'Çalışıyor', 'Gönderiliyor', 'muted'],
  ])('%s', (_, overrides, headline, line, tone) => {
    const result = marketplaceResult(change(overrides));
    expect([result.headline, result.line, result.tone]).toEqual([headline, line, tone]);
  });

  it('describes the queued job with the parts it has', () => {
    expect(marketplaceResult(change({ queued_job_id: 5 })).jobLine).toBe('Job #5: Durum yok');
    expect(
      marketplaceResult(
        change({ queued_job_id: 5, queued_job_status: 'failed', queued_job_attempt_count: 2, queued_job_max_attempts: 3, queued_job_message: 'HTTP 500' }),
      ).jobLine,
    ).toBe('Job #5: Hatalı / deneme 2/3 / HTTP 500');
  });

  it('labels history statuses', () => {
    expect(historyStatusLabel('success')).toBe('Başarılı');
    expect(historyStatusLabel('pending')).toBe('Toplu sonuç bekleniyor');
    expect(historyStatusLabel('failed')).toBe('Hatalı');
  });
});

describe('the dashboard band', () => {
  it.each([
    ['price_stock_failed', { tone: 'danger', title: 'Genel Bakış filtresi: Hatalı fiyat/stok işleri',
      text: 'Tekrar kuyruğa alınabilecek hatalı güncellemeler gösteriliyor.' }],
    ['price_stock_pending', { tone: 'warning', title: 'Genel Bakış filtresi: Bekleyen fiyat/stok değişimleri',
      text: 'Pazaryerine gönderilmeyi bekleyen XML fiyat ve stok değişimleri gösteriliyor.' }],
    ['products', null],
    [null, null],
  ])('for %s', (target, band) => {
    expect(dashboardBand(target)).toEqual(band);
  });
});

describe('a send that waits for its planned retry', () => {
  const now = new Date('2026-03-01T12:00:00Z');
  const waiting = change({
    last_price_stock_status: 'failed',
    last_price_stock_message: 'Pazaryeri kısa sürede çok fazla istek aldığını bildirdi (HTTP 429); iş otomatik olarak yeniden denenecek.',
    marketplace_summary: 'Trendyol: failed - Pazaryeri kısa sürede çok fazla istek aldığını bildirdi (HTTP 429)',
    price_stock_retry_at: '2026-03-01T15:38:00Z',
  });

  it('reads as a wait with the local time of the retry, never as a refusal', () => {
    const result = marketplaceResult(waiting, now);
    expect(result.headline).toBe('Bekliyor');
    expect(result.tone).toBe('pending');
    expect(result.line).toBe(`Pazaryeri isteği şimdilik karşılamadı; ${retryText('2026-03-01T15:38:00Z', now)}.`);
    expect(result.line).not.toContain('failed');
  });

  it('is a refusal again once no retry is planned', () => {
    const result = marketplaceResult({ ...waiting, price_stock_retry_at: null }, now);
    expect(result.headline).toBe('Hatalı');
    expect(result.tone).toBe('danger');
  });
});
