import { describe, expect, it } from 'vitest';
import type { MarketplacePublicationCell, MarketplacePublicationProductRow } from '../../api/listings';
import { bulkEnabled, bulkPlan } from './publicationBulk';
import {
  cellState,
  saleStateText,
  lastOperation,
  matrixCounts,
  publishFailureReason,
  matrixScope,
  priceStockRefusalText,
  priceStockStatusText,
  publishStateText,
  rejectionReasons,
  rejectionText,
  shownProducts,
} from './publications';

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
});

describe('matrix counts and filters', () => {
  const products = [
    product(1, [linked(trendyol, 11), cell(pazarama)]),
    product(2, [linked(trendyol, 12, { is_managed: 0 }), linked(pazarama, 21, { marketplace_stock_quantity: 2 })]),
    product(3, [cell(trendyol)]),
  ];
  it('counts cells, and products under Tümü', () => {
    expect(matrixCounts({ columns: [trendyol, pazarama], products })).toEqual({
      products: 3,
      linked: 3,
      notSent: 2,
      difference: 1,
      content: 0,
      failed: 0,
      unmanaged: 1,
      onSale: 3,
      awaiting: 0,
      closed: 0,
    });
    // Waiting listings are counted apart from the ones the seller closed.
    const waiting = [
      product(4, [linked(trendyol, 41, NEW_LISTING)]),
      product(5, [linked(trendyol, 51, NEW_LISTING)]),
      product(6, [linked(trendyol, 61, { marketplace_listing_status: 'not_on_sale', marketplace_stock_quantity: 0 })]),
    ];
    expect(matrixCounts({ columns: [trendyol], products: waiting })).toMatchObject({ linked: 3, onSale: 0, awaiting: 2, closed: 1 });
    expect(shownProducts(waiting, 'awaiting', 'all').map((p) => p.product_id)).toEqual([4, 5]);
    expect(shownProducts(waiting, 'closed', 'all').map((p) => p.product_id)).toEqual([6]);
  });

  const ids = (filter: Parameters<typeof shownProducts>[1], marketplace: string) =>
    shownProducts(products, filter, marketplace).map((p) => p.product_id);
  it('shows a product when one cell of the chosen marketplace passes', () => {
    expect(ids('all', 'all')).toEqual([1, 2, 3]);
    expect(ids('all', '2')).toEqual([1, 2]);
    expect(ids('not_sent', 'all')).toEqual([1, 3]);
    expect(ids('not_sent', '1')).toEqual([3]);
    expect(ids('diff', 'all')).toEqual([2]);
    expect(ids('managed_off', '2')).toEqual([]);
  });

  it('finds the refused and the partly refused products with their reasons', () => {
    const withFailures = [
      ...products,
      product(4, [linked(trendyol, 14, { last_publish_status: 'failed', last_publish_message: 'Marka geçersiz' })]),
      product(5, [linked(trendyol, 15), linked(pazarama, 25, { last_publish_status: 'partial', last_publish_message: ' ' })]),
      product(6, [linked(trendyol, 16, { last_publish_status: 'unknown' })]),
    ];
    expect(shownProducts(withFailures, 'failed', 'all').map((p) => p.product_id)).toEqual([4, 5]);
    expect(shownProducts(withFailures, 'failed', '1').map((p) => p.product_id)).toEqual([4]);
    expect(matrixCounts({ columns: [trendyol, pazarama], products: withFailures }).failed).toBe(2);
    const reasons = withFailures.flatMap((p) => p.marketplaces.map(publishFailureReason)).filter((r) => r !== null);
    expect(reasons).toEqual(['Marka geçersiz', 'Pazaryeri ret nedenini bildirmedi.']);
  });

  it('finds the products whose content differs from the accepted send, on any marketplace', () => {
    const renamed = linked(trendyol, 14, { content_differs: 1 });
    const refused = linked(pazarama, 25, { content_differs: 1, last_publish_status: 'failed' });
    const edited = [...products, product(4, [renamed, cell(pazarama)]), product(5, [linked(trendyol, 15), refused])];
    expect(shownProducts(edited, 'content', 'all').map((p) => p.product_id)).toEqual([4, 5]);
    expect(shownProducts(edited, 'content', '1').map((p) => p.product_id)).toEqual([4]);
    expect(matrixCounts({ columns: [trendyol, pazarama], products: edited }).content).toBe(2);
    // Not a fault of its own: a warning, unless the cell has one.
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

describe('what the matrix counts cover', () => {
  const cases: [string, number, number | null | undefined, string, string, string][] = [
    ['whole matrix', 120, undefined, '120', '', 'Görünüm: 5 / 120 ürün gösteriliyor.'],
    ['cut, catalogue counted', 200, 250, '250', ' · ilk 200 ürün', 'Görünüm: 5 / 200 ürün gösteriliyor (ilk 200 / 250 ürün); sayılar listelenen ürünleri kapsar.'],
    ['cut, being counted', 200, null, 'sayılıyor…', ' · ilk 200 ürün', 'Görünüm: 5 / 200 ürün gösteriliyor (ilk 200 ürün); sayılar listelenen ürünleri kapsar.'],
    ['full and exactly whole', 200, 200, '200', '', 'Görünüm: 5 / 200 ürün gösteriliyor.'],
  ];
  it.each(cases)('%s', (_name, listed, total, products, cellNote, view) => {
    const scope = matrixScope(listed, total);
    expect([scope.productsText, scope.cellNote, scope.viewText(5)]).toEqual([products, cellNote, view]);
  });
});
