// What a readiness or publish text is about and where it is fixed. Every keyword test runs
// on the folded text (Turkish letters to ASCII, accents dropped, lower case, and nothing
// but a–z and 0–9 left), so a phrase is sought without its spaces. Pure, shared by the
// readiness tab and the publish logs.

import { foldTurkish } from '../../../components/turkishFold';

/** The interface's Turkish fold, under the name this file's readers know. */
export const foldReadinessText = foldTurkish;

function holds(text: string, ...phrases: string[]): boolean {
  const folded = foldReadinessText(text);
  return phrases.some((phrase) => folded.includes(phrase.replace(/ /g, '')));
}

const DEFAULTS_WORDS = [
  'varsayilan',
  'kargo sirketi',
  'cargo company',
  'dimensional weight',
  'desi',
  'kdv',
  'para birimi',
  'currency',
  'mensei',
  'origin',
  'teslimat',
];

/** Whether the text is about an account default (cargo, desi, VAT, currency, origin, delivery). */
export function isDefaultsIssue(text: string): boolean {
  return holds(text, ...DEFAULTS_WORDS);
}

/** The area a text belongs to, first match wins. */
export function readinessIssueArea(text: string): string {
  if (holds(text, 'kategori')) return 'Kategori';
  if (holds(text, 'marka')) return 'Marka';
  if (holds(text, 'attribute', 'ozellik', 'secenek')) return 'Özellik / Seçenek';
  if (holds(text, 'gorsel', 'image')) return 'Görsel';
  if (holds(text, 'sku', 'stok kodu')) return 'SKU';
  if (holds(text, 'barkod', 'gtin', 'ean')) return 'Barkod';
  if (holds(text, 'fiyat')) return 'Fiyat';
  if (holds(text, 'kdv')) return 'KDV';
  if (holds(text, 'desi')) return 'Desi';
  if (holds(text, 'stok')) return 'Stok';
  return 'Pazaryeri hatası';
}

/** A sentence that says how to fix the text. */
export function readinessFixHint(text: string): string {
  if (holds(text, 'kategori')) return 'Katalog Eşleştirme ekranında en uç Trendyol kategorisini eşleştirin.';
  if (holds(text, 'marka')) return 'Katalog Eşleştirme ekranında markayı Trendyol marka kaydıyla eşleştirin.';
  // A mapped attribute whose source field is empty on the product: the field needs a value.
  if (holds(text, 'kaynak degeri eksik'))
    return 'Özelliğin eşlendiği kaynak alan bu üründe boş. XML Kaynakları’nda kaynağın alan eşleştirmesinde bu alana sabit değer (varsayılan değer) girin ya da Katalog Eşleştirme’de özelliği dolu bir alana eşleştirin.';
  if (holds(text, 'attribute', 'ozellik', 'secenek'))
    return 'Kategoriye bağlı zorunlu özellik ve değer eşleştirmesini tamamlayın.';
  if (holds(text, 'gorsel')) return 'Ürün düzenleme ekranında erişilebilir en az bir görsel URL ekleyin.';
  if (holds(text, 'sku', 'barkod')) return 'Ürün varyantındaki SKU ve barkod bilgisini kontrol edin.';
  if (holds(text, 'fiyat', 'kdv', 'desi', 'stok'))
    return 'Ürün düzenleme ekranında satış, stok, KDV ve desi bilgilerini tamamlayın.';
  return 'Ürün veya katalog bilgisini tamamlayıp tekrar gönderime alın.';
}

export type IssueTarget = 'catalog' | 'products';

/** Which screen fixes a text or an area label. */
export function issueTarget(text: string): IssueTarget {
  return holds(text, 'kategori', 'ozellik', 'secenek', 'marka') ? 'catalog' : 'products';
}

export function issueTargetLabel(target: IssueTarget): string {
  return target === 'catalog' ? 'Katalog Eşleştirme’ye Git' : 'Ürün Havuzunda Aç';
}

/** The label of the button that follows a readiness text to its fix. */
export function issueActionLabel(text: string): string {
  if (isDefaultsIssue(text)) return 'Varsayılanları Aç';
  return issueTargetLabel(issueTarget(readinessIssueArea(text)));
}

export type CatalogFocusKind = 'brand' | 'attribute' | 'category';

export function catalogFocusKind(area: string): CatalogFocusKind {
  if (holds(area, 'marka')) return 'brand';
  if (holds(area, 'ozellik', 'secenek')) return 'attribute';
  return 'category';
}

function lastLevel(path: string): string {
  const levels = path
    .split('>')
    .map((level) => level.trim())
    .filter((level) => level !== '');
  return levels[levels.length - 1] ?? path;
}

/** The source category row that best stands for a product's path; the path itself when none. */
export function findSourceCategory(
  path: string | null | undefined,
  sourceCategories: readonly { category_path: string }[],
): string | null {
  if (!path) return null;
  const folded = foldReadinessText(path);
  const leaf = foldReadinessText(lastLevel(path));
  const found =
    sourceCategories.find((row) => foldReadinessText(row.category_path) === folded) ??
    sourceCategories.find((row) => foldReadinessText(lastLevel(row.category_path)) === leaf) ??
    sourceCategories.find((row) => foldReadinessText(row.category_path).includes(leaf));
  return found ? found.category_path : path;
}

