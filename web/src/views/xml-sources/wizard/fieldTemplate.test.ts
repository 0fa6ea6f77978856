import { describe, expect, it } from 'vitest';
import { checkDraftMappings, technicalFieldDiagnostic } from './fieldTemplate';
import {
  foldFieldText,
  proposeFieldMappings,
  restoreFieldMappings,
  scoreFieldCandidate,
} from './fieldScoring';
import { mergePreviewProducts, parseLooseNumber } from './previewMerge';
import { normalizeFeedUrl, sourceNameFromUrl } from './feedUrl';
import type { DraftFieldMapping } from './fieldTargets';
import type { XmlFieldCandidate, XmlStructureAnalysis } from '../../../api/xmlTemplates';

const field = (path: string, repeat_count = 1): XmlFieldCandidate => ({
  path,
  name: path.split('/').slice(2).join('/'),
  repeat_count,
});
const pathOf = (rows: DraftFieldMapping[], target: string) => rows.find((row) => row.target_field === target)?.source_field_path;

const row = (target: string, path: string, extra: Partial<DraftFieldMapping> = {}): DraftFieldMapping => ({
  source_field_path: path,
  target_field: target,
  default_value: '',
  is_required: false,
  confirmed: true,
  confidence_score: 100,
  confidence_status: 'matched',
  ...extra,
});

describe('field proposal', () => {
  it('folds Turkish letters and drops everything but a-z and 0-9', () => {
    expect(foldFieldText('Ürün_Adı İç Çğş-Ö')).toBe('urunadiiccgso');
  });

  it('proposes the obvious fields of a Turkish feed', () => {
    const rows = proposeFieldMappings(
      ['UrunAdi', 'Fiyat', 'Stok', 'Marka', 'Kategori', 'Barkod', 'StokKodu', 'Aciklama'].map((name) => field(`Urunler/Urun/${name}`)),
    );
    expect(pathOf(rows, 'name')).toBe('Urunler/Urun/UrunAdi');
    expect(pathOf(rows, 'sale_price')).toBe('Urunler/Urun/Fiyat');
    expect(pathOf(rows, 'stock_quantity')).toBe('Urunler/Urun/Stok');
    expect(pathOf(rows, 'brand')).toBe('Urunler/Urun/Marka');
    expect(pathOf(rows, 'category_path')).toBe('Urunler/Urun/Kategori');
    expect(pathOf(rows, 'barcode')).toBe('Urunler/Urun/Barkod');
    expect(pathOf(rows, 'sku')).toBe('Urunler/Urun/StokKodu');
    expect(pathOf(rows, 'description')).toBe('Urunler/Urun/Aciklama');
    expect(rows.find((r) => r.target_field === 'name')).toMatchObject({ is_required: true, confidence_status: 'matched' });
    expect(rows.find((r) => r.target_field === 'gtin')).toMatchObject({ source_field_path: '', confidence_status: 'missing' });
  });

  it('spreads numbered images in index order and keeps images off other targets', () => {
    const rows = proposeFieldMappings(
      ['image3', 'image1', 'image2', 'name'].map((name) => field(`root/item/${name}`)),
    );
    expect(pathOf(rows, 'image_url')).toBe('root/item/image1');
    expect(pathOf(rows, 'image_url_2')).toBe('root/item/image2');
    expect(pathOf(rows, 'image_url_3')).toBe('root/item/image3');
    expect(pathOf(rows, 'image_url_4')).toBe('');
    const imagePaths = new Set(['root/item/image1', 'root/item/image2', 'root/item/image3']);
    for (const r of rows) {
      if (!r.target_field.startsWith('image_url') && r.target_field !== 'variant_image_url') {
        expect(imagePaths.has(r.source_field_path)).toBe(false);
      }
    }
  });

  it('sends an unnumbered "Resim" to the first image target', () => {
    expect(pathOf(proposeFieldMappings([field('a/b/Resim')]), 'image_url')).toBe('a/b/Resim');
  });

  it('never picks a barcode under a variants node for an option target', () => {
    const barcode = field('a/b/Varyantlar/Varyant/Barkod');
    expect(scoreFieldCandidate(barcode, 'option_1_value')).toBeLessThan(0);
    const rows = proposeFieldMappings([barcode, field('a/b/Varyantlar/Varyant/Renk')]);
    expect(pathOf(rows, 'barcode')).toBe(barcode.path);
    expect(rows.filter((r) => r.target_field.startsWith('option_') && r.source_field_path === barcode.path)).toEqual([]);
    expect(technicalFieldDiagnostic(row('option_1_value', barcode.path))).toContain('Seçenek 1 barkod, SKU');
  });

  it('restores stored rows unconfirmed and adds the missing image rows', () => {
    const candidates = [field('r/i/Ad'), field('r/i/Resim1')];
    const rows = restoreFieldMappings(
      [{ id: 1, xml_source_id: 1, source_field_path: 'r/i/Ad', target_field: 'name', transform_type: null, default_value: null, is_required: 1 }],
      candidates,
    );
    expect(rows[0]).toMatchObject({ target_field: 'name', is_required: true, confirmed: false, default_value: '' });
    expect(rows.map((r) => r.target_field)).toEqual(['name', 'image_url', 'image_url_2', 'image_url_3', 'image_url_4', 'image_url_5']);
    expect(pathOf(rows, 'image_url')).toBe('r/i/Resim1');
  });
});

