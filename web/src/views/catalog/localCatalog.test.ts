import { describe, expect, it } from 'vitest';
import type { LocalCategoryRow, LocalOptionRow, LocalOptionValueRow } from '../../api/catalog';
import {
  categoryDraft,
  deleteConfirmation,
  idOrNull,
  optionCardValues,
  optionValueTarget,
  parentChoices,
  selectedOptionText,
} from './localCatalog';

const category = (id: number, full_path: string, parent_id: number | null = null) =>
  ({ id, full_path, parent_id, name: full_path.split(' > ').pop()! }) as LocalCategoryRow;
const option = (id: number) => ({ id, name: `Seçenek ${id}` }) as LocalOptionRow;

describe('local catalogue pages', () => {
  it('names what a delete removes', () => {
    expect(deleteConfirmation({ kind: 'brand', id: 1, label: 'Nike' })).toEqual({
      title: 'Marka silinsin mi?',
      message: '"Nike" silinecek ve bu markaya bağlı ürünlerin marka bağlantısı kaldırılacak.',
    });
    expect(deleteConfirmation({ kind: 'category', id: 2, label: 'Giyim > Kadın' })).toEqual({
      title: 'Kategori silinsin mi?',
      message: '"Giyim > Kadın" ve tüm alt kategorileri silinecek; bağlı ürünlerin kategori bağlantısı kaldırılacak.',
    });
  });

  it('offers every parent outside the row and its own subtree', () => {
    const tree = [
      category(1, 'Giyim'),
      category(2, 'Giyim > Kadın', 1),
      category(3, 'Giyim > Kadın > Elbise', 2),
      category(4, 'Giyim > Kadınlar', 1),
      category(5, 'Ev'),
    ];
    const ids = (row: LocalCategoryRow) => parentChoices(tree, row).map((c) => c.id);
    expect(ids(tree[1]!)).toEqual([1, 4, 5]);
    expect(ids(tree[0]!)).toEqual([5]);
    expect(ids(tree[2]!)).toEqual([1, 2, 4, 5]);
  });

  it('starts a category edit from its name and parent', () => {
    expect(categoryDraft(category(2, 'Giyim > Kadın', 1))).toEqual({ name: 'Kadın', parentId: '1' });
    expect(categoryDraft(category(1, 'Giyim'))).toEqual({ name: 'Giyim', parentId: '' });
    expect(idOrNull('')).toBeNull();
    expect(idOrNull('12')).toBe(12);
  });

  it.each([
    ['', [], undefined, ''],
    ['', [option(4), option(7)], 4, '4'],
    ['7', [option(4), option(7)], 7, '7'],
  ])('a new value joins the option chosen as %j', (chosen, options, target, shown) => {
    expect(optionValueTarget(chosen, options)).toBe(target);
    expect(selectedOptionText(chosen, options)).toBe(shown);
  });

  it('lists at most twelve values of one option on its card', () => {
    const values = Array.from({ length: 30 }, (_, i) => ({ id: i, option_id: i % 2, value: `v${i}` }) as LocalOptionValueRow);
    const shown = optionCardValues(values, 1);
    expect(shown).toHaveLength(12);
    expect(shown.every((v) => v.option_id === 1)).toBe(true);
    expect(shown[0]!.value).toBe('v1');
    expect(optionCardValues(values, 9)).toEqual([]);
  });
});
