import { describe, expect, it } from 'vitest';
import type { MarketplaceCategoryRow } from '../../api/marketplaceAccounts';
import {
  attributeCategory,
  attributeLabel,
  attributeMappingType,
  attributeOriginText,
  cacheCountText,
  cacheSummaryText,
  chosenMarketplaceId,
  decodeAttributeValue,
  encodeAttributeValue,
  focusMessage,
  focusedSourceForm,
  openingMarketplaceId,
  sourceFieldLabel,
  syncMessage,
} from './catalogMapping';

function category(id: string, isLeaf: number): MarketplaceCategoryRow {
  return {
    id: Number(id.replace(/\D/g, '')),
    marketplace_id: 1,
    marketplace_category_id: id,
    parent_category_id: null,
    name: id,
    full_path: null,
    is_leaf: isLeaf,
    last_synced_at: null,
  };
}

describe('the encoded attribute value', () => {
  it('round-trips an id and a name', () => {
    expect(decodeAttributeValue(encodeAttributeValue({ marketplace_value_id: 'v-1', value_name: 'Mavi' }))).toEqual({
      id: 'v-1',
      name: 'Mavi',
    });
  });
  it.each([
    ['', { id: null, name: '' }],
    ['not json', { id: null, name: '' }],
    ['null', { id: null, name: '' }],
    ['{"name":"Mavi"}', { id: null, name: 'Mavi' }],
    ['{"id":"v-2"}', { id: 'v-2', name: '' }],
  ])('decodes %j', (text, expected) => {
    expect(decodeAttributeValue(text)).toEqual(expected);
  });
});

describe('the attribute category', () => {
  const cats = [category('c1', 0), category('c2', 1), category('c3', 1)];
  it.each([
    ['the chosen one', 'c3', 'x', cats, 'c3'],
    ['the category target', '', 'c1', cats, 'c1'],
    ['the first leaf', '', '', cats, 'c2'],
    ['the first without leaves', '', '', [category('c1', 0)], 'c1'],
    ['none', '', '', [], ''],
  ])('%s', (_, chosen, target, list, expected) => {
    expect(attributeCategory(chosen, target, list)).toBe(expected);
  });
});

it('chooses the selected marketplace, else the first, else none', () => {
  const markets = [{ id: 4, code: 'trendyol', name: 'Trendyol', is_active: 1 }];
  expect(chosenMarketplaceId('7', markets)).toBe(7);
  expect(chosenMarketplaceId('', markets)).toBe(4);
  expect(chosenMarketplaceId('', [])).toBeNull();
});

it('labels attributes and attribute mappings by their flags', () => {
  expect(attributeLabel({ name: 'Renk', is_required: 1, is_variant_attribute: 1 })).toBe('Renk * / varyant');
  expect(attributeLabel({ name: 'Materyal', is_required: 0, is_variant_attribute: 0 })).toBe('Materyal');
  expect(attributeLabel({ name: 'Renk', is_required: 1, is_variant_attribute: 0, allows_custom_value: 1 })).toBe(
    'Renk * / serbest değer',
  );
  expect(attributeMappingType({ is_required: 1, is_variant_attribute: 1 })).toBe('zorunlu / varyant');
  expect(attributeMappingType({ is_required: null, is_variant_attribute: null })).toBe('isteğe bağlı');
  expect(sourceFieldLabel('option_1_value')).toBe('Seçenek 1');
  expect(sourceFieldLabel('custom_field')).toBe('custom_field');
});

it('names the account in the sync message only when there is one', () => {
  const result = {
    marketplace_id: 1,
    marketplace_name: 'Trendyol',
    adapter_code: 'trendyol',
    account_id: 3,
    category_count: 4,
    brand_count: 2,
    synced_at: 't',
    changed_required_categories: [],
  };
  expect(syncMessage(result)).toBe('Trendyol katalog önbelleği güncellendi: 4 kategori, 2 marka. Adapter: trendyol, hesap #3.');
  expect(syncMessage({ ...result, account_id: null })).toBe(
    'Trendyol katalog önbelleği güncellendi: 4 kategori, 2 marka. Adapter: trendyol.',
  );
  // The categories whose required attributes changed are named, with what follows.
  expect(syncMessage({ ...result, changed_required_categories: ['Giyim > Kadın Giyim', 'Ev > Mutfak'] })).toBe(
    'Trendyol katalog önbelleği güncellendi: 4 kategori, 2 marka. Adapter: trendyol, hesap #3. Zorunlu alanları ' +
      'değişen 2 kategori: Giyim > Kadın Giyim, Ev > Mutfak. Bu kategorilerdeki ürünlerin gönderim hazırlığı ' +
      'yeniden kontrol edilecek.',
  );
});

