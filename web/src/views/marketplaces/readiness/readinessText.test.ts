import { describe, expect, it } from 'vitest';
import {
  READINESS_TAB_WORDING,
  firstEnqueueIssue,
  findSourceBrand,
  findSourceCategory,
  foldReadinessText,
  isDefaultsIssue,
  issueActionLabel,
  readinessFix,
  readinessFixHint,
  readinessIssueArea,
  readinessNotes,
} from './readinessText';

// The system's own readiness texts, each with its area, hint kind and button.
const TEXTS: [string, string, string, string][] = [
  ['Kaynak kategori eksik.', 'Kategori', 'Katalog Eşleştirme ekranında en uç', 'Katalog Eşleştirme’ye Git'],
  ["Pazaryeri kategori eşleşmesi geçersiz: 411 katalog cache'te yok.", 'Kategori', 'Katalog Eşleştirme ekranında en uç', 'Katalog Eşleştirme’ye Git'],
  ['Pazaryeri marka eşleşmesi eksik.', 'Marka', 'markayı Trendyol marka', 'Katalog Eşleştirme’ye Git'],
  ['Zorunlu attribute eşleşmesi eksik: Renk.', 'Özellik / Seçenek', 'zorunlu özellik', 'Katalog Eşleştirme’ye Git'],
  ['Zorunlu attribute kaynak değeri eksik: Renk.', 'Özellik / Seçenek', 'sabit değer (varsayılan değer)', 'Katalog Eşleştirme’ye Git'],
  ['Ürün görseli eksik.', 'Görsel', 'görsel URL', 'Ürün Havuzunda Aç'],
  ['Varyant 2: SKU eksik.', 'SKU', 'SKU ve barkod', 'Ürün Havuzunda Aç'],
  ['Varyant 1: barkod eksik.', 'Barkod', 'SKU ve barkod', 'Ürün Havuzunda Aç'],
  ['Varyant 1: satış fiyatı geçersiz.', 'Fiyat', 'satış, stok, KDV', 'Ürün Havuzunda Aç'],
  ['Varyant 1: KDV oranı eksik.', 'KDV', 'satış, stok, KDV', 'Varsayılanları Aç'],
  ['Varyant 1: desi/dimensional weight eksik.', 'Desi', 'satış, stok, KDV', 'Varsayılanları Aç'],
  ['Varyant 1: stok negatif.', 'Stok', 'satış, stok, KDV', 'Ürün Havuzunda Aç'],
  ['Varsayılan kargo şirketi eksik.', 'Pazaryeri hatası', 'tekrar gönderime alın', 'Varsayılanları Aç'],
  ['Ürün aktif değil.', 'Pazaryeri hatası', 'tekrar gönderime alın', 'Ürün Havuzunda Aç'],
  ['Ürün adı 101 karakter; Trendyol en fazla 100 karakter kabul ediyor. Adı kısaltın.', 'Pazaryeri hatası', 'tekrar gönderime alın', 'Ürün Havuzunda Aç'],
  ['Uyarı: Varyant 2: barkod 8690010002403 kontrol hanesi tutmuyor; barkodu ürünün etiketindeki ile karşılaştırın.', 'Barkod', 'SKU ve barkod', 'Ürün Havuzunda Aç'],
  ['Trendyol kategori özellikleri okunmadı: 411. Hesapta canlı katalog modu açıkken katalog eşitlemesini çalıştırın.', 'Kategori', 'Katalog Eşleştirme ekranında en uç', 'Katalog Eşleştirme’ye Git'],
];

describe('readiness notes', () => {
  it('keeps the warnings apart from what blocks the send', () => {
    const warning = 'Uyarı: Varyant 1: barkod 869 kontrol hanesi tutmuyor; barkodu ürünün etiketindeki ile karşılaştırın.';
    expect(readinessNotes(['Ürün görseli eksik.', warning])).toEqual({ issues: ['Ürün görseli eksik.'], warnings: [warning] });
    expect(firstEnqueueIssue('refused', { missing_fields: [warning] })).not.toBe(warning);
  });
});

describe('readiness text classification', () => {
  it('folds Turkish letters and drops everything but letters and digits', () => {
    expect(foldReadinessText('İç Giyim > Şort-ÖZEL ı 42')).toBe('icgiyimsortozeli42');
  });

  it.each(TEXTS)('%s', (text, area, hint, action) => {
    expect(readinessIssueArea(text)).toBe(area);
    expect(readinessFixHint(text)).toContain(hint);
    expect(issueActionLabel(text)).toBe(action);
  });

  it('finds defaults phrases without their spaces', () => {
    expect(isDefaultsIssue('Varsayılan kargo şirketi eksik.')).toBe(true);
    expect(isDefaultsIssue('cargoCompanyId missing (cargo company)')).toBe(true);
    expect(isDefaultsIssue('Kaynak marka eksik.')).toBe(false);
  });
});

