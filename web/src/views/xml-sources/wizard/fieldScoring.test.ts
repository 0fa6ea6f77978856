import { describe, expect, it } from 'vitest';
import type { XmlFieldCandidate } from '../../../api/xmlTemplates';
import { markRivals, proposeFieldMappings, rescoreRow, restoreFieldMappings } from './fieldProposal';
import { foldFieldText, isVatExclusivePriceField, scoreFieldCandidate } from './fieldScoring';
import { rivalHint, salePriceRival } from './fieldTemplate';
import type { DraftFieldMapping } from './fieldTargets';

const field = (path: string, repeat_count = 1): XmlFieldCandidate => ({
  path,
  name: path.split('/').filter((part) => part !== '').slice(2).join('/'),
  repeat_count,
});
const pathOf = (rows: DraftFieldMapping[], target: string) => rows.find((row) => row.target_field === target)?.source_field_path;
const rowOf = (rows: DraftFieldMapping[], target: string) => rows.find((row) => row.target_field === target)!;
const optionRows = (rows: DraftFieldMapping[]) =>
  Object.fromEntries(
    rows
      .filter((r) => r.target_field.startsWith('option_') && (r.source_field_path !== '' || r.default_value !== ''))
      .map((r) => [r.target_field, r.source_field_path || `= ${r.default_value}`]),
  );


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
  });


  it.each([
    [
      'colour and size elements of a variant',
      ['Urunler/Urun/UrunAdi', 'Urunler/Urun/Varyantlar/Varyant/Barkod', 'Urunler/Urun/Varyantlar/Varyant/Renk', 'Urunler/Urun/Varyantlar/Varyant/Beden'],
      {
        option_1_name: '= Renk',
        option_1_value: 'Urunler/Urun/Varyantlar/Varyant/Renk',
        option_2_name: '= Beden',
        option_2_value: 'Urunler/Urun/Varyantlar/Varyant/Beden',
      },
    ],
    [
      'explicit option name fields',
      ['Urunler/Urun/UrunAdi', 'Urunler/Urun/Varyant/Secenek1Adi', 'Urunler/Urun/Varyant/Secenek1', 'Urunler/Urun/Varyant/Secenek2Adi', 'Urunler/Urun/Varyant/Secenek2'],
      {
        option_1_name: 'Urunler/Urun/Varyant/Secenek1Adi',
        option_1_value: 'Urunler/Urun/Varyant/Secenek1',
        option_2_name: 'Urunler/Urun/Varyant/Secenek2Adi',
        option_2_value: 'Urunler/Urun/Varyant/Secenek2',
      },
    ],
  ])('proposes the option rows of %s', (_, paths, expected) => {
    const rows = proposeFieldMappings(paths.map((path) => field(path)));
    expect(optionRows(rows)).toEqual(expected);
    expect(pathOf(rows, 'name')).toBe('Urunler/Urun/UrunAdi');
  });

  it('restores stored rows unconfirmed and adds the missing image rows', () => {
    const candidates = [field('r/i/Ad'), field('r/i/Resim1')];
    const rows = restoreFieldMappings(
      [{ id: 1, xml_source_id: 1, source_field_path: 'r/i/Ad', target_field: 'name', transform_type: null, default_value: null, is_required: 1, created_at: '', updated_at: '' }],
      candidates,
    );
    expect(rows[0]).toMatchObject({ target_field: 'name', is_required: true, confirmed: false, default_value: '' });
    expect(rows.map((r) => r.target_field)).toEqual(['name', 'image_url', 'image_url_2', 'image_url_3', 'image_url_4', 'image_url_5']);
    expect(pathOf(rows, 'image_url')).toBe('r/i/Resim1');
  });

  const nested = (names: string[]) => names.map((name) => field(`/Urunler/Urun/Varyantlar/Varyant/${name}`));

  it.each([
    ['Fiyat', 'PiyasaFiyati'],
    ['SatisFiyati', 'ListeFiyati'],
    ['Fiyat', 'EskiFiyat'],
    ['price', 'list_price'],
    ['sale_price', 'old_price'],
  ])('takes the plain price %s over the marked %s and names the rival', (plain, marked) => {
    const candidates = [field('/Urunler/Urun/UrunAdi'), ...nested(['StokKodu', 'Renk', 'Beden', 'Stok', marked, plain])];
    const rows = proposeFieldMappings(candidates);
    const price = rowOf(rows, 'sale_price');
    expect(price.source_field_path).toBe(`/Urunler/Urun/Varyantlar/Varyant/${plain}`);
    expect(price.confidence_status).toBe('review');
    expect(price.rival_field_path).toBe(`/Urunler/Urun/Varyantlar/Varyant/${marked}`);
    expect(salePriceRival(rows)).toBe(price.rival_field_path);
    expect(rivalHint(price)).toContain(`Alternatif: ${marked}.`);
    // a price-like field is never proposed for a code
    for (const target of ['external_variant_code', 'external_product_code', 'group_code', 'sku', 'barcode', 'gtin']) {
      expect(pathOf(rows, target) ?? '').not.toMatch(/Fiyat|price/i);
    }
  });

  it('a lone market price is still proposed, without a sure status when a plain price is picked by hand', () => {
    const lone = proposeFieldMappings([field('/r/p/Ad'), field('/r/p/PiyasaFiyati')]);
    expect(pathOf(lone, 'sale_price')).toBe('/r/p/PiyasaFiyati');
    const candidates = [field('/r/p/Fiyat'), field('/r/p/PiyasaFiyati')];
    const picked = markRivals([rescoreRow({ ...rowOf(lone, 'sale_price'), source_field_path: '/r/p/PiyasaFiyati' }, candidates)], candidates);
    expect(picked[0]).toMatchObject({ confidence_status: 'review', rival_field_path: '/r/p/Fiyat' });
  });

  it('keeps "Kesin eşleşme" for a guess without a close rival', () => {
    const rows = proposeFieldMappings(['UrunAdi', 'Fiyat', 'Stok', 'StokKodu', 'Barkod'].map((name) => field(`/r/p/${name}`)));
    expect(rowOf(rows, 'sale_price')).toMatchObject({ confidence_status: 'matched', rival_field_path: null });
    // StokKodu is the SKU, so it is no rival of the stock
    expect(rowOf(rows, 'stock_quantity')).toMatchObject({ confidence_status: 'matched', rival_field_path: null });
    const twoPrices = proposeFieldMappings(['UrunAdi', 'Fiyat', 'KdvliFiyat'].map((name) => field(`/r/p/${name}`)));
    expect(rowOf(twoPrices, 'sale_price').confidence_status).toBe('review');
    expect(rowOf(twoPrices, 'sale_price').rival_field_path).not.toBeNull();
  });

  it('maps each keyed attribute value of a flat feed to an option with its name', () => {
    const rows = proposeFieldMappings(
      ['name', 'price', 'price/@currency', "attribute[@name='Renk']", "attribute[@name='Beden']"].map((name) =>
        field(`/products/product/${name}`),
      ),
    );
    expect(rowOf(rows, 'sale_price')).toMatchObject({ source_field_path: '/products/product/price', confidence_status: 'matched' });
    expect(pathOf(rows, 'currency')).toBe('/products/product/price/@currency');
    expect(pathOf(rows, 'name')).toBe('/products/product/name');
    expect(optionRows(rows)).toEqual({
      option_1_name: '= Renk',
      option_1_value: "/products/product/attribute[@name='Renk']",
      option_2_name: '= Beden',
      option_2_value: "/products/product/attribute[@name='Beden']",
    });
  });
});

