import { describe, expect, it } from 'vitest';
import {
  approveMatch,
  approveOption,
  bindBrands,
  buildCatalogSaveRequest,
  categoryLeaf,
  describeCatalogApplySummary,
  EMPTY_DECISIONS,
  isStepComplete,
  rejectOption,
  storedDecisions,
} from './catalogDecisions';
import { type XmlCatalogMatchAnalysis, type XmlValueMatchSuggestion } from '../../../api/xmlCatalogMatches';

const value = (source_value: string, extra: Partial<XmlValueMatchSuggestion> = {}): XmlValueMatchSuggestion => ({
  source_value,
  product_count: 1,
  matched_id: null,
  matched_label: null,
  score: 0,
  will_create_new: false,
  is_saved: false,
  suggestions: [],
  ...extra,
});

const analysis = (brands: XmlValueMatchSuggestion[]): XmlCatalogMatchAnalysis => ({
  categories: [],
  brands,
  options: [
    {
      source_name: 'Renk',
      usage_count: 2,
      matched_id: null,
      matched_label: null,
      score: 70,
      will_create_new: true,
      is_saved: false,
      rejected: false,
      suggestions: [{ id: 4, label: 'Renk', score: 70 }],
      values: [value('Kırmızı', { will_create_new: true, matched_id: 9, matched_label: 'Kırmızı' })],
    },
  ],
  apply_summary: null,
});

describe('catalogue decisions', () => {
  it('approving an unmatched item binds its first suggestion, without suggestions it stays new', () => {
    const prep = analysis([
      value('Nike', { suggestions: [{ id: 3, label: 'NIKE', score: 80 }] }),
      value('Yeni', {}),
    ]);
    const [next, decisions] = approveMatch(prep, EMPTY_DECISIONS, 'brands', null);
    expect(next.brands[0]).toMatchObject({ matched_id: 3, matched_label: 'NIKE', is_saved: true });
    expect(next.brands[1]).toMatchObject({ matched_id: null, is_saved: true });
    expect(decisions.brands).toEqual(['Nike', 'Yeni']);
    const request = buildCatalogSaveRequest(7, next, decisions);
    expect(request.brands[1]).toMatchObject({ target_id: null, create_new: true });
  });

  it('bulk-bound brands wait for approval, also the ones beyond the first 12', () => {
    const brands = Array.from({ length: 14 }, (_, i) => value(`B${i}`, { is_saved: true }));
    const prep = analysis(brands);
    const stored = storedDecisions(prep);
    expect(isStepComplete('brands', prep, stored)).toBe(true);
    const [bound, afterBind] = bindBrands(prep, stored, { id: 5, name: 'Kendi' }, null);
    expect(isStepComplete('brands', bound, afterBind)).toBe(false);
    expect(bound.brands.every((b) => b.matched_id === 5 && !b.is_saved)).toBe(true);
    const [approved, done] = approveMatch(bound, afterBind, 'brands', null);
    expect(isStepComplete('brands', approved, done)).toBe(true);
    expect(approved.brands[13]).toMatchObject({ matched_id: 5, matched_label: 'Kendi' });
  });

  it('binds only the ticked brands', () => {
    const prep = analysis([value('A'), value('B')]);
    const [bound] = bindBrands(prep, EMPTY_DECISIONS, { id: 5, name: 'Kendi' }, ['B']);
    expect(bound.brands.map((b) => b.matched_id)).toEqual([null, 5]);
  });

  it('a rejected option that is approved again leaves the rejected list', () => {
    const prep = analysis([]);
    const [rejected, afterReject] = rejectOption(prep, EMPTY_DECISIONS, 'Renk');
    expect(isStepComplete('options', rejected, afterReject)).toBe(true);
    expect(buildCatalogSaveRequest(1, rejected, afterReject).options[0]!.rejected).toBe(true);
    const [approved, afterApprove] = approveOption(rejected, afterReject, 'Renk');
    expect(afterApprove).toMatchObject({ options: ['Renk'], rejectedOptions: [] });
    // a create-new flag alone does not stop the option from taking its suggestion
    expect(approved.options[0]).toMatchObject({ matched_id: 4, will_create_new: false, rejected: false });
    // a value marked create-new is sent without its match
    expect(buildCatalogSaveRequest(1, approved, afterApprove).options[0]!.values[0]).toMatchObject({
      matched_id: null,
      matched_label: null,
      create_new: true,
    });
  });

  it('names the leaf of a category path', () => {
    expect(categoryLeaf('Giyim >>> Kadın > Elbise ')).toBe('Elbise');
    expect(categoryLeaf(' > ')).toBe(' > ');
  });

  it('explains a save that updated no product', () => {
    const summary = { category_products_updated: 0, brand_products_updated: 0, total_products_updated: 0, categories_saved: 1200, brands_saved: 2, options_saved: 0 };
    expect(describeCatalogApplySummary(summary)).toMatch(/^1\.200 kategori, 2 marka, 0 seçenek onayı kaydedildi; ancak mevcut ürün/);
    expect(describeCatalogApplySummary(null)).toContain('Ürün bağlantı özeti alınamadı');
  });
});