describe('first enqueue issue', () => {
  const gate = 'Ürün gönderime hazır değil: ["Pazaryeri marka eşleşmesi eksik.","Ürün görseli eksik."]';
  it('prefers the item, then the refusal list, then keywords', () => {
    expect(firstEnqueueIssue(gate, { missing_fields: ['Kaynak kategori eksik.'] })).toBe('Kaynak kategori eksik.');
    expect(firstEnqueueIssue(gate, { missing_fields: [] })).toBe('Pazaryeri marka eşleşmesi eksik.');
    expect(firstEnqueueIssue('Ürün gönderime hazır değil: []')).toBe('Ürün bilgisi');
    expect(firstEnqueueIssue('category [bozuk')).toBe('Ürün bilgisi');
    expect(firstEnqueueIssue('Görsel indirilemedi [x]')).toBe('Görsel URL');
    expect(firstEnqueueIssue('Varsayılan kargo yok')).toBe('Varsayılan kargo yok');
    expect(firstEnqueueIssue('Önce ürün hazırlık kontrolü çalıştırılmalı.')).toBe('Ürün bilgisi');
  });
});

describe('source values for the catalogue jump', () => {
  const categories = [{ category_path: 'Giyim > Üst Giyim > Gömlek' }, { category_path: 'Ev > Gömlek Askısı' }];
  it('matches the whole path, then the last level, then a path that holds it', () => {
    expect(findSourceCategory(null, categories)).toBeNull();
    expect(findSourceCategory('giyim>ust giyim>GÖMLEK', categories)).toBe('Giyim > Üst Giyim > Gömlek');
    expect(findSourceCategory('Erkek > Gömlek', categories)).toBe('Giyim > Üst Giyim > Gömlek');
    expect(findSourceCategory('Askı', [{ category_path: 'Ev > Askılık' }])).toBe('Ev > Askılık');
    expect(findSourceCategory('Mutfak > Tava', categories)).toBe('Mutfak > Tava');
  });
  it('matches a brand exactly, then by containment either way', () => {
    const brands = [{ brand: 'Nova Tekstil' }, { brand: 'MAVİ' }];
    expect(findSourceBrand('mavi', brands)).toBe('MAVİ');
    expect(findSourceBrand('Nova', brands)).toBe('Nova Tekstil');
    expect(findSourceBrand('Nova Tekstil A.Ş.', brands)).toBe('Nova Tekstil');
    expect(findSourceBrand('Koton', brands)).toBe('Koton');
    expect(findSourceBrand('', brands)).toBeNull();
  });
});

describe('fix routing', () => {
  const subject = { productId: 7, brand: 'nova', categoryPath: 'Giyim > Gömlek' };
  const sources = { categories: [{ category_path: 'Giyim > Gömlek' }], brands: [{ brand: 'Nova' }] };
  it('leads each kind of problem to its screen', () => {
    expect(readinessFix('Varsayılan kargo şirketi eksik.', subject, READINESS_TAB_WORDING, sources)).toEqual({
      kind: 'defaults',
      message:
        'Varsayılan kargo şirketi eksik. için Trendyol Varsayılanları açıldı. Ayarı tamamlayıp ürünü tekrar kontrol edin.',
    });
    expect(readinessFix('Pazaryeri marka eşleşmesi eksik.', subject, READINESS_TAB_WORDING, sources)).toMatchObject({
      kind: 'catalog',
      focus: 'brand',
      sourceValue: 'Nova',
      message: 'Pazaryeri marka eşleşmesi eksik. düzeltmesi için Katalog Eşleştirme ekranı hazırlandı.',
    });
    expect(readinessFix('Zorunlu attribute eşleşmesi eksik: Renk.', subject, READINESS_TAB_WORDING, sources)).toMatchObject(
      { kind: 'catalog', focus: 'attribute', sourceValue: 'Giyim > Gömlek' },
    );
    expect(readinessFix('Varyant 1: barkod eksik.', subject, READINESS_TAB_WORDING, sources)).toEqual({
      kind: 'product',
      productId: 7,
      message: 'Ürün #7 düzenleme ekranında açılıyor. Eksik alanı düzeltip tekrar kontrol edin.',
    });
  });
});
