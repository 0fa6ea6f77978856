// The catalogue mapping view's decisions without React: the encoded attribute value, the
// choices the marketplace data load makes, and the texts of its tables and messages.

import type { MarketplaceRow } from '../../api/catalogMappings';
import type {
  MarketplaceAccountRow,
  MarketplaceCatalogSyncResult,
  MarketplaceCategoryRow,
} from '../../api/marketplaceAccounts';
import { formatCount, formatDateTime } from '../../format';

/** The product fields an attribute can be fed from, in the order offered: a copy of the
 *  native source field table, which a native test compares with this one entry by entry. */
export const SOURCE_FIELDS: readonly { value: string; label: string }[] = [
  { value: 'barcode', label: 'Barkod' },
  { value: 'sku', label: 'SKU' },
  { value: 'name', label: 'Ürün adı' },
  { value: 'brand', label: 'Marka' },
  { value: 'category_path', label: 'Kategori' },
  { value: 'description', label: 'Açıklama' },
  { value: 'image_url', label: 'Görsel URL' },
  { value: 'variant_image_url', label: 'Varyant görsel URL' },
  { value: 'tax_rate', label: 'KDV oranı' },
  { value: 'desi', label: 'Desi' },
  { value: 'weight', label: 'Ağırlık' },
  { value: 'origin_country', label: 'Menşei ülke' },
  { value: 'gtin', label: 'GTIN / EAN' },
  { value: 'option_1_name', label: 'Seçenek 1 adı' },
  { value: 'option_1_value', label: 'Seçenek 1' },
  { value: 'option_2_name', label: 'Seçenek 2 adı' },
  { value: 'option_2_value', label: 'Seçenek 2' },
  { value: 'option_3_name', label: 'Seçenek 3 adı' },
  { value: 'option_3_value', label: 'Seçenek 3' },
];

/** A source field's label; an unlisted field as it stands. */
export function sourceFieldLabel(field: string): string {
  return SOURCE_FIELDS.find((f) => f.value === field)?.label ?? field;
}

/** An attribute value as the value select holds it. */
export function encodeAttributeValue(value: { marketplace_value_id: string | null; value_name: string }): string {
  return JSON.stringify({ id: value.marketplace_value_id, name: value.value_name });
}

/** The id (null when absent) and name (empty when absent) of an encoded value. */
export function decodeAttributeValue(text: string): { id: string | null; name: string } {
  if (text.trim() === '') return { id: null, name: '' };
  try {
    const value = JSON.parse(text) as { id?: unknown; name?: unknown } | null;
    if (typeof value !== 'object' || value === null) return { id: null, name: '' };
    return {
      id: typeof value.id === 'string' ? value.id : null,
      name: typeof value.name === 'string' ? value.name : '',
    };
  } catch {
    return { id: null, name: '' };
  }
}

/** The marketplace the view works on: the chosen one, else the first. */
/** The marketplace the view opens on: the first with an active account, else the first
 *  with any account, else the first one; '' when there is none. */
export function openingMarketplaceId(
  marketplaces: readonly MarketplaceRow[],
  accounts: readonly Pick<MarketplaceAccountRow, 'marketplace_id' | 'is_active'>[],
): string {
  const having = (active: boolean) =>
    marketplaces.find((m) => accounts.some((a) => a.marketplace_id === m.id && (!active || a.is_active === 1)));
  const opening = having(true) ?? having(false) ?? marketplaces[0];
  return opening ? String(opening.id) : '';
}

export function chosenMarketplaceId(selected: string, marketplaces: readonly MarketplaceRow[]): number | null {
  const id = Number(selected);
  if (selected !== '' && Number.isFinite(id) && id > 0) return id;
  return marketplaces[0]?.id ?? null;
}

/** The category whose attributes are shown: the chosen one, else the category form's
 *  target, else the first leaf, else the first cached category. */
export function attributeCategory(
  chosen: string,
  categoryTarget: string,
  categories: readonly MarketplaceCategoryRow[],
): string {
  if (chosen !== '') return chosen;
  if (categoryTarget !== '') return categoryTarget;
  const leaf = categories.find((c) => c.is_leaf === 1) ?? categories[0];
  return leaf?.marketplace_category_id ?? '';
}

/** The label of a cached category: its path, else its name. */
export const categoryLabel = (c: MarketplaceCategoryRow) => c.full_path || c.name;

