import { describe, expect, it } from 'vitest';
import type { DraftFieldMapping } from './fieldTargets';
import { checkDraftMappings, technicalFieldDiagnostic } from './fieldTemplate';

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

  it('tells why an option row may not take a barcode under a variants node', () => {
    const barcode = 'a/b/Varyantlar/Varyant/Barkod';
    expect(technicalFieldDiagnostic(row('option_1_value', barcode))).toContain('Seçenek 1 barkod, SKU');
  });
});