describe('field proposal for merchant and nested supplier feeds', () => {
  const item = '/rss/channel/item';
  const merchant = (percent: Record<string, number> = {}): XmlFieldCandidate[] =>
    [
      'g:id', 'title', 'description', 'link', 'g:image_link', 'g:additional_image_link', 'g:availability', 'g:price',
      'g:sale_price', 'g:brand', 'g:gtin', 'g:google_product_category', 'g:product_type', 'g:color', 'g:size',
    ].map((name) => ({ path: `${item}/${name}`, name, repeat_count: name === 'g:additional_image_link' ? 3 : 1, item_percent: percent[name] ?? 100 }));
  const samples = [
    { path: `${item}/g:google_product_category`, name: 'g:google_product_category', value: '2271', values: ['2271'], repeat_count: 1 },
    { path: `${item}/g:product_type`, name: 'g:product_type', value: 'Giyim > Gömlek', values: ['Giyim > Gömlek'], repeat_count: 1 },
  ];

  it('takes the fields most items hold, the category path, the barcode, images in order and named options', () => {
    const rows = proposeFieldMappings(merchant({ 'g:sale_price': 20 }), samples);
    expect(pathOf(rows, 'sale_price')).toBe(`${item}/g:price`);
    expect(pathOf(rows, 'category_path')).toBe(`${item}/g:product_type`);
    expect(pathOf(rows, 'gtin')).toBe(`${item}/g:gtin`);
    expect(pathOf(rows, 'barcode')).toBe(`${item}/g:gtin`);
    expect(pathOf(rows, 'image_url')).toBe(`${item}/g:image_link`);
    expect(pathOf(rows, 'image_url_2')).toBe(`${item}/g:additional_image_link`);
    expect(pathOf(rows, 'stock_quantity')).toBe(`${item}/g:availability`);
    expect(optionRows(rows)).toEqual({
      option_1_name: '= Renk',
      option_1_value: `${item}/g:color`,
      option_2_name: '= Beden',
      option_2_value: `${item}/g:size`,
    });
    // A sale price on most items is the sale price; a number-only category stays out.
    expect(pathOf(proposeFieldMappings(merchant(), samples), 'category_path')).toBe(`${item}/g:product_type`);
    const numbered = proposeFieldMappings(merchant().filter((entry) => entry.name !== 'g:product_type'), samples);
    expect(pathOf(numbered, 'category_path')).toBe('');
  });

  it('offers one option per attribute-named element inside variants, never the naming attribute', () => {
    const variant = '/Urunler/Urun/Varyantlar/Varyant';
    const rows = proposeFieldMappings(
      [
        '/Urunler/Urun/UrunAdi', `${variant}/Fiyat`, `${variant}/Stok`, `${variant}/Barkod`,
        `${variant}/Secenek/Ozellik[@ad='Renk']`, `${variant}/Secenek/Ozellik[@ad='Beden']`, `${variant}/Secenek/Ozellik/@ad`,
      ].map((path) => field(path)),
    );
    expect(optionRows(rows)).toEqual({
      option_1_name: '= Renk',
      option_1_value: `${variant}/Secenek/Ozellik[@ad='Renk']`,
      option_2_name: '= Beden',
      option_2_value: `${variant}/Secenek/Ozellik[@ad='Beden']`,
    });
    for (const row of rows) expect(row.source_field_path).not.toBe(`${variant}/Secenek/Ozellik/@ad`);
  });
});