/** The source brand row that best stands for a product's brand; the brand itself when none. */
export function findSourceBrand(
  brand: string | null | undefined,
  sourceBrands: readonly { brand: string }[],
): string | null {
  if (!brand) return null;
  const folded = foldReadinessText(brand);
  const found =
    sourceBrands.find((row) => foldReadinessText(row.brand) === folded) ??
    sourceBrands.find((row) => {
      const candidate = foldReadinessText(row.brand);
      return candidate.includes(folded) || folded.includes(candidate);
    });
  return found ? found.brand : brand;
}

/** Begins a readiness note that warns and does not block. */
export const READINESS_WARNING_PREFIX = 'Uyarı: ';

/** A check's notes apart: what blocks the send, and the warnings that do not. */
export function readinessNotes(fields: string[]): { issues: string[]; warnings: string[] } {
  const warnings = fields.filter((text) => text.startsWith(READINESS_WARNING_PREFIX));
  return { issues: fields.filter((text) => !text.startsWith(READINESS_WARNING_PREFIX)), warnings };
}

/** The first problem behind a refused enqueue: the item's own first text, else the refusal's list. */
export function firstEnqueueIssue(error: string, item?: { missing_fields: string[] } | null): string {
  const issues = item ? readinessNotes(item.missing_fields).issues : [];
  if (issues.length > 0) return issues[0] ?? '';
  const open = error.indexOf('[');
  const close = error.lastIndexOf(']');
  if (open >= 0 && close > open) {
    try {
      const parsed: unknown = JSON.parse(error.slice(open, close + 1));
      if (Array.isArray(parsed) && typeof parsed[0] === 'string') return parsed[0];
    } catch {
      // not a list: fall through to the keywords
    }
  }
  if (holds(error, 'kategori')) return 'Kategori eşleşmesi';
  if (holds(error, 'marka')) return 'Marka eşleşmesi';
  if (holds(error, 'attribute', 'ozellik', 'secenek')) return 'Attribute eşleşmesi';
  if (holds(error, 'gorsel', 'image')) return 'Görsel URL';
  if (holds(error, 'varyant')) return 'Varyant';
  if (isDefaultsIssue(error)) return error;
  return 'Ürün bilgisi';
}

/** The source rows the catalogue jump picks its value from. */
export interface CatalogSources {
  categories: readonly { category_path: string }[];
  brands: readonly { brand: string }[];
}

/** The source value a catalogue jump prepares: the closest brand, else the closest category path. */
export function catalogSourceValue(
  focus: CatalogFocusKind,
  subject: { brand: string | null; categoryPath: string | null },
  sources: CatalogSources,
): string | null {
  return focus === 'brand'
    ? findSourceBrand(subject.brand, sources.brands)
    : findSourceCategory(subject.categoryPath, sources.categories);
}

/** Where following a problem leads, with the message the tab shows. */
export type ReadinessFix =
  | { kind: 'defaults'; message: string }
  | { kind: 'catalog'; focus: CatalogFocusKind; sourceValue: string | null; message: string }
  | { kind: 'product'; productId: number; message: string };

export interface FixSubject {
  productId: number;
  brand: string | null;
  categoryPath: string | null;
}

export interface FixWording {
  /** Ends the defaults message ("tekrar kontrol edin."). */
  closing: string;
  /** Ends the product message ("Eksik alanı düzeltip tekrar kontrol edin."). */
  closingSentence: string;
}

export const READINESS_TAB_WORDING: FixWording = {
  closing: 'tekrar kontrol edin.',
  closingSentence: 'Eksik alanı düzeltip tekrar kontrol edin.',
};

export function productFix(productId: number, closingSentence: string): ReadinessFix {
  return {
    kind: 'product',
    productId,
    message: `Ürün #${productId} düzenleme ekranında açılıyor. ${closingSentence}`,
  };
}

/** The routing from a problem to the screen that fixes it. */
export function readinessFix(
  text: string,
  subject: FixSubject,
  wording: FixWording,
  sources: CatalogSources,
): ReadinessFix {
  if (isDefaultsIssue(text)) {
    return {
      kind: 'defaults',
      message: `${text} için Trendyol Varsayılanları açıldı. Ayarı tamamlayıp ürünü ${wording.closing}`,
    };
  }
  const area = readinessIssueArea(text);
  if (issueTarget(area) === 'catalog') {
    const focus = catalogFocusKind(area);
    const sourceValue = catalogSourceValue(focus, subject, sources);
    return { kind: 'catalog', focus, sourceValue, message: `${text} düzeltmesi için Katalog Eşleştirme ekranı hazırlandı.` };
  }
  return productFix(subject.productId, wording.closingSentence);
}
