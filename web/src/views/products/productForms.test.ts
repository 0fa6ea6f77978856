import { describe, expect, it } from 'vitest';
import { currencyChoices, statusLabel } from './productChoices';
import {
  INITIAL_VARIANT_FORM,
  copySalesData,
  newVariantForm,
  optionNameHint,
  productFormFromRow,
  variantFormFromRow,
  variantOptionsText,
} from './productForms';
import { editedVariantRequest, productDialogVariantRequest, updateProductRequest, variantDialogRequest } from './productRequests';
import type { ProductListRow, ProductVariantRow } from '../../api/products';

const row = {
  id: 4,
  name: 'Keten Gömlek',
  external_product_code: null,
  group_code: 'GRP-4',
  warranty_period_months: null,
  shipping_time_days: 3,
  status: 'active',
} as unknown as ProductListRow;

const variant = {
  id: 9,
  option_1_name: 'Renk',
  option_1_value: null,
  option_2_name: null,
  option_2_value: null,
  option_3_name: null,
  option_3_value: null,
  purchase_price: null,
  sale_price: 12.5,
  currency: 'USD',
  tax_rate: null,
  stock_quantity: 7,
  weight: 0.25,
  desi: null,
  image_url: 'https://cdn.example.com/a.jpg',
} as unknown as ProductVariantRow;

describe('product dialog requests', () => {
  it('sends an empty warranty as null and the first variant code from the group code', () => {
    const form = productFormFromRow(row);
    expect(form.shipping_time_days).toBe('3');
    const update = updateProductRequest(4, form);
    expect(update.warranty_period_months).toBeNull();
    expect(update.shipping_time_days).toBe(3);
    expect(update.external_product_code).toBeNull();

    const request = productDialogVariantRequest(4, form, { ...INITIAL_VARIANT_FORM, sale_price: '1.234,5', tax_rate: '' });
    expect(request.external_variant_code).toBe('GRP-4');
    expect(request.sale_price).toBe(1234.5);
    expect(request.tax_rate).toBeNull();
    expect(request).not.toHaveProperty('option_1_name');
  });

  it('stops on a blank sale price or a fractional stock', () => {
    const form = productFormFromRow(row);
    expect(() => productDialogVariantRequest(4, form, { ...INITIAL_VARIANT_FORM })).toThrow('Satış fiyatı boş olamaz.');
    expect(() => productDialogVariantRequest(4, form, { ...INITIAL_VARIANT_FORM, sale_price: '5', stock_quantity: '1,5' })).toThrow(
      'Stok tam sayı olmalı.',
    );
  });

  it('starts a new variant from the first variant sales data, codes left empty', () => {
    const form = copySalesData({ ...INITIAL_VARIANT_FORM, sku: '' }, variant);
    expect(form).toMatchObject({ stock_quantity: '7', image_url: 'https://cdn.example.com/a.jpg', sale_price: '12,50', currency: 'USD' });
    expect(form).toMatchObject({ tax_rate: '20', weight: '0.25', external_variant_code: '', option_1_value: '' });
  });

  it('shows a stored lira name as TRY and keeps an unknown code as a choice of its own', () => {
    for (const [stored, shown] of <[string, string][]>[
      ['TL', 'TRY'],
      [' tl ', 'TRY'],
      ['₺', 'TRY'],
      ['YTL', 'TRY'],
      ['Türk Lirası', 'TRY'],
      ['TÜRK LİRASI', 'TRY'],
      ['Türk  Lirası', 'TRY'],
      ['EUR', 'EUR'],
      ['GBP', 'GBP'],
    ]) {
      expect(variantFormFromRow({ ...variant, currency: stored }).currency, stored).toBe(shown);
    }
    expect(currencyChoices('TRY').map((choice) => choice.value)).toEqual(['TRY', 'USD', 'EUR']);
    expect(currencyChoices('GBP').at(-1)).toEqual({ value: 'GBP', label: 'GBP (tanınmıyor)' });
  });

  it('writes "-" for a variant without option values', () => {
    expect(variantOptionsText(variant)).toBe('-');
    expect(variantOptionsText({ ...variant, option_1_value: 'Siyah', option_2_value: 'L' })).toBe('Renk: Siyah / L');
  });
});