describe('checks of the step button', () => {
  it.each([
    ['no row in use', [row('name', '', { confirmed: true })], 'en az bir alan eşleştirmesi veya varsayılan değer gerekli'],
    ['an unconfirmed row', [row('name', 'x'), row('brand', 'y', { confirmed: false })], 'Marka alanlarını onaylayın'],
    ['a repeated target', [row('name', 'x'), row('name', 'y')], 'Aynı Velmora alanı birden fazla kez kullanılamaz: Ürün adı.'],
    ['an option on a technical field', [row('option_1_value', 'a/Stok')], 'Seçenek 1 -> a/Stok'],
  ])('refuses %s', (_, rows, text) => {
    expect(checkDraftMappings(rows)).toContain(text);
  });

  it('ignores rows without path and default, even when confirmed', () => {
    expect(checkDraftMappings([row('name', 'x'), row('name', '  ', { default_value: ' ' })])).toBeNull();
  });
});

describe('texts of the feed', () => {
  it.each([
    ['1.234,50', 1234.5],
    ['1.234', 1234],
    ['12,5 TL', 12.5],
    ['yok', null],
    ['', null],
  ])('parseLooseNumber(%j) is %j', (text, value) => {
    expect(parseLooseNumber(text)).toBe(value);
  });

  it.each([
    ['HTTP://Feed.Example.COM/urunler.xml/', 'http://feed.example.com/urunler.xml'],
    ['  http://feed.example.com/  ', 'http://feed.example.com'],
    ['no url//', 'no url'],
  ])('normalizes %j', (text, normal) => {
    expect(normalizeFeedUrl(text)).toBe(normal);
  });

  it.each([
    ['https://tedarikci.example.com:8080/xml/urunler.xml?x=1', 'tedarikci.example.com:8080 / urunler.xml'],
    ['https://tedarikci.example.com/', 'tedarikci.example.com'],
    ['bozuk', 'XML Kaynak'],
  ])('names a source after %j', (text, name) => {
    expect(sourceNameFromUrl(text)).toBe(name);
  });

  it('fills the first card from the sample through the rows', () => {
    const analysis: XmlStructureAnalysis = {
      suggested_product_node_path: 'r/i',
      suggested_variant_mode: 'single',
      suggested_variant_node_path: null,
      variant_confidence: 0,
      field_candidates: [],
      sample_fields: [
        { path: 'r/i/Ad', name: 'Ad', value: ' Tişört ', values: [' Tişört '], repeat_count: 1 },
        { path: 'r/i/Fiyat', name: 'Fiyat', value: '1.299,90 TL', values: [], repeat_count: 1 },
        { path: 'r/i/Resim', name: 'Resim', value: 'a', values: ['http://x/1.jpg', 'http://x/1.jpg', ' ', 'http://x/2.jpg'], repeat_count: 3 },
      ],
    };
    const rows = [row('name', 'r/i/Ad'), row('sale_price', 'r/i/Fiyat'), row('image_url', 'r/i/Resim'), row('currency', '', { default_value: 'TRY' })];
    const [first] = mergePreviewProducts(analysis, rows, null);
    expect(first).toMatchObject({ name: 'Tişört', images: ['http://x/1.jpg', 'http://x/2.jpg'] });
    expect(first!.variants[0]).toMatchObject({ sale_price: 1299.9, currency: 'TRY' });
  });
});
