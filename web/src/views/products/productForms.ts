// The forms of the product and variant dialogs: their texts, how they fill from the
// rows, and the requests they send (the number entry rules apply while building one).

import {
  moneyFieldText,
  optionalInteger,
  optionalNumber,
  optionalText,
  plainNumberText,
  requiredInteger,
  requiredNumber,
} from './numberEntry';
import type {
  CreateProductVariantRequest,
  ProductListRow,
  ProductVariantRow,
  UpdateProductRequest,
} from '../../api/products';

export interface ProductForm {
  external_product_code: string;
  group_code: string;
  name: string;
  description: string;
  brand: string;
  category_path: string;
  option_1_name: string;
  option_2_name: string;
  option_3_name: string;
  warranty_period_months: string;
  shipping_time_days: string;
  cargo_company: string;
  cargo_payment_type: string;
  product_condition: string;
  origin_country: string;
  gtin: string;
  status: string;
}

export interface VariantForm {
  external_variant_code: string;
  sku: string;
  barcode: string;
  option_1_name: string;
  option_1_value: string;
  option_2_name: string;
  option_2_value: string;
  option_3_name: string;
  option_3_value: string;
  purchase_price: string;
  sale_price: string;
  currency: string;
  tax_rate: string;
  stock_quantity: string;
  weight: string;
  desi: string;
  status: string;
  image_url: string;
}

export const EMPTY_PRODUCT_FORM: ProductForm = {
  external_product_code: '',
  group_code: '',
  name: '',
  description: '',
  brand: '',
  category_path: '',
  option_1_name: '',
  option_2_name: '',
  option_3_name: '',
  warranty_period_months: '',
  shipping_time_days: '',
  cargo_company: '',
  cargo_payment_type: '',
  product_condition: '',
  origin_country: '',
  gtin: '',
  status: 'active',
};

export const INITIAL_VARIANT_FORM: VariantForm = {
  external_variant_code: '',
  sku: '',
  barcode: '',
  option_1_name: 'Renk',
  option_1_value: '',
  option_2_name: 'Beden',
  option_2_value: '',
  option_3_name: '',
  option_3_value: '',
  purchase_price: '',
  sale_price: '',
  currency: 'TRY',
  tax_rate: '20',
  stock_quantity: '0',
  weight: '',
  desi: '',
  status: 'active',
  image_url: '',
};

export const CURRENCIES: { value: string; label: string }[] = [
  { value: 'TRY', label: 'TL' },
  { value: 'USD', label: 'USD' },
  { value: 'EUR', label: 'EUR' },
];

/** Folded everyday names of the Turkish lira, which the catalogue keeps as TRY. */
const LIRA_NAMES = ['tl', 'ytl', '₺', 'turk lirasi'];

/**
 * The currency a form starts with for a stored one: TRY for none or a name of the lira
 * ("TL", "₺", "Türk Lirası"), else the stored text, which the select shows as it is.
 */
export function formCurrency(stored: string | null): string {
  const trimmed = (stored ?? '').trim();
  if (trimmed === '') return 'TRY';
  const folded = trimmed
    .replace(/[İI]/g, 'i')
    .toLowerCase()
    .replace(/ı/g, 'i')
    .replace(/ğ/g, 'g')
    .replace(/ü/g, 'u')
    .replace(/ş/g, 's')
    .replace(/ö/g, 'o')
    .replace(/ç/g, 'c');
  return LIRA_NAMES.includes(folded) ? 'TRY' : trimmed;
}

/** The currency choices, with a stored code the catalogue does not know shown as it is. */
export function currencyChoices(value: string): { value: string; label: string }[] {
  if (CURRENCIES.some((choice) => choice.value === value)) return CURRENCIES;
  return [...CURRENCIES, { value, label: `${value} (tanınmıyor)` }];
}

export const STATUSES: { value: string; label: string }[] = [
  { value: 'active', label: 'Aktif' },
  { value: 'passive', label: 'Pasif' },
];

/** The Turkish word of a product or variant status; an unknown status as it is. */
export const statusLabel = (status: string) => STATUSES.find((entry) => entry.value === status)?.label ?? status;

export const CARGO_PAYMENT_TYPES: { value: string; label: string }[] = [
  { value: '', label: 'Seçilmedi' },
  { value: 'seller_pays', label: 'Satıcı öder' },
  { value: 'buyer_pays', label: 'Alıcı öder' },
  { value: 'marketplace', label: 'Pazaryeri anlaşmalı' },
];

export const PRODUCT_CONDITIONS: { value: string; label: string }[] = [
  { value: '', label: 'Seçilmedi' },
  { value: 'Yeni', label: 'Yeni' },
  { value: 'Yenilenmiş', label: 'Yenilenmiş' },
  { value: 'İkinci El', label: 'İkinci El' },
];

const text = (value: string | null | undefined) => value ?? '';