it('words the focus message by kind, with the source value when given', () => {
  expect(focusMessage({ kind: 'attribute', sourceValue: 'Lacivert', requestedAt: 1 })).toBe(
    'Kategori özelliği / seçenek eşleştirme alanı hazırlandı. Kaynak değer: Lacivert',
  );
  expect(focusMessage({ kind: 'brand', sourceValue: '', requestedAt: 1 })).toBe('Marka eşleştirme alanı hazırlandı.');
  expect(focusMessage({ kind: 'category', sourceValue: '', requestedAt: 1 })).toBe('Kategori eşleştirme alanı hazırlandı.');
});

describe('the form a focus request fills', () => {
  it.each([
    ['brand', 'Nike', 'brand'],
    ['category', 'Giyim > Gömlek', 'category'],
    // An attribute problem carries the product's category path, never an option value.
    ['attribute', 'Giyim > Gömlek', 'category'],
    ['brand', '', null],
    ['attribute', '', null],
  ] as const)('%s with "%s" fills %s', (kind, value, form) => {
    expect(focusedSourceForm(kind, value)).toBe(form);
  });
});

describe('the catalogue cache summary', () => {
  const cases: [number, number, string][] = [
    [120, 37, '120 kategori, 37 marka önbellek kaydı'],
    // The brand list answers its first 500 of 1.248: it says so.
    [500, 500, '500+ kategori, 500+ marka önbellek kaydı'],
    [0, 0, '0 kategori, 0 marka önbellek kaydı'],
  ];
  it.each(cases)('%i categories and %i brands listed', (categories, brands, text) => {
    expect(cacheSummaryText(categories, brands)).toBe(text);
  });

  const cards: [number, number, string][] = [
    [120, 37, '157'],
    [500, 37, '537+'],
    [120, 500, '620+'],
  ];
  it.each(cards)('the card counts %i categories and %i brands as %s', (categories, brands, text) => {
    expect(cacheCountText(categories, brands)).toBe(text);
  });
});

it('says where a category\'s attributes came from', () => {
  expect(attributeOriginText([])).toBeNull();
  expect(attributeOriginText([{ origin: 'default', last_synced_at: '2026-12-17T06:00:00+00:00' }])).toBe(
    'Varsayılan özellik seti: bu hesap kategori özelliklerini pazaryerinden okumuyor.',
  );
  const read = attributeOriginText([
    { origin: 'marketplace', last_synced_at: '2026-12-16T06:00:00+00:00' },
    { origin: 'marketplace', last_synced_at: '2026-12-17T06:00:00+00:00' },
  ]);
  expect(read).toMatch(/^Özellikler pazaryerinden okundu: 17\.12\.2026 \d\d:\d\d$/);
  expect(attributeOriginText([{ origin: 'marketplace', last_synced_at: null }])).toBe('Özellikler pazaryerinden okundu.');
});

describe('the marketplace the view opens on', () => {
  const markets = [1, 2, 3].map((id) => ({ id, code: `m${id}`, name: `M${id}`, is_active: 1 }));
  it.each([
    ['an active account wins', [{ marketplace_id: 3, is_active: 0 }, { marketplace_id: 2, is_active: 1 }], '2'],
    ['else any account', [{ marketplace_id: 3, is_active: 0 }], '3'],
    ['else the first marketplace', [], '1'],
  ])('%s', (_, accounts, expected) => {
    expect(openingMarketplaceId(markets, accounts)).toBe(expected);
  });
  it('is empty without marketplaces', () => expect(openingMarketplaceId([], [])).toBe(''));
});