/** The label of an attribute in its select. */
export function attributeLabel(a: {
  name: string;
  is_required: number;
  is_variant_attribute: number;
  allows_custom_value?: number;
}): string {
  return `${a.name}${a.is_required === 1 ? ' *' : ''}${a.is_variant_attribute === 1 ? ' / varyant' : ''}${a.allows_custom_value === 1 ? ' / serbest değer' : ''}`;
}

/**
 * Where the category's attribute list came from: read from the marketplace (with when),
 * or the built-in set of a marketplace whose account cannot list attributes.
 */
export function attributeOriginText(rows: { origin: string; last_synced_at: string | null }[]): string | null {
  if (rows.length === 0) return null;
  const read = rows.filter((r) => r.origin === 'marketplace');
  if (read.length === 0) return 'Varsayılan özellik seti: bu hesap kategori özelliklerini pazaryerinden okumuyor.';
  const newest = read.map((r) => r.last_synced_at ?? '').sort().at(-1) ?? '';
  return newest === '' ? 'Özellikler pazaryerinden okundu.' : `Özellikler pazaryerinden okundu: ${formatDateTime(newest)}`;
}

/** The type column of an attribute mapping. */
export function attributeMappingType(m: { is_required: number | null; is_variant_attribute: number | null }): string {
  return `${m.is_required === 1 ? 'zorunlu' : 'isteğe bağlı'}${m.is_variant_attribute === 1 ? ' / varyant' : ''}`;
}

/** The catalogue lists' row limit: a list this long shows only its first rows. */
export const CATALOG_LIST_LIMIT = 500;

/** "{categories} kategori, {brands} marka önbellek kaydı"; a list cut at its limit reads
 *  "500+", so that it never contradicts the sync's whole count. */
export function cacheSummaryText(categories: number, brands: number): string {
  const n = (count: number) => (count >= CATALOG_LIST_LIMIT ? `${formatCount(count)}+` : formatCount(count));
  return `${n(categories)} kategori, ${n(brands)} marka önbellek kaydı`;
}

/** The cache card's figure, categories and brands together: "1.000+" once either list is cut. */
export function cacheCountText(categories: number, brands: number): string {
  const total = formatCount(categories + brands);
  return categories >= CATALOG_LIST_LIMIT || brands >= CATALOG_LIST_LIMIT ? `${total}+` : total;
}

/**
 * The message after a catalogue sync, naming the categories whose required attributes
 * changed: their products' readiness is read again when the readiness tab is shown.
 */
export function syncMessage(result: MarketplaceCatalogSyncResult): string {
  const account = result.account_id !== null ? `, hesap #${result.account_id}` : '';
  const said = `${result.marketplace_name} katalog önbelleği güncellendi: ${result.category_count} kategori, ${result.brand_count} marka. Adapter: ${result.adapter_code}${account}.`;
  const changed = result.changed_required_categories ?? [];
  if (changed.length === 0) return said;
  return `${said} Zorunlu alanları değişen ${formatCount(changed.length)} kategori: ${changed.join(', ')}. Bu kategorilerdeki ürünlerin gönderim hazırlığı yeniden kontrol edilecek.`;
}

export type FocusKind = 'brand' | 'category' | 'attribute';

/** A request from another screen to prepare one form for a source value. */
/**
 * The form whose source value a focus request fills: the brand form for a brand, the
 * category form for a category path (also an attribute problem's); none without a value.
 */
export function focusedSourceForm(kind: FocusKind, sourceValue: string): 'brand' | 'category' | null {
  if (!sourceValue) return null;
  return kind === 'brand' ? 'brand' : 'category';
}

export interface CatalogFocusTarget {
  kind: FocusKind;
  sourceValue: string;
  requestedAt: number;
}

/** The message while a focus target is set. */
export function focusMessage(target: CatalogFocusTarget): string {
  const lead =
    target.kind === 'brand'
      ? 'Marka eşleştirme alanı hazırlandı.'
      : target.kind === 'attribute'
        ? 'Kategori özelliği / seçenek eşleştirme alanı hazırlandı.'
        : 'Kategori eşleştirme alanı hazırlandı.';
  return target.sourceValue ? `${lead} Kaynak değer: ${target.sourceValue}` : lead;
}
