import { describe, expect, it } from 'vitest';
import type { MarketplacePublicationCell, MarketplacePublicationProductRow, PublicationMatrixCounts } from '../../api/listings';
import { pageSteps, productFigure, windowText } from './matrixWindow';
import { bulkEnabled, bulkPlan } from './publicationBulk';
import {
  cellState,
  saleStateText,
  lastOperation,
  publishFailureReason,
  priceStockStatusText,
  publishStateText,
  rejectionReasons,
  rejectionText,
} from './publications';
import { priceStockRefusalText, priceStockWaitText } from './priceStockText';

const trendyol = { marketplace_id: 1, marketplace_code: 'trendyol', marketplace_name: 'Trendyol', account_id: 1, account_name: 'Ana' };
const pazarama = { marketplace_id: 2, marketplace_code: 'pazarama', marketplace_name: 'Pazarama', account_id: 2, account_name: 'PZ' };

function cell(column: typeof trendyol, over: Partial<MarketplacePublicationCell> = {}): MarketplacePublicationCell {
  return {
    ...column,
    sync_id: null,
    external_product_id: null,
    marketplace_sale_price: null,
    marketplace_stock_quantity: null,
    marketplace_currency: null,
    marketplace_listing_status: null,
    marketplace_last_seen_at: null,
    is_managed: 1,
    last_publish_status: null,
    last_publish_message: null,
    last_published_at: null,
    last_price_stock_status: null,
    last_price_stock_message: null,
    last_price_stock_synced_at: null,
    updated_at: null,
    sent_variant_count: 0,
    accepted_variant_count: 0,
    refused_variant_count: 0,
    awaiting_approval: 0,
    rejection_reasons: null,
    approval_read_error: null,
    content_differs: 0,
    price_stock_retry_at: null,
    approval_not_listed_at: null,
    approval_unanswered_since: null,
    ...over,
  };
}
const linked = (column: typeof trendyol, sync_id: number, over: Partial<MarketplacePublicationCell> = {}) =>
  cell(column, { sync_id, marketplace_sale_price: 100, marketplace_stock_quantity: 5, marketplace_listing_status: 'on_sale', ...over });

function product(product_id: number, marketplaces: MarketplacePublicationCell[]): MarketplacePublicationProductRow {
  return {
    product_id,
    product_name: `Ürün ${product_id}`,
    brand: null,
    category_path: null,
    sku: null,
    barcode: null,
    variant_count: 1,
    total_stock: 5,
    min_sale_price: 90,
    max_sale_price: 100,
    currency: 'TRY',
    status: 'active',
    marketplaces,
  };
}

const NEW_LISTING: Partial<MarketplacePublicationCell> = {
  last_publish_status: 'success',
  marketplace_listing_status: null,
  marketplace_last_seen_at: null,
  marketplace_stock_quantity: null,
  marketplace_sale_price: null,
};

