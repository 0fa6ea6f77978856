// The targets of the field template: the product fields a feed field may fill, their
// labels, and the rows of the template as the wizard edits them.

export type ConfidenceStatus = 'matched' | 'review' | 'missing';

/** One row of the field template. */
export interface DraftFieldMapping {
  source_field_path: string;
  target_field: string;
  default_value: string;
  is_required: boolean;
  confirmed: boolean;
  confidence_score: number;
  confidence_status: ConfidenceStatus;
  /** A free field that fits the target almost as well, shown beside the choice. */
  rival_field_path?: string | null;
}

export interface TargetFieldOption {
  value: string;
  label: string;
  required: boolean;
}

const option = (value: string, label: string, required = false): TargetFieldOption => ({ value, label, required });

export const targetFieldOptions: readonly TargetFieldOption[] = [
  option('name', 'Ürün adı', true),
  option('sale_price', 'Satış fiyatı', true),
  option('stock_quantity', 'Stok', true),
  option('barcode', 'Barkod'),
  option('sku', 'SKU'),
  option('brand', 'Marka'),
  option('category_path', 'Kategori'),
  option('description', 'Açıklama'),
  option('image_url', 'Görsel URL'),
  option('image_url_2', 'Görsel URL 2'),
  option('image_url_3', 'Görsel URL 3'),
  option('image_url_4', 'Görsel URL 4'),
  option('image_url_5', 'Görsel URL 5'),
  option('variant_image_url', 'Varyant görsel URL'),
  option('group_code', 'Grup kodu'),
  option('external_product_code', 'Tedarikçi ürün kodu'),
  option('external_variant_code', 'Tedarikçi varyant kodu'),
  option('purchase_price', 'Alış fiyatı'),
  option('currency', 'Para birimi'),
  option('tax_rate', 'KDV oranı'),
  option('desi', 'Desi'),
  option('weight', 'Ağırlık'),
  option('origin_country', 'Menşei ülke'),
  option('gtin', 'GTIN / EAN'),
  option('option_1_name', 'Seçenek 1 adı'),
  option('option_1_value', 'Seçenek 1'),
  option('option_2_name', 'Seçenek 2 adı'),
  option('option_2_value', 'Seçenek 2'),
  option('option_3_name', 'Seçenek 3 adı'),
  option('option_3_value', 'Seçenek 3'),
];

export function targetLabel(target: string): string {
  return targetFieldOptions.find((entry) => entry.value === target)?.label ?? target;
}

export function targetRequired(target: string): boolean {
  return targetFieldOptions.find((entry) => entry.value === target)?.required ?? false;
}

const VARIANT_MODE_LABELS: Record<string, string> = {
  nested: 'Varyant bağlamı',
  grouped_rows: 'Satır bazlı varyant',
  auto: 'Varyant adayı',
  single: 'Tekil ürün',
};

export function variantModeLabel(mode: string): string {
  return VARIANT_MODE_LABELS[mode] ?? mode;
}

const OPTION_TARGETS = new Set(['option_1_name', 'option_1_value', 'option_2_name', 'option_2_value', 'option_3_name', 'option_3_value']);
export const IMAGE_TARGETS: readonly string[] = ['image_url', 'image_url_2', 'image_url_3', 'image_url_4', 'image_url_5'];

export const isOptionTarget = (target: string) => OPTION_TARGETS.has(target);

/** The index of an image target: 1 for `image_url`, N for `image_url_N`; null otherwise. */
export function imageTargetIndex(target: string): number | null {
  if (target === 'image_url') return 1;
  const match = /^image_url_([2-5])$/.exec(target);
  return match ? Number(match[1]) : null;
}

export const emptyRow = (target: string, required: boolean): DraftFieldMapping => ({
  source_field_path: '',
  target_field: target,
  default_value: '',
  is_required: required,
  confirmed: false,
  confidence_score: 0,
  confidence_status: 'missing',
});
