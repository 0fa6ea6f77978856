import { describe, expect, it } from 'vitest';
import type { XmlStructureAnalysis } from '../../../api/xmlTemplates';
import type { DraftFieldMapping } from './fieldTargets';
import { mergePreviewProducts, previewCardDetails } from './previewMerge';
import type { XmlPreviewProduct } from '../../../api/xmlTemplates';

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

describe('texts of the feed', () => {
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
    // A figure is the simulation's, never read again from the sample text.
    expect(first!.variants[0]).toMatchObject({ sale_price: null, currency: 'TRY' });
    const simulated: XmlPreviewProduct = {
      name: 'Tişört', brand: null, category_path: null, external_product_code: null, group_code: null,
      description: null, images: [], warnings: [],
      variants: [{ ...first!.variants[0]!, sale_price: 1559.88, currency: 'USD', tax_rate: 20 }],
    };
    const [settled] = mergePreviewProducts(analysis, rows, { product_node_path: 'r/i', variant_node_path: null, products: [simulated], warnings: [] });
    expect(settled!.variants[0]).toMatchObject({ sale_price: 1559.88, currency: 'USD', tax_rate: 20 });
  });

  it('keeps every image of a repeated element and of the fields after it, each once', () => {
    const urls = Array.from({ length: 12 }, (_, i) => `http://x/${i + 1}.jpg`);
    const analysis: XmlStructureAnalysis = {
      suggested_product_node_path: 'r/i',
      suggested_variant_mode: 'single',
      suggested_variant_node_path: null,
      variant_confidence: 0,
      field_candidates: [],
      sample_fields: [
        { path: 'r/i/Resimler/Resim', name: 'Resim', value: urls[0]!, values: [...urls, urls[3]!], repeat_count: 13 },
        { path: 'r/i/Ek', name: 'Ek', value: 'http://x/ek.jpg', values: ['http://x/1.jpg', 'http://x/ek.jpg'], repeat_count: 2 },
      ],
    };
    const rows = [row('image_url', 'r/i/Resimler/Resim'), row('image_url_2', 'r/i/Ek')];
    const [first] = mergePreviewProducts(analysis, rows, null);
    expect(first!.images).toEqual([...urls, 'http://x/ek.jpg']);
  });

  it('gives each card the mapped values of its own product', () => {
    const product = (name: string, sku: string, sizes: string[]): XmlPreviewProduct => ({
      name,
      brand: null,
      category_path: null,
      external_product_code: null,
      group_code: null,
      description: null,
      images: [`http://x/${sku}.jpg`],
      variants: sizes.map((size) => ({
        external_variant_code: null,
        sku: `${sku}-${size}`,
        barcode: null,
        option_1_name: 'Beden',
        option_1_value: size,
        option_2_name: null,
        option_2_value: null,
        option_3_name: null,
        option_3_value: null,
        stock_quantity: 3,
        sale_price: sku === 'B' ? 1376.5 : null,
        purchase_price: sku === 'B' ? 421.25 : null,
        currency: null,
        tax_rate: null,
        desi: null,
        image_url: null,
      })),
      warnings: [],
    });
    const analysis: XmlStructureAnalysis = {
      suggested_product_node_path: 'r/i',
      suggested_variant_mode: 'nested',
      suggested_variant_node_path: 'r/i/v',
      variant_confidence: 1,
      field_candidates: [],
      sample_fields: [{ path: 'r/i/Ad', name: 'Ad', value: 'Tişört', values: ['Tişört'], repeat_count: 1 }],
    };
    const rows = [
      row('name', 'r/i/Ad'),
      row('option_1_name', '', { default_value: 'Beden' }),
      row('option_1_value', 'r/i/v/Beden'),
      row('image_url', 'r/i/Resim'),
      row('stock_quantity', 'r/i/v/Stok'),
      row('brand', 'r/i/Marka'),
      row('sale_price', 'r/i/v/Fiyat'),
      row('purchase_price', 'r/i/v/Alis'),
    ];
    const cards = previewCardDetails(rows, analysis, [product('Tişört', 'A', ['S']), product('Kazak', 'B', ['M', 'L', 'XL', 'XXL'])]);
    expect(cards[0]).toEqual([{ label: 'Ürün adı', text: 'Tişört' }, { label: 'Seçenek 1 adı', text: 'Beden' }]);
    expect(cards[1]).toEqual([
      { label: 'Ürün adı', text: 'Kazak' },
      { label: 'Seçenek 1 adı', text: 'Beden' },
      { label: 'Seçenek 1', text: 'M, L, XL +1' },
      { label: 'Görsel URL', text: 'http://x/B.jpg' },
      { label: 'Stok', text: '3' },
      // Amounts in the Turkish form with two decimals.
      { label: 'Satış fiyatı', text: '1.376,50' },
      { label: 'Alış fiyatı', text: '421,25' },
    ]);
  });
});
