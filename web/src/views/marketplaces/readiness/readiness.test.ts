import { describe, expect, it } from 'vitest';
import type { ProductReadinessRow, ProductReadinessSummary } from '../../../api/readiness';
import { bulkMessage, keepTicked, loadedMessage, pageRangeText, pager, togglePage } from './readiness';

const item = (product_id: number, readiness_status: string): ProductReadinessRow => ({
  product_id,
  name: `Ürün ${product_id}`,
  brand: null,
  category_path: null,
  status: 'active',
  variant_count: 1,
  image_count: 0,
  readiness_status,
  missing_fields: readiness_status === 'ready' ? [] : ['Kaynak marka eksik.'],
});

const summary = (over: Partial<ProductReadinessSummary>): ProductReadinessSummary => ({
  marketplace_id: 1,
  checked_count: 0,
  ready_count: 0,
  blocked_count: 0,
  missing_category_mapping_count: 0,
  missing_brand_mapping_count: 0,
  missing_attribute_mapping_count: 0,
  missing_image_count: 0,
  invalid_variant_count: 0,
  filtered_count: 0,
  offset: 0,
  item_limit: 100,
  checked_at: '2026-03-01T10:00:00+00:00',
  items: [],
  ...over,
});

describe('readiness selection', () => {
  const page = [item(1, 'ready'), item(2, 'blocked'), item(3, 'ready')];
  it('keeps only the ready ids of the new page', () => {
    expect([...keepTicked(new Set([1, 2, 9]), page)]).toEqual([1]);
  });
  it('ticks every ready id, or unticks them when all are ticked', () => {
    expect([...togglePage(new Set([1]), page)].sort()).toEqual([1, 3]);
    expect([...togglePage(new Set([1, 3, 9]), page)]).toEqual([9]);
    expect([...togglePage(new Set(), [item(2, 'blocked')])]).toEqual([]);
  });
});

describe('readiness paging', () => {
  it('shows the range only when the filter holds more than the page', () => {
    const full = summary({ checked_count: 250, blocked_count: 250, filtered_count: 250, offset: 200, items: [item(1, 'blocked')] });
    expect(pageRangeText(full, 'blocked')).toBe(
      '201-201 arası gösteriliyor. Filtrelenen ürün: 250 / Kontrol edilen toplam ürün: 250.',
    );
    expect(pageRangeText(summary({ checked_count: 1, ready_count: 1, items: [item(1, 'ready')] }), 'ready')).toBeNull();
  });
  it('pages by the item limit within the filtered count', () => {
    expect(pager(summary({ filtered_count: 100 }))).toBeNull();
    expect(pager(summary({ filtered_count: 250, offset: 0 }))).toEqual({ label: 'Sayfa 1 / 3', previous: null, next: 100 });
    expect(pager(summary({ filtered_count: 250, offset: 200 }))).toEqual({ label: 'Sayfa 3 / 3', previous: 100, next: null });
    expect(pager(summary({ filtered_count: 250, offset: 50 }))).toMatchObject({ previous: 0, next: 150 });
  });
});

describe('readiness messages', () => {
  it('groups thousands in the load message', () => {
    expect(loadedMessage(summary({ checked_count: 2000, ready_count: 1500, filtered_count: 12 }))).toBe(
      '2.000 ürün kontrol edildi; 1.500 ürün gönderime hazır. Filtrede 12 kayıt var.',
    );
  });
  it('lists the first five failures of a bulk queueing', () => {
    const failures = [1, 2, 3, 4, 5, 6].map((product_id) => ({ product_id, error: 'x' }));
    const result = { requested_count: 8, queued_count: 2, failed_count: 6, job_ids: [7, 8], failures };
    expect(bulkMessage(result)).toBe('2 ürün kuyruğa alındı, 6 ürün alınamadı: #1, #2, #3, #4, #5.');
    expect(bulkMessage({ ...result, failures: [] })).toBe('2 ürün kuyruğa alındı, 6 ürün alınamadı.');
    expect(bulkMessage({ ...result, failed_count: 0, failures: [] })).toBe('2 ürün Trendyol gönderim kuyruğuna alındı.');
  });
});