export function productFormFromRow(row: ProductListRow): ProductForm {
  return {
    external_product_code: text(row.external_product_code),
    group_code: text(row.group_code),
    name: row.name,
    description: text(row.description),
    brand: text(row.brand),
    category_path: text(row.category_path),
    option_1_name: text(row.option_1_name),
    option_2_name: text(row.option_2_name),
    option_3_name: text(row.option_3_name),
    warranty_period_months: plainNumberText(row.warranty_period_months),
    shipping_time_days: plainNumberText(row.shipping_time_days),
    cargo_company: text(row.cargo_company),
    cargo_payment_type: text(row.cargo_payment_type),
    product_condition: text(row.product_condition),
    origin_country: text(row.origin_country),
    gtin: text(row.gtin),
    status: row.status,
  };
}

export function variantFormFromRow(row: ProductVariantRow): VariantForm {
  return {
    external_variant_code: text(row.external_variant_code),
    sku: text(row.sku),
    barcode: text(row.barcode),
    option_1_name: text(row.option_1_name),
    option_1_value: text(row.option_1_value),
    option_2_name: text(row.option_2_name),
    option_2_value: text(row.option_2_value),
    option_3_name: text(row.option_3_name),
    option_3_value: text(row.option_3_value),
    purchase_price: moneyFieldText(row.purchase_price),
    sale_price: moneyFieldText(row.sale_price),
    currency: formCurrency(row.currency),
    tax_rate: plainNumberText(row.tax_rate),
    stock_quantity: plainNumberText(row.stock_quantity),
    weight: plainNumberText(row.weight),
    desi: plainNumberText(row.desi),
    status: row.status,
    image_url: text(row.image_url),
  };
}

/** The variant form the product dialog starts with, before its loads answer. */
export function productDialogVariantForm(row: ProductListRow): VariantForm {
  return {
    ...INITIAL_VARIANT_FORM,
    currency: formCurrency(row.currency),
    sale_price: moneyFieldText(row.min_sale_price),
    stock_quantity: plainNumberText(row.total_stock),
  };
}

/** A new variant's form: the product's currency, lowest price and option names. */
export function newVariantForm(row: ProductListRow): VariantForm {
  return {
    ...INITIAL_VARIANT_FORM,
    option_1_name: text(row.option_1_name),
    option_2_name: text(row.option_2_name),
    option_3_name: text(row.option_3_name),
    currency: formCurrency(row.currency),
    sale_price: moneyFieldText(row.min_sale_price),
  };
}

const OPTION_NAME_KEYS = ['option_1_name', 'option_2_name', 'option_3_name'] as const;

/**
 * A new variant takes the sales data of the product's first variant, and its option names
 * where the product has none (imports leave them on the variants); codes and values stay empty.
 */
export function copySalesData(form: VariantForm, first: ProductVariantRow): VariantForm {
  const next = { ...form };
  for (const key of OPTION_NAME_KEYS) if (next[key] === '' && first[key]) next[key] = text(first[key]);
  if (first.purchase_price !== null) next.purchase_price = moneyFieldText(first.purchase_price);
  if (first.sale_price !== null) next.sale_price = moneyFieldText(first.sale_price);
  if (first.tax_rate !== null) next.tax_rate = plainNumberText(first.tax_rate);
  if (first.weight !== null) next.weight = plainNumberText(first.weight);
  if (first.desi !== null) next.desi = plainNumberText(first.desi);
  next.currency = formCurrency(first.currency);
  next.stock_quantity = plainNumberText(first.stock_quantity);
  if (first.image_url !== null) next.image_url = first.image_url;
  return next;
}

/** The master fields that the product update and the manual product send alike. */
export function productMasterFields(form: ProductMasterEntry) {
  return {
    description: optionalText(form.description),
    brand: optionalText(form.brand),
    category_path: optionalText(form.category_path),
    option_1_name: optionalText(form.option_1_name),
    option_2_name: optionalText(form.option_2_name),
    option_3_name: optionalText(form.option_3_name),
    warranty_period_months: optionalInteger(form.warranty_period_months, 'Garanti süresi'),
    shipping_time_days: optionalInteger(form.shipping_time_days, 'Kargo süresi'),
    cargo_company: optionalText(form.cargo_company),
    cargo_payment_type: optionalText(form.cargo_payment_type),
    product_condition: optionalText(form.product_condition),
    origin_country: optionalText(form.origin_country),
    gtin: optionalText(form.gtin),
  };
}

export type ProductMasterEntry = Pick<
  ProductForm,
  | 'description'
  | 'brand'
  | 'category_path'
  | 'option_1_name'
  | 'option_2_name'
  | 'option_3_name'
  | 'warranty_period_months'
  | 'shipping_time_days'
  | 'cargo_company'
  | 'cargo_payment_type'
  | 'product_condition'
  | 'origin_country'
  | 'gtin'
>;

export function updateProductRequest(id: number, form: ProductForm): UpdateProductRequest {
  return {
    id,
    external_product_code: optionalText(form.external_product_code),
    group_code: optionalText(form.group_code),
    name: form.name,
    ...productMasterFields(form),
    status: optionalText(form.status),
  };
}

