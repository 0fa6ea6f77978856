// The manual product form's rules: the generated group code, the option picker, the
// brand and category suggestions, the category quick add and the request it sends.

import type { LocalBrandRow, LocalCategoryRow } from '../../api/catalog';
import type { CreateManualProductRequest } from '../../api/products';
import { optionalText, EntryError } from './numberEntry';
import { productMasterFields, salesFields } from './productRequests';

export const OPTION_NAMES = ['Renk', 'Beden', 'Boy', 'Boyut', 'Uzunluk', 'Numara', 'Materyal', 'Desen'] as const;

export interface ManualProductForm {
  name: string;
  external_product_code: string;
  group_code: string;
  brand: string;
  category_path: string;
  description: string;
  option_1_name: string;
  option_2_name: string;
  option_3_name: string;
  option_1_value: string;
  option_2_value: string;
  option_3_value: string;
  sku: string;
  barcode: string;
  purchase_price: string;
  sale_price: string;
  currency: string;
  tax_rate: string;
  stock_quantity: string;
  weight: string;
  desi: string;
  warranty_period_months: string;
  shipping_time_days: string;
  cargo_company: string;
  cargo_payment_type: string;
  product_condition: string;
  origin_country: string;
  gtin: string;
  image_urls: string[];
}

const BASE36 = '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ';

/** "MAN-", the time in base 36, "-" and six random base-36 characters, all upper case. */
export function generateGroupCode(now: number = Date.now(), random: Uint8Array = randomBytes(6)): string {
  const suffix = Array.from(random.slice(0, 6), (byte) => BASE36[byte % 36]).join('');
  return `MAN-${now.toString(36).toUpperCase()}-${suffix}`;
}

function randomBytes(count: number): Uint8Array {
  return crypto.getRandomValues(new Uint8Array(count));
}

export function initialManualForm(): ManualProductForm {
  return {
    name: '',
    external_product_code: '',
    group_code: generateGroupCode(),
    brand: '',
    category_path: '',
    description: '',
    option_1_name: '',
    option_2_name: '',
    option_3_name: '',
    option_1_value: '',
    option_2_value: '',
    option_3_value: '',
    sku: '',
    barcode: '',
    purchase_price: '',
    sale_price: '',
    currency: 'TRY',
    tax_rate: '20',
    stock_quantity: '0',
    weight: '',
    desi: '',
    warranty_period_months: '',
    shipping_time_days: '',
    cargo_company: '',
    cargo_payment_type: '',
    product_condition: 'Yeni',
    origin_country: 'TR',
    gtin: '',
    image_urls: [''],
  };
}

/** The chosen option names after choosing one: ignored when blank, chosen or three are chosen. */
export function chooseOption(chosen: readonly string[], name: string): string[] {
  if (name.trim() === '' || chosen.includes(name) || chosen.length >= 3) return [...chosen];
  return [...chosen, name];
}

/** The form's option slots reassigned from the chosen names, with every value cleared. */
export function withOptionNames(form: ManualProductForm, chosen: readonly string[]): ManualProductForm {
  return {
    ...form,
    option_1_name: chosen[0] ?? '',
    option_2_name: chosen[1] ?? '',
    option_3_name: chosen[2] ?? '',
    option_1_value: '',
    option_2_value: '',
    option_3_value: '',
  };
}

/** The form without one image row; the last row is emptied instead of removed. */
export function withImageRemoved(form: ManualProductForm, index: number): ManualProductForm {
  const rest = form.image_urls.filter((_, i) => i !== index);
  return { ...form, image_urls: rest.length === 0 ? [''] : rest };
}

/** The manual form's brand and category menus list the local entries this way. */
export function brandSuggestions(brands: readonly Pick<LocalBrandRow, 'id' | 'name' | 'product_count'>[]): Suggestion[] {
  return brands.map((b) => ({ id: b.id, label: b.name, productCount: b.product_count }));
}

export function categorySuggestions(
  categories: readonly Pick<LocalCategoryRow, 'id' | 'full_path' | 'product_count'>[],
): Suggestion[] {
  return categories.map((c) => ({ id: c.id, label: c.full_path, productCount: c.product_count }));
}

