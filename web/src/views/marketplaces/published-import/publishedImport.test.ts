import { describe, expect, it } from 'vitest';
import type {
  PublishedProductImportResult,
  PublishedProductRow,
  PublishedUnlistedItems,
} from '../../../api/publishedImport';
import type { ProductVariantRow } from '../../../api/products';
import {
  candidateProductId,
  draftState,
  manualMatchRefusal,
  manualMatchSavedMessage,
  manualRowKey,
  progressView,
  reconcile,
  resultFigures,
  statusLabel,
  variantText,
} from './publishedImport';

const item = (fields: Partial<PublishedProductRow>): PublishedProductRow => ({
  marketplace_product_id: null,
  product_main_id: null,
  name: 'Elbise',
  barcode: null,
  sku: null,
  brand: null,
  category: null,
  status: 'manual_review',
  local_product_id: null,
  local_variant_id: null,
  reason: '',
  ...fields,
});

const result = (
  fetched: number,
  items: PublishedProductRow[],
  unlisted: Partial<PublishedUnlistedItems> = {},
): PublishedProductImportResult => ({
  counts: null,
  fetched_products: fetched,
  fetched_variants: fetched,
  auto_matched_variants: 0,
  created_products: 1,
  created_variants: items.filter((i) => i.status === 'created').length + (unlisted.created ?? 0),
  manual_review_products: 0,
  ignored_products: 0,
  failed_products: 1,
  items,
  message: '',
  unlisted_items: { total: 0, auto_matched: 0, created: 0, manual_review: 0, ignored: 0, failed: 0, ...unlisted },
  unread_listings: 0,
});

const variant = (fields: Partial<ProductVariantRow>): ProductVariantRow =>
  ({
    id: 7,
    option_1_name: null,
    option_1_value: null,
    option_2_name: null,
    option_2_value: null,
    option_3_name: null,
    option_3_value: null,
    barcode: null,
    sku: null,
    external_variant_code: null,
    ...fields,
  }) as ProductVariantRow;

describe('import result', () => {
  it('counts every item once against the listings read', () => {
    const tenRead = result(10, Array.from({ length: 8 }, () => item({ status: 'created' })));
    expect(reconcile(tenRead)).toEqual({ accounted: 8, unaccounted: 2, unread: 0 });
    const figures = resultFigures(tenRead);
    expect(figures.find((f) => f.label === 'Açıklanamayan')).toEqual({ label: 'Açıklanamayan', value: 2, danger: true });
    expect(figures.find((f) => f.label === 'Yeni açılan kayıt')?.value).toBe(8);
    expect(figures.find((f) => f.label === 'Geri alınan')?.danger).toBe(true);
    expect(reconcile(result(1, [item({}), item({})]))).toEqual({ accounted: 2, unaccounted: 0, unread: 0 });
  });

  it('counts the listings the answer only counted beside the listed ones', () => {
    const big = result(
      1500,
      Array.from({ length: 1000 }, () => item({ status: 'created' })),
      { total: 500, created: 499, failed: 1 },
    );
    expect(reconcile(big)).toEqual({ accounted: 1500, unaccounted: 0, unread: 0 });
    // A reading that stopped before the listing's end is a difference, whatever was processed.
    expect(reconcile({ ...big, unread_listings: 3 }).unread).toBe(3);
    expect(resultFigures(big).find((f) => f.label === 'Yeni açılan kayıt')?.value).toBe(1499);
  });

  it.each([
    ['auto_matched', 'Eşleşti'],
    ['created', 'Yeni açıldı'],
    ['manual_review', 'Manuel kontrol'],
    ['ignored', 'Yönetim dışı'],
    ['failed', 'Geri alındı'],
    ['other', 'other'],
  ])('labels the status %s', (status, label) => {
    expect(statusLabel(status)).toBe(label);
  });
});

describe('progress', () => {
  it('derives the percentage when the payload has none and names the phase', () => {
    expect(progressView({ phase: 'process', message: 'm', current: 50, total: 200 })).toEqual({
      title: 'Ürünler aktarılıyor',
      message: 'm',
      percent: 25,
      line: '25% · 50 / 200',
    });
    expect(progressView({ phase: 'fetch', message: '', current: 3, total: 1, percent: 100 }).percent).toBe(100);
    const empty = progressView(null);
    expect(empty.title).toBe('Trendyol ürünleri okunuyor');
    expect(empty.line).toBe('0% · 0 / 0');
  });
});

describe('manual match', () => {
  it('keys a row by id, barcode, sku, else name and position', () => {
    expect(manualRowKey(item({ marketplace_product_id: 'C1', barcode: 'B' }), 3)).toBe('C1');
    expect(manualRowKey(item({ barcode: 'B', sku: 'S' }), 3)).toBe('B');
    expect(manualRowKey(item({ sku: 'S' }), 3)).toBe('S');
    expect(manualRowKey(item({}), 3)).toBe('Elbise-3');
  });

  it.each([
    ['#12 · Elbise · PM-1', 12],
    ['  #7', 7],
    ['12 · Elbise', null],
    ['#x', null],
    ['#0', null],
  ])('reads the product of the candidate %s', (text, id) => {
    expect(candidateProductId(text)).toBe(id);
  });

  it('refuses a save until account, product and (for several variants) a variant are chosen', () => {
    const two = [variant({ id: 1 }), variant({ id: 2 })];
    expect(manualMatchRefusal(null, '#1', [], '')).toBe('Manuel eşleştirme için önce Trendyol hesabı seçilmeli.');
    expect(manualMatchRefusal(1, 'Elbise', [], '')).toBe('Lütfen Velmora ürün adayı alanından local ürün seçin.');
    expect(manualMatchRefusal(1, '#1', two, '')).toBe(
      'Bu ürün birden fazla varyantlı. Lütfen bağlanacak local varyantı seçin.',
    );
    expect(manualMatchRefusal(1, '#1', two, '2')).toBeNull();
    expect(manualMatchRefusal(1, '#1', [variant({})], '')).toBeNull();
  });

  it('describes variants, drafts and the saved link', () => {
    expect(variantText(variant({ option_1_value: 'M', option_2_name: 'Renk', option_2_value: 'Mavi', sku: 'S1' }))).toBe(
      'Seçenek 1: M / Renk: Mavi · S1',
    );
    expect(variantText(variant({}))).toBe('Tekil varyant · kod yok');
    const saved = { product_id: 4, variant_id: 9, external_product_id: 'B', message: '' };
    expect(draftState(saved, '#4')).toEqual({ text: 'Bağlandı #4/9', tone: 'saved' });
    expect(draftState(undefined, ' #4 ')).toEqual({ text: 'Ürün seçildi', tone: 'selected' });
    expect(draftState(undefined, '  ')).toEqual({ text: 'Bekliyor', tone: '' });
    expect(manualMatchSavedMessage(saved)).toBe('Kaydedildi: Trendyol ürünü local ürün #4 / varyant #9 ile bağlandı.');
    expect(manualMatchSavedMessage({ ...saved, variant_id: null })).toBe(
      'Kaydedildi: Trendyol ürünü local ürün #4 ile bağlandı.',
    );
  });
});