describe('matrix cells', () => {
  const local = product(1, []);
  const cases: [string, Partial<MarketplacePublicationCell>, Partial<ReturnType<typeof cellState>>][] = [
    ['not linked', { sync_id: null }, { linked: false, tone: 'idle' }],
    ['linked and current', {}, { tone: 'success', differs: false, onSale: true }],
    ['0.005 above the maximum', { marketplace_sale_price: 100.005 }, { priceDiff: false, tone: 'success' }],
    ['0.02 above the maximum', { marketplace_sale_price: 100.02 }, { priceDiff: true, tone: 'danger' }],
    ['stock differs', { marketplace_stock_quantity: 4 }, { stockDiff: true, tone: 'danger' }],
    ['unmanaged and differing', { is_managed: 0, marketplace_stock_quantity: 0 }, { tone: 'warning' }],
    ['passive with stock is on sale', { marketplace_listing_status: 'passive', marketplace_stock_quantity: 3 }, { onSale: true, closed: false }],
    ['publish refused in its batch', { last_publish_status: 'failed' }, { publishProblem: true, tone: 'danger' }],
    ['publish outcome unknown', { last_publish_status: 'unknown' }, { publishProblem: true, tone: 'danger' }],
    ['publish taken, answer unreadable', { last_publish_status: 'unconfirmed' }, { publishProblem: false, publishUnconfirmed: true, tone: 'warning' }],
    ['some variants refused', { last_publish_status: 'partial' }, { publishProblem: true, tone: 'danger' }],
    ['published', { last_publish_status: 'success' }, { publishProblem: false, tone: 'success' }],
    ['kept locally only', { last_publish_status: 'local_only' }, { publishProblem: false, tone: 'idle' }],
    ['passive without stock is closed', { marketplace_listing_status: 'passive', marketplace_stock_quantity: null }, { onSale: false, closed: true }],
    // Taken by the marketplace and not seen there since: waiting for its approval, not closed.
    ['created, not seen since', NEW_LISTING, { onSale: false, closed: false, awaitingApproval: true, tone: 'success' }],
    ['partly created, not seen since', { ...NEW_LISTING, last_publish_status: 'partial', accepted_variant_count: 1 }, { awaitingApproval: true, closed: false }],
    ['refused, not seen', { ...NEW_LISTING, last_publish_status: 'failed' }, { awaitingApproval: false, closed: true }],
    ['created, then seen closed', { ...NEW_LISTING, marketplace_listing_status: 'not_on_sale', marketplace_last_seen_at: '2026-03-02T10:00:00+00:00' }, { awaitingApproval: false, closed: true }],
    // An accepted price/stock update fills the figures, yet only Trendyol's approved listing approves.
    [
      'created, price/stock accepted, not approved yet',
      { last_publish_status: 'success', awaiting_approval: 1 },
      { awaitingApproval: true, onSale: false, closed: false },
    ],
    ['created and approved', { last_publish_status: 'success', awaiting_approval: 0 }, { awaitingApproval: false, onSale: true }],
    // Rejected by Trendyol after it took the send: a failed send to mend, never a wait or a sale.
    [
      'created, then rejected',
      { ...NEW_LISTING, rejection_reasons: '["Görsellerde filigran/logo tespit edildi"]' },
      { rejected: true, awaitingApproval: false, onSale: false, closed: false, publishFailed: true, tone: 'danger' },
    ],
    ['rejected without reasons', { rejection_reasons: '[]' }, { rejected: true, onSale: false, publishFailed: true }],
    // a first send the marketplace refused has no listing to price or open; a refused update still has one
    [
      'refused before it was ever listed',
      { last_publish_status: 'failed', marketplace_sale_price: null, marketplace_stock_quantity: null, marketplace_listing_status: null },
      { linked: true, listed: false, publishFailed: true },
    ],
    ['refused update of a listing', { last_publish_status: 'failed', external_product_id: 'TY-1' }, { listed: true, publishFailed: true }],
    ['partly refused', { last_publish_status: 'partial', marketplace_listing_status: null }, { listed: true, publishFailed: true }],
    ['outcome unknown is no refusal', { last_publish_status: 'unknown' }, { publishFailed: false, listed: true }],
    // a refused price/stock update leaves the marketplace's own figures: a difference, whatever they are
    ['price/stock refused', { last_price_stock_status: 'failed' }, { priceStockRefused: true, differs: true, tone: 'danger' }],
    ['price/stock refused, no figures', { last_price_stock_status: 'failed', marketplace_sale_price: null, marketplace_stock_quantity: null }, { differs: true }],
    ['price/stock partly refused', { last_price_stock_status: 'partial' }, { priceStockRefused: true, differs: true }],
    ['price/stock taken', { last_price_stock_status: 'success' }, { priceStockRefused: false, differs: false }],
  ];
  it.each(cases)('%s', (_name, over, expected) => {
    const base = over.sync_id === null ? cell(trendyol) : linked(trendyol, 7, over);
    expect(cellState(base, local)).toMatchObject(expected);
  });
});

