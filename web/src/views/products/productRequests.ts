// The requests the product forms send, built by the number entry rules; a field the seller
// left as it was loaded keeps its stored value.

import { optionalInteger, optionalNumber, optionalText, requiredInteger, requiredNumber } from './numberEntry';
import type { MarketplaceDetailsEntry, ProductForm, SalesFieldsEntry, VariantForm } from './productForms';
import type { CreateProductVariantRequest, ProductListRow, ProductVariantRow, UpdateProductRequest } from '../../api/products';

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
  'description' | 'brand' | 'category_path' | 'option_1_name' | 'option_2_name' | 'option_3_name' | keyof MarketplaceDetailsEntry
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
  'sku' | 'barcode' | 'option_1_value' | 'option_2_value' | 'option_3_value' | keyof SalesFieldsEntry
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
