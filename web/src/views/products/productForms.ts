// The forms of the product and variant dialogs: their texts and how they fill from the
// rows (the requests they send are in productRequests.ts, the select choices in
// productChoices.ts).

import { moneyFieldText, plainNumberText } from './numberEntry';
import { formCurrency } from './productChoices';
import type { ProductListRow, ProductVariantRow } from '../../api/products';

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

/** A product's marketplace details: warranty, shipping time, cargo, condition, origin and GTIN. */
export type MarketplaceDetailsEntry = Pick<
  ProductForm,
  | 'warranty_period_months'
  | 'shipping_time_days'
  | 'cargo_company'
  | 'cargo_payment_type'
  | 'product_condition'
  | 'origin_country'
  | 'gtin'
>;

/** A variant's sales block: prices with currency, stock, VAT, desi and weight. */
export type SalesFieldsEntry = Pick<
  VariantForm,
  'sale_price' | 'currency' | 'purchase_price' | 'stock_quantity' | 'tax_rate' | 'desi' | 'weight'
>;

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

/** Whether two forms hold the same texts. */
export function sameForm<T extends object>(a: T, b: T): boolean {
  return (Object.keys(a) as (keyof T)[]).every((key) => a[key] === b[key]);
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
