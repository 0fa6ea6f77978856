import { describe, expect, it } from 'vitest';
import {
  approveAllMatches,
  approveAllOptions,
  approveMatch,
  approveOption,
  bindBrands,
  buildCatalogSaveRequest,
  categoryLeaf,
  changeMatch,
  describeApproveAll,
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
  const weak = [{ id: 3, label: 'Kuzey Tekstil', score: 33 }];

  it('approve-all takes sure rows only and leaves the suggestions', () => {
    const prep = analysis([
      value('Kesin', { matched_id: 1, matched_label: 'Kesin', score: 100, suggestions: [{ id: 1, label: 'Kesin', score: 100 }] }),
      value('Kuzey', { will_create_new: true, score: 33, suggestions: weak }),
      value('Orta', { matched_id: 2, matched_label: 'Orta Marka', score: 70, suggestions: [{ id: 2, label: 'Orta Marka', score: 70 }] }),
      value('Yepyeni', { will_create_new: true }),
      value('Seçilen', { will_create_new: true, score: 33, suggestions: weak }),
      value('Yeni açılan', { will_create_new: true, score: 33, suggestions: weak }),
    ]);
    let [next, decisions] = changeMatch(prep, EMPTY_DECISIONS, 'brands', 'Seçilen', 8, 'Kendi Marka');
    [next, decisions] = changeMatch(next, decisions, 'brands', 'Yeni açılan', null, null);
    const [approved, lists, outcome] = approveAllMatches(next, decisions, 'brands');
    expect(outcome).toEqual({ approved: 4, left: 2 });
    expect(lists.brands).toEqual(['Kesin', 'Yepyeni', 'Seçilen', 'Yeni açılan']);
    expect(isStepComplete('brands', approved, lists)).toBe(false);
    const request = buildCatalogSaveRequest(7, approved, lists).brands;
    expect(request.map((b) => [b.source_value, b.target_id, b.create_new])).toEqual([
      ['Kesin', 1, false],
      ['Kuzey', null, true],
      ['Orta', 2, false],
      ['Yepyeni', null, true],
      ['Seçilen', 8, false],
      ['Yeni açılan', null, true],
    ]);
    expect(describeApproveAll(outcome, 'marka')).toBe(
      '4 marka kararı onaylandı; 2 öneri kontrolünü bekliyor: doğruysa satırındaki Onayla ile, değilse Değiştir ile karar ver.',
    );
    expect(describeApproveAll({ approved: 1200, left: 0 }, 'kategori')).toBe('1.200 kategori kararı onaylandı.');
  });

  it('approving one row takes the suggestion it shows, unless a new entry was chosen', () => {
    const prep = analysis([value('Kuzey', { will_create_new: true, score: 33, suggestions: weak })]);
    const [taken] = approveMatch(prep, EMPTY_DECISIONS, 'brands', 'Kuzey');
    expect(taken.brands[0]).toMatchObject({ matched_id: 3, matched_label: 'Kuzey Tekstil', will_create_new: false, is_saved: true });
    const [fresh, chosen] = changeMatch(prep, EMPTY_DECISIONS, 'brands', 'Kuzey', null, null);
    const [kept, lists] = approveMatch(fresh, chosen, 'brands', 'Kuzey');
    expect(kept.brands[0]).toMatchObject({ matched_id: null, will_create_new: true, is_saved: true });
    expect(buildCatalogSaveRequest(7, kept, lists).brands[0]).toMatchObject({ target_id: null, create_new: true });
  });

  it('bulk-bound brands wait for approval, also the ones beyond the first 12', () => {
    const brands = Array.from({ length: 14 }, (_, i) => value(`B${i}`, { is_saved: true }));
    const prep = analysis(brands);
    const stored = storedDecisions(prep);
    expect(isStepComplete('brands', prep, stored)).toBe(true);
    const [bound, afterBind] = bindBrands(prep, stored, { id: 5, name: 'Kendi' }, null);
    expect(isStepComplete('brands', bound, afterBind)).toBe(false);
    expect(bound.brands.every((b) => b.matched_id === 5 && !b.is_saved)).toBe(true);
    const [approved, done] = approveAllMatches(bound, afterBind, 'brands');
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

  it('approve-all of options leaves a name that only carries a suggestion', () => {
    const prep = analysis([]);
    const sure = { ...prep.options[0]!, source_name: 'Beden', matched_id: 5, matched_label: 'Beden', score: 100, will_create_new: false };
    const fresh = { ...prep.options[0]!, source_name: 'Desen', suggestions: [], score: 0 };
    const [next, lists, outcome] = approveAllOptions({ ...prep, options: [...prep.options, sure, fresh] }, EMPTY_DECISIONS);
    expect(outcome).toEqual({ approved: 2, left: 1 });
    expect(lists.options).toEqual(['Beden', 'Desen']);
    expect(next.options[0]).toMatchObject({ source_name: 'Renk', matched_id: null, is_saved: false });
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