describe('money, names and categories a seller would choose', () => {
  it('never proposes a VAT or tax field as a price, while a VAT-inclusive price stays one', () => {
    for (const tax of ['KDV', 'KdvOrani', 'Vergi', 'VergiTutari', 'VAT', 'TaxAmount', 'Fiyat/@KDV']) {
      const rows = proposeFieldMappings(['UrunAdi', tax, 'Stok'].map((name) => field(`Urunler/Urun/${name}`)));
      expect(pathOf(rows, 'sale_price'), tax).toBe('');
      expect(pathOf(rows, 'purchase_price'), tax).toBe('');
      expect(scoreFieldCandidate(field(`Urunler/Urun/${tax}`), 'sale_price'), tax).toBe(0);
    }
    const rows = proposeFieldMappings(['UrunAdi', 'KDV', 'KdvDahilFiyat'].map((name) => field(`Urunler/Urun/${name}`)));
    expect(pathOf(rows, 'sale_price')).toBe('Urunler/Urun/KdvDahilFiyat');
    expect(pathOf(rows, 'tax_rate')).toBe('Urunler/Urun/KDV');
  });

  it('takes g:sale_price as the sale price and never g:price as the purchase price', () => {
    const rows = proposeFieldMappings(
      ['g:id', 'title', 'g:price', 'g:sale_price', 'g:availability', 'g:gtin'].map((name) => ({
        path: `/rss/channel/item/${name}`,
        name,
        repeat_count: 1,
      })),
    );
    expect(pathOf(rows, 'sale_price')).toBe('/rss/channel/item/g:sale_price');
    expect(pathOf(rows, 'purchase_price')).toBe('');
    const supplier = proposeFieldMappings(['UrunAdi', 'SatisFiyati', 'AlisFiyati'].map((name) => field(`Urunler/Urun/${name}`)));
    expect(pathOf(supplier, 'purchase_price')).toBe('Urunler/Urun/AlisFiyati');
  });

  it.each([
    ['FiyatKDVHaric', true],
    ['Fiyat_KDV_Haric', true],
    ['KDV_Hariç_Fiyat', true],
    ['Fiyat_KDVsiz', true],
    ['price_excl_vat', true],
    ['g:net_price', true],
    ['NetFiyat', true],
    ['KdvDahilFiyat', false],
    ['Fiyat', false],
    ['KDV', false],
  ])('tells a price named as excluding VAT: %s', (name, excludes) => {
    expect(isVatExclusivePriceField(`Urunler/Urun/${name}`)).toBe(excludes);
  });

  it('takes "Ad" of the product itself as its name, never the brand\'s or an option\'s', () => {
    const rows = proposeFieldMappings(
      ['Ad', 'Marka/Ad', 'Secenekler/Secenek/Ad', 'Fiyat'].map((name) => field(`Urunler/Urun/${name}`)),
    );
    expect(pathOf(rows, 'name')).toBe('Urunler/Urun/Ad');
    expect(rowOf(rows, 'name').confidence_score).toBeGreaterThanOrEqual(80);
    const grouped = proposeFieldMappings(['Bilgi/Ad', 'Marka/Ad', 'Fiyat'].map((name) => field(`Urunler/Urun/${name}`)));
    expect(pathOf(grouped, 'name')).toBe('Urunler/Urun/Bilgi/Ad');
  });

  it('proposes the whole category path or its leaf, never a middle level alone', () => {
    const levels = proposeFieldMappings(
      ['UrunAdi', 'AnaKategori', 'Kategori', 'AltKategori'].map((name) => field(`Urunler/Urun/${name}`)),
    );
    expect(pathOf(levels, 'category_path')).toBe('Urunler/Urun/AltKategori');
    const numbered = proposeFieldMappings(
      ['UrunAdi', 'Kategori1', 'Kategori2', 'Kategori3'].map((name) => field(`Urunler/Urun/${name}`)),
    );
    expect(pathOf(numbered, 'category_path')).toBe('Urunler/Urun/Kategori3');
    const paths = ['UrunAdi', 'AnaKategori', 'Kategori', 'KategoriYolu'].map((name) => field(`Urunler/Urun/${name}`));
    const samples = [
      { path: 'Urunler/Urun/AnaKategori', name: 'AnaKategori', value: 'Giyim', values: ['Giyim'], repeat_count: 1 },
      { path: 'Urunler/Urun/Kategori', name: 'Kategori', value: 'Erkek', values: ['Erkek'], repeat_count: 1 },
      { path: 'Urunler/Urun/KategoriYolu', name: 'KategoriYolu', value: 'Giyim > Erkek > Tişört', values: [], repeat_count: 1 },
    ];
    expect(pathOf(proposeFieldMappings(paths, samples), 'category_path')).toBe('Urunler/Urun/KategoriYolu');
  });

  it('takes the leaf of a nested category tree under a group, and the options under Secenekler', () => {
    // The fields the analysis offers for <Temel><Kategori><Ad/><Alt><Ad/><Alt><Ad/>… and <Secenekler><Secenek>.
    const rows = proposeFieldMappings(
      [
        'Temel/UrunKodu', 'Temel/StokKodu', 'Temel/Ad', 'Temel/Marka', 'Temel/Kategori/Ad', 'Temel/Kategori/Alt/Ad',
        'Temel/Kategori/Alt/Alt/Ad', 'Secenekler/Secenek/Barkod', 'Secenekler/Secenek/Stok', 'Secenekler/Secenek/Renk',
        'Secenekler/Secenek/Fiyat',
      ].map((name) => field(`/Urunler/Urun/${name}`)),
    );
    expect(pathOf(rows, 'category_path')).toBe('/Urunler/Urun/Temel/Kategori/Alt/Alt/Ad');
    expect(pathOf(rows, 'name')).toBe('/Urunler/Urun/Temel/Ad');
    expect(pathOf(rows, 'barcode')).toBe('/Urunler/Urun/Secenekler/Secenek/Barkod');
    expect(pathOf(rows, 'option_1_value')).toBe('/Urunler/Urun/Secenekler/Secenek/Renk');
  });

  it('proposes the fields of a nested Secenekler/Secenek group as the variant fields', () => {
    const rows = proposeFieldMappings(
      [
        'UrunKartiID', 'Ad', 'Kategori', 'KDV', 'Secenekler/Secenek/Barkod', 'Secenekler/Secenek/StokKodu',
        'Secenekler/Secenek/Renk', 'Secenekler/Secenek/Beden', 'Secenekler/Secenek/Fiyat', 'Secenekler/Secenek/Stok',
      ].map((name) => field(`Urunler/Urun/${name}`)),
    );
    expect(pathOf(rows, 'name')).toBe('Urunler/Urun/Ad');
    expect(pathOf(rows, 'tax_rate')).toBe('Urunler/Urun/KDV');
    expect(pathOf(rows, 'sale_price')).toBe('Urunler/Urun/Secenekler/Secenek/Fiyat');
    expect(pathOf(rows, 'barcode')).toBe('Urunler/Urun/Secenekler/Secenek/Barkod');
    expect(pathOf(rows, 'sku')).toBe('Urunler/Urun/Secenekler/Secenek/StokKodu');
    expect(pathOf(rows, 'stock_quantity')).toBe('Urunler/Urun/Secenekler/Secenek/Stok');
    expect(pathOf(rows, 'option_1_value')).toBe('Urunler/Urun/Secenekler/Secenek/Renk');
    expect(pathOf(rows, 'option_2_value')).toBe('Urunler/Urun/Secenekler/Secenek/Beden');
    expect(pathOf(rows, 'category_path')).toBe('Urunler/Urun/Kategori');
  });
});
