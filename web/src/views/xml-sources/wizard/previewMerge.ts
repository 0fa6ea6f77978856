// The preview cards of the field template: the simulated products, the first one's texts
// filled from the analysis sample, and the sample lines of the rows in use.

import type {
  XmlPreview,
  XmlPreviewCard,
  XmlPreviewProduct,
  XmlPreviewVariant,
  XmlStructureAnalysis,
} from '../../../api/xmlTemplates';
import { formatCount, formatMoney } from '../../../format';
import { isRowInUse } from './fieldTemplate';
import { IMAGE_TARGETS, targetLabel, type DraftFieldMapping } from './fieldTargets';

/** All sample values of a row: the path's values, else its value, else the default. */
function rowSampleValues(row: DraftFieldMapping, analysis: XmlStructureAnalysis | null): string[] {
  const field = analysis?.sample_fields.find((entry) => entry.path === row.source_field_path);
  let values: string[];
  if (field && field.values.length > 0) values = field.values;
  else if (field && field.value.trim() !== '') values = [field.value];
  else values = [row.default_value];
  return values.map((value) => value.trim()).filter((value) => value !== '');
}

/** The single sample value of a row: the path's value, else the default; trimmed. */
function rowSampleValue(row: DraftFieldMapping, analysis: XmlStructureAnalysis | null): string {
  const field = analysis?.sample_fields.find((entry) => entry.path === row.source_field_path);
  const value = field?.value ?? '';
  return (value !== '' ? value : row.default_value).trim();
}

const EMPTY_VARIANT: XmlPreviewVariant = {
  external_variant_code: null,
  sku: null,
  barcode: null,
  option_1_name: null,
  option_1_value: null,
  option_2_name: null,
  option_2_value: null,
  option_3_name: null,
  option_3_value: null,
  stock_quantity: null,
  sale_price: null,
  purchase_price: null,
  currency: null,
  tax_rate: null,
  desi: null,
  image_url: null,
};

const EMPTY_PRODUCT: XmlPreviewProduct = {
  name: null,
  brand: null,
  category_path: null,
  external_product_code: null,
  group_code: null,
  description: null,
  images: [],
  variants: [],
  warnings: [],
};

const PRODUCT_TEXTS = ['name', 'brand', 'category_path', 'external_product_code', 'group_code', 'description', 'weight', 'origin_country', 'gtin'] as const;
const VARIANT_TEXTS = ['external_variant_code', 'sku', 'barcode', 'option_1_name', 'option_1_value', 'option_2_name', 'option_2_value', 'option_3_name', 'option_3_value', 'currency'] as const;
const VARIANT_NUMBERS = ['stock_quantity', 'sale_price', 'purchase_price', 'tax_rate', 'desi'] as const;

/** The preview cards: the simulated products, the first one filled from the analysis sample. */
export function mergePreviewProducts(
  analysis: XmlStructureAnalysis | null,
  rows: readonly DraftFieldMapping[],
  simulation: XmlPreview | null,
): XmlPreviewCard[] {
  const simulated = simulation?.products ?? [];
  if (!analysis) return [...simulated];
  const base = simulated[0] ?? EMPTY_PRODUCT;
  const sampleOf = (target: string): string => {
    const row = rows.find((entry) => entry.target_field === target);
    return row ? rowSampleValue(row, analysis) : '';
  };
  const first: XmlPreviewCard = { ...base };
  for (const key of PRODUCT_TEXTS) {
    const value = sampleOf(key);
    if (value !== '') first[key] = value;
  }
  const variant: XmlPreviewVariant = { ...EMPTY_VARIANT, ...(base.variants[0] ?? {}) };
  // Figures and their currency are the simulation's own, settled as the import settles
  // them (VAT added, guesses named); a sample text is never read for a figure here.
  for (const key of VARIANT_TEXTS) {
    const value = sampleOf(key);
    if (value !== '' && (key !== 'currency' || simulated.length === 0)) variant[key] = value;
  }
  const variantImage = sampleOf('variant_image_url');
  if (variantImage !== '') variant.image_url = variantImage;
  const images: string[] = [];
  for (const target of IMAGE_TARGETS) {
    const row = rows.find((entry) => entry.target_field === target);
    if (!row) continue;
    for (const value of rowSampleValues(row, analysis)) {
      if (!images.includes(value)) images.push(value);
    }
  }
  if (images.length > 0) first.images = images;
  first.variants = [variant, ...base.variants.slice(1)];
  return [first, ...simulated.slice(1)];
}

/** "{label}: {values}" lines of the rows in use that carry a sample value. */
export function mappedSampleDetails(
  rows: readonly DraftFieldMapping[],
  analysis: XmlStructureAnalysis | null,
): { label: string; text: string }[] {
  const details: { label: string; text: string }[] = [];
  for (const row of rows) {
    if (!isRowInUse(row)) continue;
    const values = rowSampleValues(row, analysis);
    if (values.length === 0) continue;
    const text = values.length > 3 ? `${values.slice(0, 3).join(', ')} +${values.length - 3}` : values.join(', ');
    details.push({ label: targetLabel(row.target_field), text });
  }
  return details;
}


type PreviewDetail = { label: string; text: string };

const joinValues = (values: readonly string[]) =>
  values.length > 3 ? `${values.slice(0, 3).join(', ')} +${values.length - 3}` : values.join(', ');

/** The values a simulated product holds for a target, distinct, in feed order. */
function productValues(product: XmlPreviewCard, target: string): string[] {
  const texts: (string | number | null | undefined)[] = [];
  if ((PRODUCT_TEXTS as readonly string[]).includes(target)) {
    texts.push(product[target as (typeof PRODUCT_TEXTS)[number]]);
  } else if (IMAGE_TARGETS.includes(target)) {
    const index = IMAGE_TARGETS.indexOf(target);
    texts.push(product.images[index]);
  } else if (target === 'variant_image_url') {
    for (const variant of product.variants) texts.push(variant.image_url);
  } else if ((VARIANT_TEXTS as readonly string[]).includes(target) || (VARIANT_NUMBERS as readonly string[]).includes(target)) {
    const key = target as (typeof VARIANT_TEXTS)[number] | (typeof VARIANT_NUMBERS)[number];
    for (const variant of product.variants) texts.push(variant[key]);
  }
  const money = target === 'sale_price' || target === 'purchase_price';
  const values: string[] = [];
  for (const text of texts) {
    if (text === null || text === undefined) continue;
    // A number as the seller reads it: "1.376,50" for an amount, "1.250" for a count.
    const value = typeof text === 'number' ? (money ? formatMoney(text, null) : formatCount(text)) : text.trim();
    if (value !== '' && !values.includes(value)) values.push(value);
  }
  return values;
}

/**
 * The "Eşleşen XML verileri" lines of each card: the first card from the analysis sample,
 * every further card from its own simulated product.
 */
export function previewCardDetails(
  rows: readonly DraftFieldMapping[],
  analysis: XmlStructureAnalysis | null,
  products: readonly XmlPreviewProduct[],
): PreviewDetail[][] {
  return products.map((product, index) => {
    if (index === 0 && analysis) return mappedSampleDetails(rows, analysis);
    const details: PreviewDetail[] = [];
    for (const row of rows) {
      if (!isRowInUse(row)) continue;
      const values = productValues(product, row.target_field);
      if (values.length === 0 && row.source_field_path.trim() === '' && row.default_value.trim() !== '') {
        values.push(row.default_value.trim());
      }
      if (values.length === 0) continue;
      details.push({ label: targetLabel(row.target_field), text: joinValues(values) });
    }
    return details;
  });
}
