// How a readiness or marketplace text is read: its area, its fix hint, which screen fixes
// it and the label of the button that opens that screen. Keyword tests run on the folded
// text (Turkish letters to ASCII, lower case, only a–z and 0–9 kept).

const LETTERS: Record<string, string> = { ç: 'c', ğ: 'g', ı: 'i', i̇: 'i', ö: 'o', ş: 's', ü: 'u' };

export function foldText(text: string | null | undefined): string {
  return (text ?? '')
    .replace(/İ/g, 'i')
    .replace(/I/g, 'i')
    .toLowerCase()
    .replace(/[çğıöşü]/g, (letter) => LETTERS[letter] ?? letter)
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .replace(/[^a-z0-9]/g, '');
}

const has = (folded: string, ...words: string[]) => words.some((word) => folded.includes(word));

export function isDefaultsIssue(text: string): boolean {
  const f = foldText(text);
  return has(f, 'varsayilan', 'kargosirketi', 'cargocompany', 'dimensionalweight', 'desi', 'kdv', 'parabirimi', 'currency', 'mensei', 'origin', 'teslimat');
}

export function readinessIssueArea(text: string): string {
  const f = foldText(text);
  if (has(f, 'kategori')) return 'Kategori';
  if (has(f, 'marka')) return 'Marka';
  if (has(f, 'attribute', 'ozellik', 'secenek')) return 'Özellik / Seçenek';
  if (has(f, 'gorsel', 'image')) return 'Görsel';
  if (has(f, 'sku', 'stokkodu')) return 'SKU';
  if (has(f, 'barkod', 'gtin', 'ean')) return 'Barkod';
  if (has(f, 'fiyat')) return 'Fiyat';
  if (has(f, 'kdv')) return 'KDV';
  if (has(f, 'desi')) return 'Desi';
  if (has(f, 'stok')) return 'Stok';
  return 'Pazaryeri hatası';
}

export function readinessFixHint(text: string): string {
  const f = foldText(text);
  if (has(f, 'kategori')) return 'Katalog Eşleştirme ekranında en uç Trendyol kategorisini eşleştirin.';
  if (has(f, 'marka')) return 'Katalog Eşleştirme ekranında markayı Trendyol marka kaydıyla eşleştirin.';
  if (has(f, 'attribute', 'ozellik', 'secenek')) return 'Kategoriye bağlı zorunlu özellik ve değer eşleştirmesini tamamlayın.';
  if (has(f, 'gorsel')) return 'Ürün düzenleme ekranında erişilebilir en az bir görsel URL ekleyin.';
  if (has(f, 'sku', 'barkod')) return 'Ürün varyantındaki SKU ve barkod bilgisini kontrol edin.';
  if (has(f, 'fiyat', 'kdv', 'desi', 'stok')) return 'Ürün düzenleme ekranında satış, stok, KDV ve desi bilgilerini tamamlayın.';
  return 'Ürün veya katalog bilgisini tamamlayıp tekrar gönderime alın.';
}

export type IssueTarget = 'catalog' | 'products';

export function issueTarget(text: string): IssueTarget {
  return has(foldText(text), 'kategori', 'ozellik', 'secenek', 'marka') ? 'catalog' : 'products';
}

export const ISSUE_TARGET_LABELS: Record<IssueTarget, string> = {
  catalog: 'Katalog Eşleştirme’ye Git',
  products: 'Ürün Havuzunda Aç',
};

export function issueActionLabel(text: string): string {
  return isDefaultsIssue(text) ? 'Varsayılanları Aç' : ISSUE_TARGET_LABELS[issueTarget(readinessIssueArea(text))];
}

export function catalogFocusKind(area: string): 'brand' | 'attribute' | 'category' {
  const f = foldText(area);
  if (has(f, 'marka')) return 'brand';
  if (has(f, 'ozellik', 'secenek')) return 'attribute';
  return 'category';
}