describe('the sale state of a detail', () => {
  const refused = { marketplace_listing_status: null, marketplace_stock_quantity: 0, marketplace_sale_price: null };
  it.each<[string, Partial<MarketplacePublicationCell> | null, string]>([
    ['not sent', null, 'Gönderilmedi'],
    ['on sale', {}, 'Satışta'],
    ['refused in whole', { ...refused, last_publish_status: 'failed', external_product_id: 'X' }, 'Reddedildi'],
    ['refused in part', { ...refused, last_publish_status: 'partial', accepted_variant_count: 0 }, 'Hatalı'],
    ['taken, then closed', { marketplace_listing_status: 'not_on_sale', marketplace_stock_quantity: 0, last_publish_status: 'success', marketplace_last_seen_at: 't' }, 'Satışa kapalı'],
  ])('%s', (_name, over, text) => {
    const c = over === null ? cell(trendyol) : linked(trendyol, 7, over);
    expect(saleStateText(cellState(c, product(1, [])), c.last_publish_status)).toBe(text);
  });
});

describe('rejection', () => {
  it('reads the reasons and says when none were given', () => {
    const rejected = (rejection_reasons: string | null) => linked(trendyol, 7, { rejection_reasons });
    expect(rejectionReasons(rejected(null))).toBeNull();
    expect(rejectionText(rejectionReasons(rejected('["Logo","Filigran"]')) ?? [])).toBe('Trendyol gerekçesi: Logo; Filigran');
    expect(rejectionText(rejectionReasons(rejected('not json')) ?? ['x'])).toBe('Trendyol gerekçe bildirmedi.');
  });
});

describe('refused price/stock', () => {
  it.each([
    ['failed', ' Ürün kaydedilemedi: kategori bulunamadı ', 'Fiyat/stok güncellemesi kabul edilmedi: Ürün kaydedilemedi: kategori bulunamadı'],
    ['partial', 'Hatalı kalemler (1): B2', 'Fiyat/stok güncellemesi kısmen kabul edilmedi: Hatalı kalemler (1): B2'],
    ['failed', null, 'Fiyat/stok güncellemesi kabul edilmedi.'],
    ['success', 'ok', null],
    [null, null, null],
  ])('%s %s', (status, message, text) => {
    expect(priceStockRefusalText({ last_price_stock_status: status, last_price_stock_message: message })).toBe(text);
  });

  it('says a failure whose retry is planned as a wait, with the local time of the retry', () => {
    const previous = process.env.TZ;
    process.env.TZ = 'Europe/Istanbul';
    try {
      const waiting = {
        last_price_stock_status: 'failed',
        last_price_stock_message: 'Pazaryeri kısa sürede çok fazla istek aldığını bildirdi (HTTP 429).',
        price_stock_retry_at: '2026-03-02T15:38:00+00:00',
      };
      const now = new Date('2026-03-02T15:30:00Z');
      expect(priceStockRefusalText(waiting)).toBeNull();
      expect(priceStockWaitText(waiting, now)).toBe(
        "Fiyat/stok güncellemesi bekliyor: pazaryeri isteği şimdilik karşılamadı; 18:38'de yeniden denenecek.",
      );
      expect(priceStockWaitText({ ...waiting, price_stock_retry_at: null }, now)).toBeNull();
      expect(priceStockWaitText({ ...waiting, last_price_stock_status: 'success' }, now)).toBeNull();
    } finally {
      process.env.TZ = previous;
    }
  });
});

