import { describe, expect, it } from 'vitest';
import { buildHealthFixPlan, catalogReadiness, diagnoseHealthReport } from './healthReport';
import { type XmlSourceHealthReport } from '../../../api/xmlSources';

const report = (extra: Partial<XmlSourceHealthReport> = {}): XmlSourceHealthReport => ({
  xml_source_id: 1,
  product_count: 10,
  variant_count: 12,
  catalog_ready_count: 10,
  catalog_pending_count: 0,
  category_ready_count: 10,
  category_missing_count: 0,
  brand_ready_count: 10,
  brand_missing_count: 0,
  image_missing_count: 0,
  price_missing_count: 0,
  stock_missing_count: 0,
  barcode_missing_count: 0,
  unmatched_categories: [],
  unmatched_brands: [],
  sample_product_issues: [],
  ...extra,
});

const issue = { source_value: 'X', product_count: 1, best_candidate: null, score: 40, severity: 'Eşleşmedi', explanation: '', action_label: '' };

describe('health report', () => {
  it.each([
    ['no products', { product_count: 0 }, 'İçe aktarımı başlat', { kind: 'import' }],
    ['categories first', { category_missing_count: 2, brand_missing_count: 3, catalog_pending_count: 3 }, 'Kategori eksik ürünleri aç', { kind: 'products', filter: 'category_missing' }],
    ['missing data', { price_missing_count: 1, stock_missing_count: 2 }, 'Ürün havuzunda düzelt', { kind: 'products', filter: 'price_missing' }],
    ['barcodes alone', { barcode_missing_count: 4 }, 'Fiyat/Stok değişimleri', { kind: 'priceStock' }],
  ])('summary for %s', (_, extra, button, action) => {
    const summary = diagnoseHealthReport(report(extra));
    expect(summary.button).toBe(button);
    expect(summary.action).toEqual(action);
  });

  it('plans categories, brands and the re-check in order', () => {
    const plan = buildHealthFixPlan(report({ category_missing_count: 2, brand_missing_count: 3, catalog_pending_count: 3 }));
    expect(plan.map((s) => [s.title, s.tone])).toEqual([
      ['Kategori eşleşmelerini tamamla', 'bad'],
      ['Marka eşleşmelerini tamamla', 'bad'],
      ['Düzeltmelerden sonra tekrar kontrol et', 'warn'],
    ]);
  });

  it('adds a warn category step for unmatched values alone, and the barcode filter', () => {
    const plan = buildHealthFixPlan(report({ unmatched_categories: [issue], barcode_missing_count: 1 }));
    expect(plan[0]).toMatchObject({ title: 'Kategori eşleşmelerini tamamla', tone: 'warn' });
    expect(plan[1]).toMatchObject({ detail: '1 barkod', action: { kind: 'products', filter: 'barcode_missing' } });
  });

  it('a healthy source gets the one closing step', () => {
    expect(buildHealthFixPlan(report()).map((s) => s.title)).toEqual(['Kaynak sağlıklı']);
  });

  it('readiness of a source with and without products', () => {
    const base = { id: 1, name: 'A', source_type: 'url', source_url: null };
    expect(
      catalogReadiness({ ...base, product_count: 0, catalog_ready_count: 0, catalog_pending_count: 0, catalog_category_ready_count: 0, catalog_brand_ready_count: 0 }),
    ).toMatchObject({ percent: 0, stateLine: 'Henüz ürün aktarımı yapılmadı', nextStep: 'Katalog bağlantısı tamam.' });
    expect(
      catalogReadiness({ ...base, product_count: 3, catalog_ready_count: 1, catalog_pending_count: 2, catalog_category_ready_count: 1, catalog_brand_ready_count: 3 }),
    ).toMatchObject({ percent: 33, categoryMissing: 2, brandMissing: 0, nextStep: 'Önce kategori bağlantısı eksik ürünleri kontrol et.', missingLinks: '2 kategori bağlantısı eksik' });
  });
});