describe('the product dialog save of a stored variant', () => {
  const stored = {
    ...variant,
    external_variant_code: null,
    sku: 'KG-1',
    barcode: null,
    sale_price: 421.255,
    tax_rate: null,
    status: 'active',
    currency: 'TL',
  } as unknown as ProductVariantRow;
  const loaded = variantFormFromRow(stored);

  it('writes nothing when the seller changed no variant field', () => {
    expect(editedVariantRequest(4, stored, loaded, { ...loaded })).toBeNull();
  });

  it('keeps every untouched stored value and reads only the changed field', () => {
    const request = editedVariantRequest(4, stored, loaded, { ...loaded, stock_quantity: '12' });
    expect(request).toMatchObject({
      product_id: 4,
      stock_quantity: 12,
      // Not the product or group code, not the price rounded to what the field shows.
      external_variant_code: null,
      sale_price: 421.255,
      sku: 'KG-1',
      tax_rate: null,
      weight: 0.25,
      image_url: 'https://cdn.example.com/a.jpg',
      // A lira the command would refuse as "TL" goes as the form shows it.
      currency: 'TRY',
    });
    expect(editedVariantRequest(4, stored, loaded, { ...loaded, sale_price: '1.376,50' })?.sale_price).toBe(1376.5);
  });

  it('stops on a changed field that does not read', () => {
    expect(() => editedVariantRequest(4, stored, loaded, { ...loaded, stock_quantity: '2,5' })).toThrow('Stok tam sayı olmalı.');
  });
});

// Imports leave the product's option names empty while the variants carry theirs: no save
// may read an empty product field as "no options".
describe('option names of an imported product', () => {
  const imported = { ...row, option_1_name: null, option_2_name: null, option_3_name: null, currency: 'TRY', min_sale_price: 10 } as ProductListRow;
  const first = { ...variant, option_1_name: 'Renk', option_1_value: 'Beyaz', option_2_name: 'Beden', option_2_value: 'S' } as ProductVariantRow;

  it('leaves the names out of the product dialog variant save, changed price or not', () => {
    const loaded = variantFormFromRow(first);
    for (const form of [{ ...loaded, sale_price: '99,90' }, { ...loaded, option_1_value: 'Siyah' }]) {
      const request = editedVariantRequest(4, first, loaded, form);
      expect(request).not.toBeNull();
      for (const key of ['option_1_name', 'option_2_name', 'option_3_name']) expect(request).not.toHaveProperty(key);
    }
  });

  it.each<[string, Partial<typeof INITIAL_VARIANT_FORM>, (string | null)[]]>([
    ['sends the names the variant shows', {}, ['Renk', 'Beden', null]],
    ['sends a renamed option trimmed', { option_2_name: ' Numara ' }, ['Renk', 'Numara', null]],
    ['sends an emptied name as none, which keeps the stored one', { option_1_name: ' ' }, [null, 'Beden', null]],
    ['sends a third name the seller adds', { option_3_name: 'Materyal' }, ['Renk', 'Beden', 'Materyal']],
  ])('the variant dialog %s', (_, change, names) => {
    const request = variantDialogRequest(imported, { ...variantFormFromRow(first), ...change });
    expect([request.option_1_name, request.option_2_name, request.option_3_name]).toEqual(names);
    expect(request).toMatchObject({ option_1_value: 'Beyaz', option_2_value: 'S' });
  });

  it('starts a new variant with the product names, else the first variant names', () => {
    const fresh = copySalesData(newVariantForm(imported), first);
    expect([fresh.option_1_name, fresh.option_2_name, fresh.option_3_name]).toEqual(['Renk', 'Beden', '']);
    expect(fresh.option_1_value).toBe('');
    const named = copySalesData(newVariantForm({ ...imported, option_1_name: 'Renk Adı' }), first);
    expect([named.option_1_name, named.option_2_name]).toEqual(['Renk Adı', 'Beden']);
  });

  it('shows the variants names in the empty product fields', () => {
    expect(optionNameHint(1, 'Renk', first)).toBe('Varyantlarda: Renk');
    expect(optionNameHint(3, 'Materyal', first)).toBe('Materyal');
    expect(optionNameHint(2, 'Beden', null)).toBe('Beden');
  });
});

describe('status words', () => {
  it.each([
    ['active', 'Aktif'],
    ['passive', 'Pasif'],
    ['archived', 'archived'],
  ])('%s reads %s', (status, word) => {
    expect(statusLabel(status)).toBe(word);
  });
});