describe('refused and edited cells', () => {
  it('gives the refused publishes their reasons', () => {
    const refused = [
      linked(trendyol, 14, { last_publish_status: 'failed', last_publish_message: 'Marka geçersiz' }),
      linked(pazarama, 25, { last_publish_status: 'partial', last_publish_message: ' ' }),
      linked(trendyol, 16, { last_publish_status: 'unknown' }),
    ];
    expect(refused.map(publishFailureReason)).toEqual(['Marka geçersiz', 'Pazaryeri ret nedenini bildirmedi.', null]);
  });

  it('warns of a content change, unless the cell has a fault of its own', () => {
    const renamed = linked(trendyol, 14, { content_differs: 1 });
    const refused = linked(pazarama, 25, { content_differs: 1, last_publish_status: 'failed' });
    expect(cellState(renamed, product(4, [])).tone).toBe('warning');
    expect(cellState(refused, product(5, [])).tone).toBe('danger');
  });
});

describe('bulk plans of a column', () => {
  const ticked = [
    product(1, [linked(trendyol, 11)]),
    product(2, [linked(trendyol, 12, { is_managed: 0 })]),
    product(3, [linked(trendyol, 13)]),
    product(4, [cell(trendyol)]),
  ];
  it('closes the sale only of managed linked listings', () => {
    expect(bulkPlan('close_sale', trendyol, ticked)).toMatchObject({ productIds: [1, 3], count: 2 });
  });
  it('switches management by sync id, and publishes every ticked product', () => {
    expect(bulkPlan('managed_off', trendyol, ticked)).toMatchObject({ syncIds: [11, 12, 13], productIds: [], count: 3 });
    expect(bulkPlan('publish', trendyol, ticked)).toMatchObject({ productIds: [1, 2, 3, 4], count: 4 });
  });
  it('keeps open and close disabled when the ticked listings are all unmanaged', () => {
    const unmanaged = [ticked[1]!];
    expect(bulkEnabled('open_sale', trendyol, unmanaged)).toBe(false);
    expect(bulkEnabled('managed_on', trendyol, unmanaged)).toBe(true);
    expect(bulkEnabled('managed_on', pazarama, unmanaged)).toBe(false);
  });
});

