// The scores of the field template's proposal: what a field's name and path say, and how
// well each field candidate of the analysis fits each target (fieldProposal.ts chooses
// among them).

import type { XmlFieldCandidate, XmlSampleField } from '../../../api/xmlTemplates';
import { imageTargetIndex, isOptionTarget } from './fieldTargets';
import { isYesNoField } from './vatValues';
import { PRICE_WORDS, foldFieldText, hasWordPhrase } from './fieldWords';

export { fieldWords, foldFieldText, hasWordPhrase } from './fieldWords';

const IMAGE_COUNTS = [2, 3, 4, 5];
const RAW_ALIASES: Record<string, string[]> = {
  name: ['name', 'productname', 'product_name', 'urunadi', 'urun_adi', 'title', 'baslik', 'urunbasligi'],
  brand: ['brand', 'marka', 'manufacturer', 'uretici'],
  category_path: ['category', 'categorypath', 'kategori', 'kategoriadi', 'category_name', 'kategori_yolu', 'product_type', 'urun_tipi'],
  barcode: ['barcode', 'barkod', 'gtin', 'ean', 'ean13'],
  sku: ['sku', 'stockcode', 'stok_kodu', 'stokkodu', 'model', 'modelkodu', 'stokno', 'stok_no', 'mpn'],
  sale_price: ['price', 'saleprice', 'sale_price', 'satisfiyati', 'satis_fiyati', 'fiyat', 'indirimlifiyat', 'kdvlifiyat', 'piyasa_fiyati'],
  purchase_price: ['purchaseprice', 'purchase_price', 'alisfiyati', 'maliyet', 'bayifiyat', 'bayi_fiyat'],
  stock_quantity: ['stock', 'quantity', 'qty', 'stok', 'stokadedi', 'stokmiktari', 'stock_quantity', 'adet'],
  image_url: ['image', 'image1', 'imageurl', 'resim', 'resim1', 'resimurl', 'picture', 'foto'],
  ...Object.fromEntries(
    IMAGE_COUNTS.map((n) => [`image_url_${n}`, [`image${n}`, `imageurl${n}`, `resim${n}`, `resimurl${n}`, `picture${n}`, `foto${n}`]]),
  ),
  variant_image_url: ['variantimage', 'variant_image', 'varyantresim', 'varyant_resim'],
  external_product_code: ['urunkartiid', 'urun_karti_id', 'productid', 'product_id', 'productcode', 'product_code', 'urunkodu', 'urun_kodu', 'tedarikciurunkodu', 'tedarikci_urun_kodu', 'maincode'],
  external_variant_code: ['varyasyonid', 'variationid', 'variantcode', 'variant_code', 'varyantkodu', 'varyant_kodu', 'varyantid', 'variantid'],
  group_code: ['urunkartiid', 'urun_karti_id', 'groupcode', 'group_code', 'grupkodu', 'grup_kodu', 'parentcode', 'parent_code', 'anaurunkodu', 'ana_urun_kodu', 'mainproductcode', 'main_product_code'],
  currency: ['currency', 'parabirimi', 'para_birimi', 'parabirimikodu', 'doviz'],
  tax_rate: ['tax', 'taxrate', 'kdv', 'kdvorani', 'kdv_orani', 'vat'],
  desi: ['desi', 'dimensionalweight', 'dimensional_weight', 'hacim', 'kargodesi'],
  weight: ['weight', 'agirlik', 'ağırlık', 'gram', 'kg', 'kilogram'],
  origin_country: ['origin', 'country', 'mensei', 'menşei', 'ulke', 'ülke'],
  gtin: ['gtin', 'ean', 'ean13', 'globaltradeitemnumber'],
  description: ['description', 'desc', 'aciklama', 'açıklama', 'detay', 'urunaciklama'],
  option_1_name: ['name1', 'secenekad', 'secenek_adi', 'optionname', 'option_name', 'attributename', 'attribute_name', 'option1name', 'option_name_1', 'secenek1adi', 'secenek_1_adi', 'varyant1adi', 'variant1name', 'attribute1name', 'renkadi'],
  option_1_value: ['value1', 'secenekdeger', 'secenek_deger', 'optionvalue', 'option_value', 'attributevalue', 'attribute_value', 'color', 'colour', 'renk', 'option1', 'option_1', 'secenek1', 'secenek_1', 'varyant1', 'variant1', 'attribute1', 'renkdegeri'],
  option_2_name: ['name2', 'option2name', 'option_name_2', 'secenek2adi', 'secenek_2_adi', 'varyant2adi', 'variant2name', 'attribute2name', 'bedenadi'],
  option_2_value: ['value2', 'size', 'beden', 'numara', 'option2', 'option_2', 'secenek2', 'secenek_2', 'varyant2', 'variant2', 'attribute2', 'bedendegeri'],
  option_3_name: ['option3name', 'option_name_3', 'secenek3adi', 'secenek_3_adi', 'varyant3adi', 'variant3name', 'attribute3name'],
  option_3_value: ['value3', 'material', 'materyal', 'desen', 'boy', 'boyut', 'uzunluk', 'option3', 'option_3', 'secenek3', 'secenek_3', 'varyant3', 'variant3', 'attribute3'],
};
const ALIASES: Record<string, string[]> = Object.fromEntries(
  Object.entries(RAW_ALIASES).map(([target, list]) => [target, list.map(foldFieldText)]),
);

