import { describe, expect, it } from 'vitest';
import {
  brandSuggestions,
  categoryLevels,
  categorySuggestions,
  chooseOption,
  chosenOptionSlots,
  generateGroupCode,
  initialManualForm,
  manualProductRequest,
  matchingSuggestions,
  noMatchText,
  offersQuickAdd,
  quickAddCategory,
  quickAddLabel,
  withImageRemoved,
  withOptionNames,
  type CategoryRow,
} from './manualProduct';

describe('manual product form', () => {
  it('generates MAN-<time in base 36>-<six characters>', () => {
    expect(generateGroupCode(1_700_000_000_000, new Uint8Array([0, 1, 35, 36, 71, 255]))).toBe('MAN-LOYW3V28-01Z0Z3');
    expect(generateGroupCode()).toMatch(/^MAN-[0-9A-Z]+-[0-9A-Z]{6}$/);
  });

  it('reassigns option names from the chosen list and clears every value', () => {
    let chosen: string[] = [];
    for (const name of ['Renk', 'Beden', 'Boy', 'Desen', 'Renk', '  ']) chosen = chooseOption(chosen, name);
    expect(chosen).toEqual(['Renk', 'Beden', 'Boy']);
    const filled = { ...withOptionNames(initialManualForm(), chosen), option_1_value: 'Siyah', option_2_value: 'M' };
    const after = withOptionNames(filled, chosen.filter((n) => n !== 'Renk'));
    expect(after).toMatchObject({ option_1_name: 'Beden', option_2_name: 'Boy', option_3_name: '' });
    expect([after.option_1_value, after.option_2_value, after.option_3_value]).toEqual(['', '', '']);
  });

  it('compares brands in Turkish lower case', () => {
    const entries = [
      { id: 1, label: 'IŞIK', productCount: 2 },
      { id: 2, label: 'İpek', productCount: 0 },
    ];
    expect(offersQuickAdd(entries, ' ışık ')).toBe(false);
    expect(offersQuickAdd(entries, 'ipek')).toBe(false);
    // The dotless capital I folds to ı, so "isik" is another brand.
    expect(offersQuickAdd(entries, 'isik')).toBe(true);
    expect(offersQuickAdd(entries, '  ')).toBe(false);
    expect(matchingSuggestions(entries, 'ı').map((e) => e.id)).toEqual([1]);
    expect(matchingSuggestions(Array.from({ length: 12 }, (_, i) => ({ id: i, label: `M${i}`, productCount: 0 })), '')).toHaveLength(8);
  });

  it('creates the missing levels of a category path under the existing ones', async () => {
    let rows: CategoryRow[] = [{ id: 1, full_path: 'Giyim' }];
    const calls: [number | null, string][] = [];
    const save = async (parentId: number | null, name: string) => {
      calls.push([parentId, name]);
      const parent = rows.find((r) => r.id === parentId);
      rows = [...rows, { id: rows.length + 1, full_path: parent ? `${parent.full_path} > ${name}` : name }];
      return rows;
    };
    const path = await quickAddCategory(categoryLevels('Giyim>Kadın > Elbise'), rows, save);
    expect(path).toBe('Giyim > Kadın > Elbise');
    expect(calls).toEqual([
      [1, 'Kadın'],
      [2, 'Elbise'],
    ]);
  });

  it('builds the request, refusing a blank option value', () => {
    const form = {
      ...withOptionNames(initialManualForm(), ['Renk', 'Beden']),
      name: 'Keten Gömlek',
      sale_price: '1.234,5',
      option_1_value: 'Beyaz',
      option_2_value: '   ',
      image_urls: ['', ' https://a/1.jpg ', 'https://a/2.jpg'],
    };
    expect(() => manualProductRequest(form)).toThrow('Beden değeri girilmeli.');
    const request = manualProductRequest({ ...form, option_2_value: 'M' });
    expect(request).toMatchObject({
      sale_price: 1234.5,
      stock_quantity: 0,
      tax_rate: 20,
      option_1_name: 'Renk',
      option_3_name: null,
      image_url: null,
      image_urls: ['https://a/1.jpg', 'https://a/2.jpg'],
      variants: null,
      product_condition: 'Yeni',
      origin_country: 'TR',
    });
    expect(request.group_code).toMatch(/^MAN-/);
  });
});

describe('manual product menus and rows', () => {
  it.each([
    ['brand', '  Nike ', '"Nike" markasını ekle', 'Eşleşen marka yok. Yazdığınız değer yeni marka olarak kaydedilir.'],
    [
      'category',
      'Giyim > Kadın',
      '"Giyim > Kadın" kategorisini ekle',
      'Eşleşen kategori yok. Yazdığınız değer yeni kategori olarak kaydedilir.',
    ],
  ] as const)('the %s menu texts', (kind, text, add, none) => {
    expect(quickAddLabel(kind, text)).toBe(add);
    expect(noMatchText(kind)).toBe(none);
  });

  it('lists brands by name and categories by full path, with their product counts', () => {
    expect(brandSuggestions([{ id: 3, name: 'Nike', product_count: 2 }])).toEqual([{ id: 3, label: 'Nike', productCount: 2 }]);
    expect(categorySuggestions([{ id: 4, full_path: 'Giyim > Kadın', product_count: 0 }])).toEqual([
      { id: 4, label: 'Giyim > Kadın', productCount: 0 },
    ]);
  });

  it('removes an image row but always keeps one', () => {
    const form = { ...initialManualForm(), image_urls: ['a', 'b', 'c'] };
    expect(withImageRemoved(form, 1).image_urls).toEqual(['a', 'c']);
    expect(withImageRemoved({ ...form, image_urls: ['a'] }, 0).image_urls).toEqual(['']);
    expect(withImageRemoved(form, 7).image_urls).toEqual(['a', 'b', 'c']);
  });

  it('asks a value for each named option slot, in slot order', () => {
    const form = withOptionNames(initialManualForm(), ['Renk', 'Beden']);
    expect(chosenOptionSlots(form)).toEqual([
      { valueKey: 'option_1_value', name: 'Renk' },
      { valueKey: 'option_2_value', name: 'Beden' },
    ]);
    expect(chosenOptionSlots(initialManualForm())).toEqual([]);
  });
});