describe('last operation of a cell', () => {
  const at = (hour: number) => `2026-03-01T${String(hour).padStart(2, '0')}:00:00+00:00`;

  it('reads a rejected product as rejected, and never shows the batch bookkeeping alone', () => {
    const raw = 'batchRequestId=b-140; status=COMPLETED; Kalem sonucu: durum=COMPLETED';
    const rejected = cell(trendyol, {
      sync_id: 1,
      last_publish_status: 'success',
      last_publish_message: raw,
      last_published_at: at(9),
      rejection_reasons: '["Görsel uygun değil"]',
    });
    expect(lastOperation(rejected)).toMatchObject({
      statusText: 'Reddedildi',
      message: 'Trendyol gerekçesi: Görsel uygun değil',
      tone: 'danger',
    });
    const taken = lastOperation({ ...rejected, rejection_reasons: null });
    expect(taken).toMatchObject({ statusText: 'Başarılı', message: 'Pazaryeri işlem sonucu mesaj döndürmedi.' });
    expect(taken?.message).not.toContain('batchRequestId');
  });

  it('is none when neither a publish nor a price/stock update left a trace', () => {
    expect(lastOperation(cell(trendyol))).toBeNull();
    expect(lastOperation(cell(trendyol, { last_publish_status: '', last_price_stock_message: '' }))).toBeNull();
  });

  it('takes a newer price/stock update over the publish, with its own status text', () => {
    const c = cell(trendyol, {
      last_publish_status: 'success',
      last_published_at: at(9),
      last_price_stock_status: 'pending',
      last_price_stock_message: '  batch PS-1 bekliyor ',
      last_price_stock_synced_at: at(10),
    });
    expect(lastOperation(c)).toEqual({
      kind: 'Fiyat/Stok güncelleme',
      statusText: 'Toplu sonuç bekleniyor',
      message: 'batch PS-1 bekliyor',
      date: at(10),
      tone: 'warning',
    });
  });

  it.each([
    ['equal times', at(9), at(9), 'Ürün gönderimi'],
    ['an unreadable publish date against none', 'dün', null, 'Ürün gönderimi'],
    ['a dated update against an undated publish', null, at(1), 'Fiyat/Stok güncelleme'],
  ])('on %s the winner is the %s', (_, published, synced, kind) => {
    const c = cell(trendyol, {
      last_publish_status: 'failed',
      last_published_at: published,
      last_price_stock_status: 'success',
      last_price_stock_synced_at: synced,
    });
    expect(lastOperation(c)?.kind).toBe(kind);
  });

  it.each([
    ['success', 'success'],
    ['failed', 'danger'],
    ['error', 'danger'],
    ['submitted', 'warning'],
    ['running', 'idle'],
  ])('publish status %s has tone %s, and an empty message is named', (status, tone) => {
    const operation = lastOperation(cell(trendyol, { last_publish_status: status, last_publish_message: ' ' }));
    expect(operation).toMatchObject({ kind: 'Ürün gönderimi', tone, message: 'Pazaryeri işlem sonucu mesaj döndürmedi.', date: null });
  });

  it.each([
    ['success', 'Başarılı'],
    ['failed', 'Hatalı'],
    ['pending', 'Toplu sonuç bekleniyor'],
    ['unconfirmed', 'Gönderildi, sonucu doğrulanamadı'],
    ['partial', 'Kısmen yayında'],
    ['local', 'Yerel hazırlandı, pazaryerine gönderilmedi'],
    ['running', 'Çalışıyor'],
    ['odd', 'odd'],
  ])('price/stock status %s reads %s', (status, text) => {
    expect(priceStockStatusText(status)).toBe(text);
  });

  it.each([
    ['partial', 2, 1, 1, '1/2 varyant yayında, 1 hatalı'],
    ['partial', 3, 3, 0, '3/3 varyant yayında'],
    ['partial', 0, 0, 0, 'Kısmen yayında'],
    ['unconfirmed', 2, 0, 0, 'Gönderildi, sonucu doğrulanamadı'],
    ['failed', 2, 1, 1, 'Hatalı'],
  ])('a %s publish of %i variants (%i taken, %i refused) reads "%s"', (status, sent, accepted, refused, text) => {
    const c = cell(trendyol, {
      last_publish_status: status,
      sent_variant_count: sent,
      accepted_variant_count: accepted,
      refused_variant_count: refused,
    });
    expect(publishStateText(c)).toBe(text);
    expect(lastOperation(c)?.statusText).toBe(text);
  });

  it('names an empty publish status "Bilinmiyor" when only its message is there', () => {
    expect(lastOperation(cell(trendyol, { last_publish_message: 'Trendyol yanıtı' }))?.statusText).toBe('Bilinmiyor');
  });
});

describe('the window of the matrix', () => {
  const rows = (n: number) => Array.from({ length: n }, () => null);
  it.each([
    ['a page that holds them all', 0, 120, 120, '120 ürün', false, false],
    ['the first of several pages', 0, 200, 1240, 'ilk 200 / 1.240 ürün', false, true],
    ['a middle page', 200, 200, 1240, '201–400 / 1.240 ürün', true, true],
    ['the last page', 1200, 40, 1240, '1.201–1.240 / 1.240 ürün', true, false],
    ['nothing passes', 0, 0, 0, '0 ürün', false, false],
  ])('%s', (_name, offset, shown, total, text, previous, next) => {
    const matrix = { offset, matching_product_count: total, products: rows(shown) };
    expect(windowText(matrix)).toBe(text);
    expect(pageSteps(matrix)).toEqual({ previous, next });
  });

  it('sets the search\'s products beside the catalogue', () => {
    const counts = { products: 3 } as PublicationMatrixCounts;
    expect(productFigure({ counts, catalog_product_count: 254 }, '')).toEqual({ value: '3', note: 'Katalogdaki ürün' });
    expect(productFigure({ counts, catalog_product_count: 1254 }, 'keten')).toEqual({
      value: '3',
      note: 'Aramaya uyan · katalogda 1.254',
    });
  });
});
