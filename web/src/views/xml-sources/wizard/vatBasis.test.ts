import { describe, expect, it } from 'vitest';
import type { XmlFieldCandidate, XmlSampleField } from '../../../api/xmlTemplates';
import { proposeFieldMappings } from './fieldProposal';
import { fieldWords, isVatExclusivePriceField, isVatIncludedField } from './fieldScoring';
import { proposeVatBasis, vatBasisInForce } from './vatBasis';
import { readVatIncluded } from './vatValues';

const field = (path: string): XmlFieldCandidate => ({ path, name: path.split('/').pop() ?? path, repeat_count: 1 });
const sample = (path: string, value: string): XmlSampleField => ({ path, name: path.split('/').pop() ?? path, value, values: [], repeat_count: 1 });
const pathOf = (paths: string[], target: string, samples: XmlSampleField[] = []) =>
  proposeFieldMappings(paths.map(field), samples).find((row) => row.target_field === target)?.source_field_path;

describe('field names judged by their words', () => {
  it('splits camel case, separators and digits into folded words', () => {
    expect(fieldWords('InternetFiyati')).toEqual(['internet', 'fiyati']);
    expect(fieldWords('Fiyat_KDVsiz')).toEqual(['fiyat', 'kd', 'vsiz']);
    expect(fieldWords('FiyatKDVHaric')).toEqual(['fiyat', 'kdv', 'haric']);
    expect(fieldWords('g:price2')).toEqual(['g', 'price', '2']);
    expect(fieldWords('ÜrünFiyatı')).toEqual(['urun', 'fiyati']);
  });

  it.each([
    ['NetFiyat', true],
    ['netFiyati', true],
    ['FiyatNet', true],
    ['FiyatKDVHaric', true],
    ['Fiyat_KDVsiz', true],
    ['PriceExclVat', true],
    ['net_price', true],
    ['NET-PRICE', true],
    ['kdv_haric_fiyat', true],
    ['InternetFiyati', false],
    ['internet_fiyat', false],
    ['INTERNETFIYATI', false],
    ['KdvDahilFiyat', false],
    ['Fiyat', false],
  ])('says whether %s leaves VAT out', (name, excludes) => {
    expect(isVatExclusivePriceField(`Urunler/Urun/${name}`)).toBe(excludes);
  });

  it.each(['kdv_dahil', 'KDVDahil', 'vat_included', 'fiyat_kdv_dahil', 'VatIncluded'])('knows %s tells the VAT basis', (name) => {
    expect(isVatIncludedField(`urunler/urun/${name}`)).toBe(true);
  });
});

describe('VAT basis of a new source', () => {
  const wholesaler = ['urunler/urun/ad', 'urunler/urun/fiyat', 'urunler/urun/kdv_orani', 'urunler/urun/kdv_dahil'];

  it('reads a VAT-included field by its values, in every form a feed writes them', () => {
    for (const no of ['Hayır', 'HAYIR', 'false', 'False', '0', 'yok', ' Yok ']) expect(readVatIncluded([no])).toBe(false);
    for (const yes of ['Evet', 'EVET', 'true', '1', 'var']) expect(readVatIncluded([yes])).toBe(true);
    expect(readVatIncluded(['Evet', 'Hayır'])).toBeNull();
    expect(readVatIncluded(['belki'])).toBeNull();
  });

  it('marks the wholesaler feed that says "Hayır" as VAT-exclusive, saying why', () => {
    const samples = [sample('urunler/urun/kdv_dahil', 'Hayır'), sample('urunler/urun/fiyat', '833,25')];
    const rows = proposeFieldMappings(wholesaler.map(field), samples);
    // The field is neither the price nor the rate.
    expect(rows.find((row) => row.target_field === 'sale_price')?.source_field_path).toBe('urunler/urun/fiyat');
    expect(rows.find((row) => row.target_field === 'tax_rate')?.source_field_path).toBe('urunler/urun/kdv_orani');
    const proposal = proposeVatBasis(wholesaler.map(field), samples, rows);
    expect(proposal).toEqual({
      exclude: true,
      reason: 'XML\'deki "kdv_dahil" alanı "Hayır" diyor: fiyatlar KDV hariç, içe aktarımda varyantın KDV oranı eklenir.',
    });
    expect(proposeVatBasis(wholesaler.map(field), [sample('urunler/urun/kdv_dahil', 'true')], rows).exclude).toBe(false);
    // Values that differ leave the choice to the seller: no import on a guess.
    const mixed = proposeVatBasis(wholesaler.map(field), [{ ...sample('urunler/urun/kdv_dahil', ''), values: ['Evet', 'Hayır'] }], rows);
    expect(mixed.exclude).toBeNull();
    expect(vatBasisInForce(null, null, mixed)).toBeNull();
    expect(vatBasisInForce(false, null, mixed)).toBe(false);
  });

  it('takes an internet price for a price with VAT, and a net price for one without', () => {
    for (const [name, exclude] of [['InternetFiyati', false], ['internet_fiyat', false], ['NetFiyat', true]] as const) {
      const paths = ['urunler/urun/UrunAdi', `urunler/urun/${name}`];
      const rows = proposeFieldMappings(paths.map(field));
      expect(rows.find((row) => row.target_field === 'sale_price')?.source_field_path).toBe(`urunler/urun/${name}`);
      expect(proposeVatBasis(paths.map(field), [], rows).exclude).toBe(exclude);
    }
  });

  it('keeps a stored source\'s basis until the seller chooses another', () => {
    const proposal = { exclude: false, reason: '' };
    expect(vatBasisInForce(null, true, proposal)).toBe(true);
    expect(vatBasisInForce(false, true, proposal)).toBe(false);
  });
});

describe('nested category levels', () => {
  it('proposes the leaf of levels side by side, never a middle one', () => {
    const group = ['Ana', 'Alt', 'Yaprak'].map((name) => `/Urunler/Urun/Temel/Kategori/${name}`);
    expect(pathOf(['/Urunler/Urun/Temel/Ad', ...group], 'category_path')).toBe('/Urunler/Urun/Temel/Kategori/Yaprak');
    // Levels named only as main and sub go down in the feed's order.
    const plain = ['Ana', 'Alt', 'AltAlt'].map((name) => `/Urunler/Urun/Kategori/${name}`);
    expect(pathOf(['/Urunler/Urun/Ad', ...plain], 'category_path')).toBe('/Urunler/Urun/Kategori/AltAlt');
    const english = ['Main', 'Sub', 'Leaf'].map((name) => `/items/item/category/${name}`);
    expect(pathOf(['/items/item/title', ...english], 'category_path')).toBe('/items/item/category/Leaf');
  });
});