const TECHNICAL_WORDS = ['barcode', 'barkod', 'gtin', 'ean', 'sku', 'stock', 'stok', 'quantity', 'qty', 'price', 'fiyat', 'tax', 'kdv', 'currency', 'parabirimi', 'desi', 'weight', 'agirlik'];
const IMAGE_WORDS = ['image', 'img', 'resim', 'foto', 'picture', 'photo', 'gorsel', 'pic', 'pict', 'media'];
export const ADDITIONAL_IMAGE_WORDS = ['additional', 'extra', 'other', 'diger', 'ekgorsel', 'ekresim'];
const IMAGE_NUMBER = /(image|img|resim|foto|picture|photo|gorsel|pic|pict|media)(\d+)/;

export const containsAny = (text: string, words: readonly string[]) => words.some((word) => text.includes(word));

// A field that names one value of a distinguishing attribute of a repeated element:
// "/products/product/attribute[@name='Renk']".
const ATTRIBUTE_VALUE_PATH = /^(.*)\[@([^=\]]+)=(?:'([^']*)'|"([^"]*)")\]$/;

/** The element path, attribute and value of a field path that names an attribute value, or null. */
export function attributeValueField(path: string): { element: string; attribute: string; value: string } | null {
  const match = ATTRIBUTE_VALUE_PATH.exec(path);
  if (!match) return null;
  return { element: match[1]!, attribute: match[2]!, value: match[3] ?? match[4] ?? '' };
}

/** A field name or path without the namespace prefixes of its segments ("g:price" is "price"). */
export const withoutPrefixes = (text: string) => text.replace(/(^|\/|@)[A-Za-z_][\w.-]*:/g, '$1');

/** The name a field path gives its value: the attribute value it names, else its last segment. */
export function ownFieldName(path: string): string {
  const named = attributeValueField(path);
  if (named) return named.value;
  const last = path.split('/').filter((part) => part !== '').pop() ?? '';
  return last.startsWith('@') ? last.slice(1) : last;
}

// Option names said the way sellers and marketplaces say them.
const OPTION_NAMES: Record<string, string> = { color: 'Renk', colour: 'Renk', renk: 'Renk', size: 'Beden', beden: 'Beden' };

/** The option name a field proposes: its own name, colour and size words as "Renk" and "Beden". */
export function optionNameOf(path: string): string {
  const own = withoutPrefixes(ownFieldName(path));
  return OPTION_NAMES[foldFieldText(own)] ?? own;
}

// Attributes that name an element rather than hold a value of its own.
const NAMING_ATTRIBUTES = new Set(['name', 'ad', 'adi', 'isim', 'key']);