export type SalesEntry = Pick<
  VariantForm,
  | 'sku'
  | 'barcode'
  | 'option_1_value'
  | 'option_2_value'
  | 'option_3_value'
  | 'purchase_price'
  | 'sale_price'
  | 'currency'
  | 'tax_rate'
  | 'stock_quantity'
  | 'weight'
  | 'desi'
>;

/** The sales data of a variant, as every variant request and the manual product send it. */
export function salesFields(form: SalesEntry) {
  return {
    sku: optionalText(form.sku),
    barcode: optionalText(form.barcode),
    option_1_value: optionalText(form.option_1_value),
    option_2_value: optionalText(form.option_2_value),
    option_3_value: optionalText(form.option_3_value),
    purchase_price: optionalNumber(form.purchase_price),
    sale_price: requiredNumber(form.sale_price, 'Satış fiyatı'),
    currency: optionalText(form.currency),
    tax_rate: optionalNumber(form.tax_rate),
    stock_quantity: requiredInteger(form.stock_quantity, 'Stok'),
    weight: optionalNumber(form.weight),
    desi: optionalNumber(form.desi),
  };
}

/** The sales fields shared by every variant request. */
function variantSalesFields(form: VariantForm) {
  return {
    ...salesFields(form),
    status: optionalText(form.status),
    image_url: optionalText(form.image_url),
  };
}

/** The product dialog's variant: its code falls back to the product code, then the group code. */
export function productDialogVariantRequest(
  productId: number,
  product: ProductForm,
  form: VariantForm,
): CreateProductVariantRequest {
  return {
    product_id: productId,
    external_variant_code:
      optionalText(form.external_variant_code) ??
      optionalText(product.external_product_code) ??
      optionalText(product.group_code),
    ...variantSalesFields(form),
  };
}

/** The fields of a variant request that the forms fill; the stored row names them alike. */
const VARIANT_REQUEST_FIELDS = [
  'external_variant_code',
  'sku',
  'barcode',
  'option_1_value',
  'option_2_value',
  'option_3_value',
  'purchase_price',
  'sale_price',
  'currency',
  'tax_rate',
  'stock_quantity',
  'weight',
  'desi',
  'status',
  'image_url',
] as const satisfies readonly (keyof VariantForm & keyof CreateProductVariantRequest & keyof ProductVariantRow)[];

/**
 * The product dialog's request for its stored first variant: a field the seller left as
 * it was loaded keeps its stored value (no rounding of a price, no code taken from the
 * product), a changed one is read by the entry rules. Null when nothing changed, so the
 * variant is not written at all.
 */
export function editedVariantRequest(
  productId: number,
  stored: ProductVariantRow,
  loaded: VariantForm,
  form: VariantForm,
): CreateProductVariantRequest | null {
  const changed = VARIANT_REQUEST_FIELDS.filter((key) => form[key] !== loaded[key]);
  if (changed.length === 0) return null;
  const read = { product_id: productId, external_variant_code: optionalText(form.external_variant_code), ...variantSalesFields(form) };
  const request: CreateProductVariantRequest = { ...read };
  for (const key of VARIANT_REQUEST_FIELDS) {
    if (changed.includes(key)) continue;
    const value = stored[key];
    // A stored value the command would refuse (a lira written "TL", no price) goes as the form reads it.
    if (key === 'currency' || value === null) continue;
    (request as unknown as Record<string, unknown>)[key] = value;
  }
  return request;
}

/** Whether two forms hold the same texts. */
export function sameForm<T extends object>(a: T, b: T): boolean {
  return (Object.keys(a) as (keyof T)[]).every((key) => a[key] === b[key]);
}

/**
 * The variant dialog's request, with the variant's own option names beside the values (an
 * empty name keeps the stored one).
 */
export function variantDialogRequest(product: ProductListRow, form: VariantForm): CreateProductVariantRequest {
  return {
    product_id: product.id,
    external_variant_code: optionalText(form.external_variant_code),
    ...variantSalesFields(form),
    option_1_name: optionalText(form.option_1_name),
    option_2_name: optionalText(form.option_2_name),
    option_3_name: optionalText(form.option_3_name),
  };
}

/**
 * The hint of a product's empty option field: the name its variants carry, so an empty
 * field is not read as "no option" (a save keeps the variants' names).
 */
export function optionNameHint(slot: 1 | 2 | 3, fallback: string, first: ProductVariantRow | null): string {
  const name = first?.[`option_${slot}_name`];
  return name ? `Varyantlarda: ${name}` : fallback;
}

/** "{name}: {value}" for each set value (the value alone without a name), or "-". */
export function variantOptionsText(row: ProductVariantRow): string {
  const parts: string[] = [];
  const pairs: [string | null, string | null][] = [
    [row.option_1_name, row.option_1_value],
    [row.option_2_name, row.option_2_value],
    [row.option_3_name, row.option_3_value],
  ];
  for (const [name, value] of pairs) {
    if (!value) continue;
    parts.push(name ? `${name}: ${value}` : value);
  }
  return parts.length === 0 ? '-' : parts.join(' / ');
}
