// The field template of an XML feed: which feed field fills which product field. The
// proposal scores every field candidate of the analysis against each target, the image
// fields are spread over the five image targets by their number, and the checks decide
// whether the template may be stored.

import type {
  ConfidenceStatus,
  DraftFieldMapping,
  FieldMappingRequest,
  FieldMappingRow,
  SupplierRow,
  XmlFieldCandidate,
  XmlPreview,
  XmlPreviewProduct,
  XmlPreviewVariant,
  XmlStructureAnalysis,
} from './wizardTypes';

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

function targetRequired(target: string): boolean {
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

/** Folds a field name or path for comparison: Turkish letters to ASCII, only a-z and 0-9. */
export function foldFieldText(text: string): string {
  return text
    .replace(/İ/g, 'I')
    .replace(/ı/g, 'i')
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .toLowerCase()
    .replace(/ğ/g, 'g')
    .replace(/ü/g, 'u')
    .replace(/ş/g, 's')
    .replace(/ö/g, 'o')
    .replace(/ç/g, 'c')
    .replace(/[^a-z0-9]/g, '');
}

const IMAGE_COUNTS = [2, 3, 4, 5];
const RAW_ALIASES: Record<string, string[]> = {
  name: ['name', 'productname', 'product_name', 'urunadi', 'urun_adi', 'title', 'baslik', 'urunbasligi'],
  brand: ['brand', 'marka', 'manufacturer', 'uretici'],
  category_path: ['category', 'categorypath', 'kategori', 'kategoriadi', 'category_name', 'kategori_yolu'],
  barcode: ['barcode', 'barkod', 'gtin', 'ean', 'ean13'],
  sku: ['sku', 'stockcode', 'stok_kodu', 'stokkodu', 'model', 'modelkodu', 'stokno', 'stok_no'],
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
const IMAGE_NUMBER = /(image|img|resim|foto|picture|photo|gorsel|pic|pict|media)(\d+)/;
const OPTION_TARGETS = new Set(['option_1_name', 'option_1_value', 'option_2_name', 'option_2_value', 'option_3_name', 'option_3_value']);
const IMAGE_TARGETS = ['image_url', 'image_url_2', 'image_url_3', 'image_url_4', 'image_url_5'];

const containsAny = (text: string, words: readonly string[]) => words.some((word) => text.includes(word));

export function isTechnicalField(text: string): boolean {
  return containsAny(foldFieldText(text), TECHNICAL_WORDS);
}

export const isOptionTarget = (target: string) => OPTION_TARGETS.has(target);

/** The index of an image target: 1 for `image_url`, N for `image_url_N`; null otherwise. */
export function imageTargetIndex(target: string): number | null {
  if (target === 'image_url') return 1;
  const match = /^image_url_([2-5])$/.exec(target);
  return match ? Number(match[1]) : null;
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
  const n = foldFieldText(candidate.name);
  const p = foldFieldText(candidate.path);
  const t = foldFieldText(target);
  let score = 0;
  if (n === t) score += 100;
  else if (n !== '' && (t.includes(n) || n.includes(t))) score += 35;
  for (const alias of ALIASES[target] ?? []) {
    if (n === alias) score += 90;
    else if (n.includes(alias)) score += 55;
    else if (p.includes(alias)) score += 25;
  }
  if (target === 'group_code' && containsAny(p, ['parent', 'anaurun', 'mainproduct', 'group', 'grup'])) score += 35;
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

export function confidenceStatus(found: boolean, score: number): ConfidenceStatus {
  if (!found || score <= 0) return 'missing';
  return score >= 80 ? 'matched' : 'review';
}

function pickCandidate(candidates: readonly XmlFieldCandidate[], target: string, used: ReadonlySet<string>) {
  const imageIndex = imageTargetIndex(target);
  const scored = candidates
    .filter((candidate) => !used.has(candidate.path))
    .map((candidate) => ({ candidate, score: scoreFieldCandidate(candidate, target) }))
    .filter((entry) => entry.score > 0);
  scored.sort((a, b) => {
    if (b.score !== a.score) return b.score - a.score;
    if (imageIndex !== null) return a.candidate.path < b.candidate.path ? -1 : a.candidate.path > b.candidate.path ? 1 : 0;
    return a.candidate.path.length - b.candidate.path.length;
  });
  return scored[0] ?? null;
}

const emptyRow = (target: string, required: boolean): DraftFieldMapping => ({
  source_field_path: '',
  target_field: target,
  default_value: '',
  is_required: required,
  confirmed: false,
  confidence_score: 0,
  confidence_status: 'missing',
});

/** The first proposal of the template, one row per offered target. */
export function proposeFieldMappings(candidates: readonly XmlFieldCandidate[]): DraftFieldMapping[] {
  const used = new Set<string>();
  const rows = targetFieldOptions.map((target) => {
    const pick = pickCandidate(candidates, target.value, used);
    if (pick) used.add(pick.candidate.path);
    return {
      ...emptyRow(target.value, target.required),
      source_field_path: pick?.candidate.path ?? '',
      confidence_score: pick?.score ?? 0,
      confidence_status: confidenceStatus(pick !== null, pick?.score ?? 0),
    };
  });
  return distributeImageFields(rows, candidates);
}

function isImageLike(candidate: XmlFieldCandidate): boolean {
  return scoreImageCandidate(candidate, imageIndexOf(candidate.name) ?? 1) > 0;
}

/** Spreads the image-like fields over the five image targets by their number. */
export function distributeImageFields(
  rows: readonly DraftFieldMapping[],
  candidates: readonly XmlFieldCandidate[],
): DraftFieldMapping[] {
  const listed = candidates
    .filter(isImageLike)
    .map((candidate) => ({ candidate, index: imageIndexOf(candidate.name) ?? imageIndexOf(candidate.path) }));
  listed.sort((a, b) => {
    const byIndex = (a.index ?? 999) - (b.index ?? 999);
    if (byIndex !== 0) return byIndex;
    return a.candidate.path < b.candidate.path ? -1 : a.candidate.path > b.candidate.path ? 1 : 0;
  });
  const imagePaths = new Set(listed.map((entry) => entry.candidate.path));
  const taken = new Set<string>();
  const cleared = (row: DraftFieldMapping): DraftFieldMapping => ({
    ...row,
    source_field_path: '',
    confidence_score: 0,
    confidence_status: 'missing',
  });
  return rows.map((row) => {
    const index = imageTargetIndex(row.target_field);
    if (index === null) {
      if (row.target_field !== 'variant_image_url' && imagePaths.has(row.source_field_path)) return cleared(row);
      return row;
    }
    const pick =
      listed.find((entry) => entry.index === index && !taken.has(entry.candidate.path)) ??
      listed.find((entry) => !taken.has(entry.candidate.path));
    if (!pick) return cleared(row);
    taken.add(pick.candidate.path);
    const score = scoreImageCandidate(pick.candidate, index);
    return { ...row, source_field_path: pick.candidate.path, confidence_score: score, confidence_status: confidenceStatus(true, score) };
  });
}

/** The score and status of a row against the candidate that has its path. */
export function rescoreRow(row: DraftFieldMapping, candidates: readonly XmlFieldCandidate[]): DraftFieldMapping {
  const candidate = candidates.find((entry) => entry.path === row.source_field_path);
  const score = candidate ? scoreFieldCandidate(candidate, row.target_field) : 0;
  return { ...row, confidence_score: score, confidence_status: confidenceStatus(candidate !== undefined, score) };
}

/** The template rebuilt from the stored mappings of a source. */
export function restoreFieldMappings(
  saved: readonly FieldMappingRow[],
  candidates: readonly XmlFieldCandidate[],
): DraftFieldMapping[] {
  const rows = saved.map((mapping) =>
    rescoreRow(
      {
        ...emptyRow(mapping.target_field, mapping.is_required === 1),
        source_field_path: mapping.source_field_path,
        default_value: mapping.default_value ?? '',
      },
      candidates,
    ),
  );
  for (const target of IMAGE_TARGETS) {
    if (!rows.some((row) => row.target_field === target)) rows.push(emptyRow(target, targetRequired(target)));
  }
  return distributeImageFields(rows, candidates);
}

export const isRowInUse = (row: DraftFieldMapping) =>
  row.source_field_path.trim() !== '' || row.default_value.trim() !== '';

/** The refusal of an option row bound to a technical field, or null. */
export function technicalFieldDiagnostic(row: DraftFieldMapping): string | null {
  if (!isOptionTarget(row.target_field) || !isTechnicalField(row.source_field_path)) return null;
  return `${targetLabel(row.target_field)} barkod, SKU, stok, fiyat, desi veya ağırlık gibi teknik bir XML alanına bağlanamaz. Bu satırı silin ya da gerçek seçenek adı/değeri alanına bağlayın.`;
}

/** The first failing check of the rows in use, or null when the template may be stored. */
export function checkDraftMappings(rows: readonly DraftFieldMapping[]): string | null {
  const inUse = rows.filter(isRowInUse);
  if (inUse.length === 0) {
    return 'Kategori eşleştirmeye geçmek için en az bir alan eşleştirmesi veya varsayılan değer gerekli.';
  }
  const unconfirmed = inUse.filter((row) => !row.confirmed);
  if (unconfirmed.length > 0) {
    const labels = unconfirmed.slice(0, 4).map((row) => targetLabel(row.target_field));
    return `${labels.join(', ')} alanlarını onaylayın veya gereksizse silin. Boş kalan alanların eşleşmesi zorunlu değil.`;
  }
  const counts = new Map<string, number>();
  for (const row of inUse) counts.set(row.target_field, (counts.get(row.target_field) ?? 0) + 1);
  const repeated = [...counts].filter(([, count]) => count > 1).map(([target]) => targetLabel(target));
  if (repeated.length > 0) {
    return `Aynı Velmora alanı birden fazla kez kullanılamaz: ${repeated.join(', ')}. Fazla satırı silin veya hedef alanı değiştirin.`;
  }
  const technical = inUse.filter((row) => isOptionTarget(row.target_field) && isTechnicalField(row.source_field_path));
  if (technical.length > 0) {
    const pairs = technical.slice(0, 4).map((row) => `${targetLabel(row.target_field)} -> ${row.source_field_path}`);
    return `Varyant seçenekleri barkod, SKU, stok, fiyat veya desi gibi teknik alanlara bağlanamaz: ${pairs.join(', ')}. Bu satırları silin ya da doğru seçenek alanına bağlayın.`;
  }
  return null;
}

/** The mapping element sent to the native side for a row. */
export function toMappingRequest(row: DraftFieldMapping): FieldMappingRequest {
  const fallback = row.default_value.trim();
  return {
    source_field_path: row.source_field_path,
    target_field: row.target_field,
    transform_type: null,
    default_value: fallback === '' ? null : fallback,
    is_required: row.is_required,
  };
}

/** The hint of a row bound to a field that repeats inside one product. */
export function repeatHint(row: DraftFieldMapping, analysis: XmlStructureAnalysis | null): string | null {
  if (!analysis || row.source_field_path === '') return null;
  const count = analysis.sample_fields.find((field) => field.path === row.source_field_path)?.repeat_count ?? 1;
  if (count <= 1) return null;
  if (imageTargetIndex(row.target_field) !== null) {
    return `Tekrarlı görsel node'u: ${count} görsel bulundu. İlk 5 benzersiz görsel ürün görsellerine otomatik dağıtılır.`;
  }
  if (isOptionTarget(row.target_field)) {
    return `Tekrarlı seçenek node'u: ${count} değer bulundu. Varyant bağlamında seçenek adı/değeri çiftleri olarak okunur.`;
  }
  return `Tekrarlı node: ${count} değer bulundu. Bu alan tekil ürün alanına bağlanırsa ilk değer kullanılır; tüm değerler simülasyonda kontrol edilir.`;
}

/** Reads a number out of a loose feed text ("1.234,50", "12,5 TL"); null when there is none. */
export function parseLooseNumber(text: string | null | undefined): number | null {
  if (text === null || text === undefined || text.trim() === '') return null;
  let kept = text.replace(/[^0-9,.-]/g, '');
  kept = kept.replace(/\.(?=\d{3}(?!\d))/g, '');
  kept = kept.replace(',', '.');
  if (!/\d/.test(kept)) return null;
  const value = Number(kept);
  return Number.isFinite(value) ? value : null;
}

/** A feed URL in the form used to find a source that is already set up. */
export function normalizeFeedUrl(text: string): string {
  const trimmed = text.trim();
  try {
    const url = new URL(trimmed);
    url.pathname = url.pathname.replace(/\/+$/, '');
    const printed = url.toString();
    return printed.endsWith('/') ? printed.slice(0, -1) : printed;
  } catch {
    return trimmed.replace(/\/+$/, '');
  }
}

/** The name a new source takes from its URL: "{host} / {last path segment}". */
export function sourceNameFromUrl(text: string): string {
  try {
    const url = new URL(text.trim());
    const segments = url.pathname.split('/').filter((segment) => segment !== '');
    const last = segments[segments.length - 1];
    return last === undefined ? url.host : `${url.host} / ${last}`;
  } catch {
    return 'XML Kaynak';
  }
}

/** The listed supplier with the same code, else the same name (both folded). */
export function findExistingSupplier(suppliers: readonly SupplierRow[], name: string, code: string): SupplierRow | null {
  if (code.trim() !== '') {
    const folded = foldFieldText(code);
    return suppliers.find((supplier) => foldFieldText(supplier.code ?? '') === folded) ?? null;
  }
  if (name.trim() !== '') {
    const folded = foldFieldText(name);
    return suppliers.find((supplier) => foldFieldText(supplier.name) === folded) ?? null;
  }
  return null;
}

/** Rewrites the errors of an old database read into a text the user can act on. */
export function describeXmlError(text: string): string {
  if (text.includes('catalog_category_ready_count') || text.includes('catalog_brand_ready_count')) {
    return 'XML şablonu kaydedildi ancak katalog hazırlık sayaçları okunamadı. Bu genellikle açık kalan eski Velmora penceresi veya eski veritabanı okuması nedeniyle olur. Açık Velmora pencerelerini kapatıp uygulamayı yeniden başlatın; sorun devam ederse XML kaynağını tekrar analiz edin.';
  }
  if (text.includes('no column found for name')) {
    return 'XML adımı devam edemedi çünkü veritabanından beklenen bir katalog hazırlık alanı okunamadı. Açık kalan eski uygulama kopyalarını kapatıp tekrar deneyin. Devam ederse bu XML kaynağını silip yeniden tarayın.';
  }
  return text;
}

/** All sample values of a row: the path's values, else its value, else the default. */
function rowSampleValues(row: DraftFieldMapping, analysis: XmlStructureAnalysis | null): string[] {
  const field = analysis?.sample_fields.find((entry) => entry.path === row.source_field_path);
  let values: string[] = [];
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
): XmlPreviewProduct[] {
  const simulated = simulation?.products ?? [];
  if (!analysis) return [...simulated];
  const base = simulated[0] ?? EMPTY_PRODUCT;
  const sampleOf = (target: string): string => {
    const row = rows.find((entry) => entry.target_field === target);
    return row ? rowSampleValue(row, analysis) : '';
  };
  const first: XmlPreviewProduct = { ...base };
  for (const key of PRODUCT_TEXTS) {
    const value = sampleOf(key);
    if (value !== '') first[key] = value;
  }
  const variant: XmlPreviewVariant = { ...EMPTY_VARIANT, ...(base.variants[0] ?? {}) };
  for (const key of VARIANT_TEXTS) {
    const value = sampleOf(key);
    if (value !== '') variant[key] = value;
  }
  const variantImage = sampleOf('variant_image_url');
  if (variantImage !== '') variant.image_url = variantImage;
  for (const key of VARIANT_NUMBERS) {
    const value = parseLooseNumber(sampleOf(key));
    if (value !== null) variant[key] = value;
  }
  const images: string[] = [];
  for (const target of IMAGE_TARGETS) {
    const row = rows.find((entry) => entry.target_field === target);
    if (!row) continue;
    for (const value of rowSampleValues(row, analysis)) {
      if (!images.includes(value) && images.length < 5) images.push(value);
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

/** A row appended by "Eşleştirme". */
export function newMappingRow(rows: readonly DraftFieldMapping[], candidates: readonly XmlFieldCandidate[]): DraftFieldMapping {
  const usedTargets = new Set(rows.map((row) => row.target_field));
  const target = targetFieldOptions.find((entry) => !usedTargets.has(entry.value))?.value ?? 'name';
  return {
    source_field_path: candidates[0]?.path ?? '',
    target_field: target,
    default_value: '',
    is_required: false,
    confirmed: false,
    confidence_score: 0,
    confidence_status: 'review',
  };
}

/** Only http(s) addresses are drawn as images. */
export function isDrawableImageUrl(text: string | null | undefined): text is string {
  if (!text) return false;
  try {
    const url = new URL(text.trim());
    return url.protocol === 'http:' || url.protocol === 'https:';
  } catch {
    return false;
  }
}