/** A path ending in a naming attribute ("…/Ozellik/@ad"): the name of an option, never its value. */
export function isNamingAttribute(path: string): boolean {
  const last = path.split('/').pop() ?? '';
  return last.startsWith('@') && NAMING_ATTRIBUTES.has(foldFieldText(last.slice(1)));
}

// Words that make a price the market, list or crossed-out one rather than the selling price.
const MARKED_PRICE_WORDS = ['piyasa', 'liste', 'list', 'eski', 'old', 'market', 'cizili', 'strike', 'crossed', 'compare', 'msrp', 'rrp', 'tavsiye', 'onceki', 'regular'];
const CODE_TARGETS = new Set(['sku', 'barcode', 'gtin', 'group_code', 'external_product_code', 'external_variant_code']);

// A field named for VAT or tax holds a rate or an amount of tax, never the price; a price
// that names its tax ("KdvDahilFiyat", "FiyatKdvsiz") is still a price.
const TAX_WORDS = ['kdv', 'vergi', 'vat', 'tax'];
const TAX_QUALIFIER_WORDS = ['kdvli', 'kdvsiz', 'vergili', 'vergisiz', 'dahil', 'haric', 'incl', 'excl', 'with', 'net'];
const PRICE_TARGETS = new Set(['sale_price', 'purchase_price']);

/** A field whose own name says VAT or tax, unless it names a price with or without its tax. */
export function isTaxField(path: string): boolean {
  const own = withoutPrefixes(ownFieldName(path));
  if (!containsAny(foldFieldText(own), TAX_WORDS)) return false;
  return !(containsAny(foldFieldText(own), PRICE_WORDS) && hasWordPhrase(own, TAX_QUALIFIER_WORDS));
}

// A product's own name said plainly ("Ad") under the product or a group of its own, not
// under its brand, category, supplier or a variant.
const PLAIN_NAME_WORDS = new Set(['ad', 'adi', 'isim', 'isim1']);
const FOREIGN_NAME_GROUPS = [
  'marka', 'brand', 'kategori', 'category', 'secenek', 'option', 'varyant', 'variant', 'ozellik', 'attribute',
  'tedarikci', 'supplier', 'kargo', 'cargo', 'resim', 'image', 'gorsel', 'uretici', 'manufacturer', 'satici',
  'seller', 'magaza', 'store', 'renk', 'beden',
];

function plainNameScore(candidate: XmlFieldCandidate): number {
  const segments = withoutPrefixes(candidate.name).split('/').filter((part) => part !== '');
  const own = segments.pop() ?? '';
  if (own.startsWith('@') || !PLAIN_NAME_WORDS.has(foldFieldText(own))) return 0;
  if (segments.some((segment) => containsAny(foldFieldText(segment), FOREIGN_NAME_GROUPS))) return 0;
  return segments.length === 0 ? 90 : 80;
}

/** A field whose own name says it holds a price. */
export const isPriceField = (path: string) => containsAny(foldFieldText(ownFieldName(path)), PRICE_WORDS);

// Word runs that say a price leaves VAT out ("KDV hariç", "Fiyat_KDVsiz", "excl. VAT", "net
// price", "FiyatNet"), each folded: matched as whole words, so "InternetFiyati" says none.
const VAT_EXCLUSIVE_WORDS = [
  'kdvharic', 'kdvsiz', 'vergiharic', 'vergisiz', 'exclvat', 'excludingvat', 'exvat', 'withoutvat', 'net',
  'exkdv', 'haric',
];

/** A price field whose own name says its prices exclude VAT. */
export const isVatExclusivePriceField = (path: string) =>
  isPriceField(path) && hasWordPhrase(withoutPrefixes(ownFieldName(path)), VAT_EXCLUSIVE_WORDS);

// Word runs that say a field tells whether the prices include VAT ("kdv_dahil", "VatIncluded").
const VAT_INCLUDED_WORDS = ['kdvdahil', 'vergidahil', 'vatincluded', 'vatincl', 'taxincluded', 'includesvat', 'includestax', 'kdvli'];

/** A field whose own name says whether its item's prices include VAT. */
export const isVatIncludedField = (path: string) =>
  hasWordPhrase(withoutPrefixes(ownFieldName(path)), VAT_INCLUDED_WORDS);

