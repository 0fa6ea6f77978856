// The local master data pages' decisions without React: their headings, what a delete
// asks, which parents a category may move under and which option a new value joins.

import type { LocalCategoryRow, LocalOptionRow, LocalOptionValueRow } from '../../api/catalog';

export type LocalCatalogPage = 'brands' | 'categories' | 'options';

/** Title and subtitle of each page. */
export const CATALOG_HEADINGS: Record<LocalCatalogPage, readonly [string, string]> = {
  brands: ['Markalar', 'Ürünlerde kullanılacak yerel marka ana verisini yönetin.'],
  categories: ['Kategoriler', 'Ürünlerde kullanılacak yerel kategori ağacını yönetin.'],
  options: ['Seçenekler', 'Varyant ve XML eşleştirme sözlüğünde kullanılacak seçenekleri yönetin.'],
};

/** A brand or category waiting for its delete to be confirmed. */
export interface PendingDelete {
  kind: 'brand' | 'category';
  id: number;
  label: string;
}

/** The confirmation's title and message: a category takes its subtree with it. */
export function deleteConfirmation(pending: PendingDelete): { title: string; message: string } {
  if (pending.kind === 'brand') {
    return {
      title: 'Marka silinsin mi?',
      message: `"${pending.label}" silinecek ve bu markaya bağlı ürünlerin marka bağlantısı kaldırılacak.`,
    };
  }
  return {
    title: 'Kategori silinsin mi?',
    message: `"${pending.label}" ve tüm alt kategorileri silinecek; bağlı ürünlerin kategori bağlantısı kaldırılacak.`,
  };
}

/** The categories a row may move under: all but itself and its own subtree. */
export function parentChoices(categories: readonly LocalCategoryRow[], row: LocalCategoryRow): LocalCategoryRow[] {
  const prefix = `${row.full_path} > `;
  return categories.filter((c) => c.id !== row.id && !c.full_path.startsWith(prefix));
}

/** A category's editor values: its name and its parent's id as the select's text. */
export interface CategoryDraft {
  name: string;
  parentId: string;
}

export function categoryDraft(row: LocalCategoryRow): CategoryDraft {
  return { name: row.name, parentId: row.parent_id === null ? '' : String(row.parent_id) };
}

/** A select's id text as the request sends it: none for the empty choice. */
export const idOrNull = (text: string): number | null => (text === '' ? null : Number(text));

/** The option a new value joins: the chosen one, else the first option, else none. */
export function optionValueTarget(chosenId: string, options: readonly LocalOptionRow[]): number | undefined {
  return chosenId !== '' ? Number(chosenId) : options[0]?.id;
}

/** The option select's value: the chosen option, else the first one. */
export function selectedOptionText(chosenId: string, options: readonly LocalOptionRow[]): string {
  const first = options[0];
  return chosenId || (first ? String(first.id) : '');
}

/** The values an option card lists: at most twelve, in list order. */
export function optionCardValues(values: readonly LocalOptionValueRow[], optionId: number): LocalOptionValueRow[] {
  return values.filter((v) => v.option_id === optionId).slice(0, 12);
}
