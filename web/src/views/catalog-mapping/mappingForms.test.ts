import { describe, expect, it } from 'vitest';
import { INITIAL_FORMS, mappingForms, type MappingForms } from './mappingForms';

const chosen: MappingForms = {
  ...INITIAL_FORMS,
  selectedMarketplaceId: '2',
  categorySource: 'Giyim > Gömlek',
  brandSource: 'Keten',
  attributeCategory: '411',
  attributeTarget: '47',
  attributeMarketplaceValue: '9\u0000Mavi',
};

describe('mappingForms', () => {
  it('fills only the choices a refresh finds empty, and keeps a marketplace the seller chose', () => {
    const loaded = { type: 'sourcesLoaded', marketplaceId: '1', categorySource: 'Ev', brandSource: 'Acme' } as const;
    const byHand = mappingForms({ ...chosen, selectedMarketplaceId: '' }, { type: 'set', field: 'selectedMarketplaceId', value: '2' });
    expect(mappingForms(byHand, loaded)).toEqual(byHand);
    expect(mappingForms(INITIAL_FORMS, loaded)).toMatchObject({ selectedMarketplaceId: '1', categorySource: 'Ev', brandSource: 'Acme' });
  });

  it('opens again on the marketplace the lists name when the seller chose none', () => {
    const loaded = { type: 'sourcesLoaded', marketplaceId: '3', categorySource: 'Ev', brandSource: 'Acme' } as const;
    expect(mappingForms(chosen, loaded)).toEqual({ ...chosen, selectedMarketplaceId: '3' });
  });

  it('lets go of the attribute when the category changes, and keeps one chosen while the lists loaded', () => {
    expect(mappingForms(chosen, { type: 'attributeCategoryChosen', category: '500' })).toMatchObject({
      attributeCategory: '500',
      attributeTarget: '',
    });
    expect(mappingForms(chosen, { type: 'listsLoaded', category: '411' })).toEqual(chosen);
    expect(
      mappingForms(chosen, { type: 'listsLoaded', category: '412', attribute: { id: '50', value: '1\u0000Kırmızı' } }),
    ).toMatchObject({ attributeCategory: '412', attributeTarget: '50', attributeMarketplaceValue: '1\u0000Kırmızı' });
  });

  it("searches another attribute's values afresh", () => {
    const searching = { ...chosen, attributeValueSearch: 'siyah' };
    expect(mappingForms(searching, { type: 'set', field: 'attributeTarget', value: '47' })).toEqual(searching);
    expect(mappingForms(searching, { type: 'set', field: 'attributeTarget', value: '48' })).toMatchObject({
      attributeTarget: '48',
      attributeValueSearch: '',
    });
    expect(mappingForms(searching, { type: 'attributeCategoryChosen', category: '500' }).attributeValueSearch).toBe('');
  });
});