const PURCHASE_PRICE_WORDS = ['purchase', 'alis', 'maliyet', 'cost', 'bayi', 'dealer', 'toptan', 'wholesale'];

/** A field whose own name says it is what the seller pays ("AlisFiyati", "cost", "BayiFiyat"). */
export const isPurchasePriceField = (path: string) =>
  hasWordPhrase(withoutPrefixes(ownFieldName(path)), PURCHASE_PRICE_WORDS);

/** A price field whose name says market, list or crossed-out price. */
export const isMarkedPriceField = (path: string) =>
  isPriceField(path) && hasWordPhrase(withoutPrefixes(ownFieldName(path)), MARKED_PRICE_WORDS);

export function isTechnicalField(text: string): boolean {
  return containsAny(foldFieldText(text), TECHNICAL_WORDS);
}

/** The number an image field carries: after an image word, else at its end. */
export function imageIndexOf(text: string): number | null {
  const folded = foldFieldText(text);
  const afterWord = IMAGE_NUMBER.exec(folded);
  if (afterWord) return Number(afterWord[2]);
  const trailing = /(\d+)$/.exec(folded);
  return trailing ? Number(trailing[1]) : null;
}

export function scoreImageCandidate(candidate: XmlFieldCandidate, index: number): number {
  const n = foldFieldText(candidate.name);
  const p = foldFieldText(candidate.path);
  if (!containsAny(n, IMAGE_WORDS) && !containsAny(p, IMAGE_WORDS)) return 0;
  const own = imageIndexOf(candidate.name) ?? imageIndexOf(candidate.path);
  let score = 70;
  if (own === index) score += 80;
  else if ((own === null || own === 0) && index === 1) score += 45;
  else if (own !== null) score -= 25 * Math.abs(own - index);
  if (containsAny(n, ['url', 'link', 'src', 'path', 'adres']) || containsAny(p, ['url', 'link', 'src', 'path', 'adres'])) {
    score += 20;
  }
  if (p.includes('variant') || p.includes('varyant')) score -= index === 1 ? 25 : 10;
  return Math.max(0, score);
}

function hasSegmentPair(path: string, parent: string, child: string): boolean {
  const segments = path.split('/').map(foldFieldText);
  return segments.some((segment, i) => segment === parent && segments[i + 1] === child);
}

export function scoreFieldCandidate(candidate: XmlFieldCandidate, target: string): number {
  const imageIndex = imageTargetIndex(target);
  if (imageIndex !== null) return scoreImageCandidate(candidate, imageIndex);
  if (CODE_TARGETS.has(target) && isPriceField(candidate.path)) return 0;
  if (PRICE_TARGETS.has(target) && isTaxField(candidate.path)) return 0;
  // "kdv_dahil" says whether prices include VAT: no rate and no price.
  if ((target === 'tax_rate' || PRICE_TARGETS.has(target)) && isVatIncludedField(candidate.path) && !isPriceField(candidate.path)) {
    return 0;
  }
  // A price is a purchase price only where its name says so: "g:price" beside "g:sale_price"
  // is the price before the sale, not what the seller pays.
  if (target === 'purchase_price' && !isPurchasePriceField(candidate.path)) return 0;
  if (isOptionTarget(target) && target.endsWith('_value') && isNamingAttribute(candidate.path)) return 0;
  // A field of one attribute value is named by that value ("Renk"), not by its element.
  const named = attributeValueField(candidate.path);
  const n = foldFieldText(named ? named.value : withoutPrefixes(candidate.name));
  const p = foldFieldText(named ? `${named.element}/${named.value}` : withoutPrefixes(candidate.path));
  const t = foldFieldText(target);
  let score = 0;
  if (n === t) score += 100;
  else if (n !== '' && (t.includes(n) || n.includes(t))) score += 35;
  for (const alias of ALIASES[target] ?? []) {
    if (n === alias) score += 90;
    else if (n.includes(alias)) score += 55;
    else if (p.includes(alias)) score += 25;
  }
  if (target === 'name') score += plainNameScore(candidate);
  if (target === 'group_code' && containsAny(p, ['parent', 'anaurun', 'mainproduct', 'group', 'grup'])) score += 35;
  // A stock state ("in stock") when the feed gives no count.
  if (target === 'stock_quantity' && ['availability', 'stokdurumu', 'stockstatus'].includes(n)) score += 60;
  if (target === 'external_variant_code') {
    if (containsAny(p, ['variant', 'varyant'])) score += 35;
    if (/^name\d$/.test(n)) score -= 120;
  }
  if (target.startsWith('option_')) {
    if (containsAny(p, ['variants', 'variant', 'varyant', 'secenekler', 'secenek', 'options', 'option'])) score += 55;
    if (hasSegmentPair(candidate.path, 'attributes', 'attribute') || hasSegmentPair(candidate.path, 'ozellikler', 'ozellik')) {
      score -= 70;
    }
  }
  if (isOptionTarget(target)) {
    if (isTechnicalField(candidate.path)) score -= 160;
    if (isTechnicalField(candidate.name)) score -= 140;
  }
  if (target.endsWith('_name') && containsAny(p, ['name', 'adi', 'attribute', 'option', 'secenek', 'varyant'])) score += 20;
  if (
    target.endsWith('_value') &&
    containsAny(p, ['value', 'deger', 'renk', 'beden', 'boy', 'numara', 'size', 'color', 'option', 'secenek', 'varyant'])
  ) {
    score += 20;
  }
  return score;
}