type OptionValueKey = 'option_1_value' | 'option_2_value' | 'option_3_value';

/** The option slots that have a name, each with the key of its value. */
export function chosenOptionSlots(form: ManualProductForm): { valueKey: OptionValueKey; name: string }[] {
  const slots = [
    { valueKey: 'option_1_value', name: form.option_1_name },
    { valueKey: 'option_2_value', name: form.option_2_name },
    { valueKey: 'option_3_value', name: form.option_3_name },
  ] as const;
  return slots.filter((slot) => slot.name !== '');
}

export const trLower = (text: string) => text.toLocaleLowerCase('tr-TR');

export interface Suggestion {
  id: number;
  label: string;
  productCount: number;
}

/** At most eight entries whose label holds the trimmed text (Turkish lower case), in list order. */
export function matchingSuggestions(entries: readonly Suggestion[], text: string): Suggestion[] {
  const needle = trLower(text.trim());
  const matching = needle === '' ? entries : entries.filter((e) => trLower(e.label).includes(needle));
  return matching.slice(0, 8);
}

/** Whether the menu offers to add the text: not blank and equal to no entry's label. */
export function offersQuickAdd(entries: readonly Suggestion[], text: string): boolean {
  const needle = trLower(text.trim());
  return needle !== '' && !entries.some((e) => trLower(e.label) === needle);
}

export type SuggestKind = 'brand' | 'category';

/** The menu entry that adds the typed text: `"Nike" markasını ekle`. */
export function quickAddLabel(kind: SuggestKind, text: string): string {
  return `"${text.trim()}" ${kind === 'brand' ? 'markasını' : 'kategorisini'} ekle`;
}

/** The menu's line when no entry matches. */
export function noMatchText(kind: SuggestKind): string {
  const noun = kind === 'brand' ? 'marka' : 'kategori';
  return `Eşleşen ${noun} yok. Yazdığınız değer yeni ${noun} olarak kaydedilir.`;
}

/** The levels of a category text split at ">", trimmed, empty ones dropped. */
export function categoryLevels(text: string): string[] {
  return text
    .split('>')
    .map((level) => level.trim())
    .filter((level) => level !== '');
}

export type CategoryRow = Pick<LocalCategoryRow, 'id' | 'full_path'>;

/**
 * Walks the levels of a category path, creating each missing one under the last known
 * level; answers the full path. `save` is `save_local_category` answering the new list.
 */
export async function quickAddCategory(
  levels: readonly string[],
  known: readonly CategoryRow[],
  save: (parentId: number | null, name: string) => Promise<CategoryRow[]>,
): Promise<string> {
  let list = known;
  let parent: number | null = null;
  let path = '';
  for (const level of levels) {
    path = path === '' ? level : `${path} > ${level}`;
    const target = trLower(path);
    const existing = list.find((c) => trLower(c.full_path) === target);
    if (existing) {
      parent = existing.id;
      continue;
    }
    list = await save(parent, level);
    parent = list.find((c) => trLower(c.full_path) === target)?.id ?? null;
  }
  return path;
}

/** The `create_manual_product` request; a failed check throws its message. */
export function manualProductRequest(form: ManualProductForm): CreateManualProductRequest {
  const slots = [
    [form.option_1_name, form.option_1_value],
    [form.option_2_name, form.option_2_value],
    [form.option_3_name, form.option_3_value],
  ] as const;
  for (const [name, value] of slots) {
    if (name.trim() !== '' && value.trim() === '') throw new EntryError(`${name} değeri girilmeli.`);
  }
  const images = form.image_urls.map((url) => url.trim()).filter((url) => url !== '');
  // Sales first: their checks come before those of the master fields.
  const sales = salesFields(form);
  const master = productMasterFields(form);
  return {
    external_product_code: optionalText(form.external_product_code),
    group_code: optionalText(form.group_code) ?? generateGroupCode(),
    name: form.name,
    ...master,
    ...sales,
    image_url: optionalText(form.image_urls[0]),
    image_urls: images,
    variants: null,
  };
}
