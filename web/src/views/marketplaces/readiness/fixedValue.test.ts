import { describe, expect, it } from 'vitest';
import type { FieldMappingRow } from '../../../api/xmlTemplates';
import { isRequiredAttributeIssue, issueAttributeName, withFixedValue } from './fixedValue';

const row = (target: string, path: string, fixed: string | null = null): FieldMappingRow => ({
  id: 1,
  xml_source_id: 3,
  source_field_path: path,
  target_field: target,
  transform_type: null,
  default_value: fixed,
  is_required: target === 'name' ? 1 : 0,
  created_at: 't',
  updated_at: 't',
});

describe('the fixed value as a readiness mend', () => {
  it.each([
    ['Zorunlu attribute kaynak değeri eksik: Renk.', true, 'Renk'],
    ['ZORUNLU ATTRIBUTE KAYNAK DEĞERİ EKSİK: Materyal', true, 'Materyal'],
    ['Zorunlu attribute eşleşmesi eksik: Kumaş Tipi.', true, 'Kumaş Tipi'],
    ['Attribute value eşleşmesi eksik: Renk = Mavi.', false, 'Renk = Mavi'],
    ['Pazaryeri marka eşleşmesi eksik.', false, null],
  ])('%s', (text, mends, name) => {
    expect(isRequiredAttributeIssue(text)).toBe(mends);
    expect(issueAttributeName(text)).toBe(name);
  });

  it('sets the value on the field that is mapped and keeps every other row', () => {
    const rows = [row('name', '/U/Ad'), row('option_1_value', '/U/Renk', 'Siyah')];
    expect(withFixedValue(rows, 'option_1_value', ' Beyaz ')).toEqual([
      { source_field_path: '/U/Ad', target_field: 'name', transform_type: null, default_value: null, is_required: true },
      { source_field_path: '/U/Renk', target_field: 'option_1_value', transform_type: null, default_value: 'Beyaz', is_required: false },
    ]);
  });

  it('adds a row of its own for a field no feed tag fills', () => {
    expect(withFixedValue([row('name', '/U/Ad')], 'option_3_value', 'Pamuk').at(-1)).toEqual({
      source_field_path: '',
      target_field: 'option_3_value',
      transform_type: null,
      default_value: 'Pamuk',
      is_required: false,
    });
  });
});