/**
 * The field score among the other candidates: where a plain price field and a market, list
 * or crossed-out price both score for the sale price, the marked one scores below the plain one.
 */
export function scoreInContext(
  candidate: XmlFieldCandidate,
  target: string,
  candidates: readonly XmlFieldCandidate[],
  samples: readonly XmlSampleField[] = [],
): number {
  const score = scoreFieldCandidate(candidate, target);
  if (score <= 0) return score;
  // A price field whose values are yes or no says whether prices include VAT.
  if ((PRICE_TARGETS.has(target) || target === 'tax_rate') && isVatIncludedField(candidate.path)) {
    const sample = samples.find((entry) => entry.path === candidate.path);
    if (sample && isYesNoField(sample.values.length > 0 ? sample.values : [sample.value])) return 0;
  }
  if (target === 'category_path') {
    if (hasOnlyNumbers(candidate.path, samples)) return 0;
    const level = categoryLevel(candidate, samples, candidates);
    if (level === WHOLE_PATH) return score + 20;
    // Among fields of several levels only the deepest stands for the category.
    let deepest = level;
    for (const other of candidates) {
      if (other.path === candidate.path || scoreFieldCandidate(other, target) <= 0) continue;
      if (hasOnlyNumbers(other.path, samples)) continue;
      deepest = Math.max(deepest, categoryLevel(other, samples, candidates));
    }
    if (deepest !== WHOLE_PATH && level < deepest) return 0;
  }
  if (isRare(candidate)) {
    // A field on few items scores below a sure one on most items.
    let common = 0;
    for (const other of candidates) {
      if (other.path === candidate.path || isRare(other)) continue;
      const otherScore = scoreFieldCandidate(other, target);
      if (otherScore >= 80) common = Math.max(common, otherScore);
    }
    if (common > 0) return Math.max(1, Math.min(score, common - 1));
  }
  if (target !== 'sale_price' || !isMarkedPriceField(candidate.path)) return score;
  let plain = 0;
  for (const other of candidates) {
    if (!isPriceField(other.path) || isMarkedPriceField(other.path)) continue;
    plain = Math.max(plain, scoreFieldCandidate(other, target));
  }
  return plain > 0 ? Math.max(1, Math.min(score, plain - 1)) : score;
}

const WHOLE_PATH = 1000;
// A level named as the leaf ("Yaprak", "SonKategori") is the deepest a field can name.
const LEAF_LEVEL = WHOLE_PATH - 1;
const LEAF_WORDS = ['yaprak', 'leaf', 'son', 'last', 'enalt', 'deepest', 'final'];
const LEVEL_WORDS = ['ana', 'main', 'top', 'ust', 'root', 'parent', 'alt', 'sub', 'child', ...LEAF_WORDS];
const PATH_NAME_WORDS = ['yol', 'path', 'breadcrumb', 'tree', 'agac', 'hiyerarsi', 'hierarchy', 'full'];
const TOP_LEVEL_WORDS = ['ana', 'main', 'top', 'ust', 'root', 'parent'];
const SUB_LEVEL_WORD = /alt|sub|child/g;
const PATH_SEPARATOR = /\s[>/»|\\]\s|>/;

/**
 * The level a category field names: a whole path (its name says so, or its sample holds a
 * separator), else 0 for the top level, 2 and more for sub-levels, a number it carries, 1.
 */
function categoryLevel(
  candidate: XmlFieldCandidate,
  samples: readonly XmlSampleField[],
  candidates: readonly XmlFieldCandidate[],
): number {
  const own = foldFieldText(withoutPrefixes(ownFieldName(candidate.path)));
  if (containsAny(own, PATH_NAME_WORDS)) return WHOLE_PATH;
  const sample = samples.find((entry) => entry.path === candidate.path);
  const values = sample ? (sample.values.length > 0 ? sample.values : [sample.value]) : [];
  if (values.some((value) => PATH_SEPARATOR.test(value))) return WHOLE_PATH;
  const number = /(\d+)$/.exec(own);
  if (number) return Number(number[1]);
  if (hasWordPhrase(withoutPrefixes(ownFieldName(candidate.path)), LEAF_WORDS)) return LEAF_LEVEL;
  // Levels side by side in a category element ("Kategori/Ana", "Kategori/Alt", "Kategori/Yaprak")
  // go down in the feed's own order.
  const siblings = levelSiblings(candidate, candidates);
  if (siblings.length > 1) return 1 + siblings.indexOf(candidate.path);
  const subs = subLevelsOf(candidate);
  if (subs > 0) return 1 + subs;
  return containsAny(own, TOP_LEVEL_WORDS) ? 0 : 1;
}

/** The paths of the level fields beside the candidate in one category element, in feed order. */
function levelSiblings(candidate: XmlFieldCandidate, candidates: readonly XmlFieldCandidate[]): string[] {
  const parentOf = (path: string) => path.slice(0, Math.max(0, path.lastIndexOf('/')));
  const parent = parentOf(candidate.path);
  const group = foldFieldText(withoutPrefixes(ownFieldName(parent)));
  if (!containsAny(group, ['kategori', 'category'])) return [];
  const named = candidates.filter(
    (other) => parentOf(other.path) === parent && hasWordPhrase(withoutPrefixes(ownFieldName(other.path)), LEVEL_WORDS),
  );
  return named.some((other) => other.path === candidate.path) ? named.map((other) => other.path) : [];
}

/**
 * The sub-levels a category field's name says, from the category's own element down to the
 * field: "AltKategori" one, "Kategori/Alt/Alt/Ad" (a nested tree) two.
 */
function subLevelsOf(candidate: XmlFieldCandidate): number {
  const segments = withoutPrefixes(candidate.name).split('/').filter((part) => part !== '').map(foldFieldText);
  const from = segments.findIndex((segment) => containsAny(segment, ['kategori', 'category']));
  const named = from < 0 ? segments.slice(-1) : segments.slice(from);
  return named.reduce((sum, segment) => sum + (segment.match(SUB_LEVEL_WORD)?.length ?? 0), 0);
}

// Present on fewer than half of the products.
const isRare = (candidate: XmlFieldCandidate) => (candidate.item_percent ?? 100) < 50;

/** The sample of the first product holds only numbers at the path ("2271": a category id, not a path). */
function hasOnlyNumbers(path: string, samples: readonly XmlSampleField[]): boolean {
  const sample = samples.find((entry) => entry.path === path);
  const values = sample ? (sample.values.length > 0 ? sample.values : [sample.value]) : [];
  return values.length > 0 && values.every((value) => /^\s*\d+\s*$/.test(value));
}
