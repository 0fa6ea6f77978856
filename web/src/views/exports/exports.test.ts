import { describe, expect, it } from 'vitest';
import { exportButtonLabel, exportCommand, exportDoneMessage, exportFilterText, exportRequest, exportTitle, formatFileSize, showsProfileChoice } from './exports';

describe('export request', () => {
  it('sends the search as typed and empty texts as null', () => {
    expect(exportRequest('opencart', '', '')).toEqual({ profile: 'opencart', query: null, status: null });
    expect(exportRequest('standard', '   ', 'active')).toEqual({ profile: 'standard', query: '   ', status: 'active' });
    expect(exportRequest('woocommerce', ' kazak ', 'passive')).toEqual({
      profile: 'woocommerce',
      query: ' kazak ',
      status: 'passive',
    });
  });

  it('chooses the command and the texts by format', () => {
    expect(exportCommand('csv')).toBe('export_products_csv');
    expect(exportCommand('xlsx')).toBe('export_products_xlsx');
    expect(exportButtonLabel('csv', false)).toBe('CSV dışa aktar');
    expect(exportButtonLabel('xlsx', true)).toBe('XLSX hazırlanıyor');
    expect(exportDoneMessage({ file_path: '/x.xlsx', exported_rows: 0, truncated_cells: 0, truncated_product_ids: [] }, 'xlsx')).toBe('0 satır XLSX dosyasına aktarıldı.');
  });
});

describe('export texts', () => {
  it('titles the form by its format and offers the layouts for CSV only', () => {
    expect([exportTitle('csv'), exportTitle('xlsx')]).toEqual(['Ürün CSV Dışa Aktarımı', 'Ürün XLSX Dışa Aktarımı']);
    expect([showsProfileChoice('csv'), showsProfileChoice('xlsx')]).toEqual([true, false]);
  });

  it.each([
    [0, [], '3 satır XLSX dosyasına aktarıldı.'],
    [2, [7], '3 satır XLSX dosyasına aktarıldı. 2 hücre 32.767 karakterde kesildi (ürün: #7).'],
    [
      1200,
      Array.from({ length: 12 }, (_, i) => i + 1),
      '3 satır XLSX dosyasına aktarıldı. 1.200 hücre 32.767 karakterde kesildi (ürün: #1, #2, #3, #4, #5, #6, #7, #8, #9, #10, +2).',
    ],
  ])('tells %i cut cells', (cells, ids, text) => {
    expect(exportDoneMessage({ file_path: '/x.xlsx', exported_rows: 3, truncated_cells: cells, truncated_product_ids: ids }, 'xlsx')).toBe(text);
  });
});

describe('the filter an export uses', () => {
  const cases: [string, string, string][] = [
    ['', '', 'Filtre yok: tüm ürünler aktarılır.'],
    ['B-2041', '', 'Filtre: arama "B-2041"'],
    ['B-2041', 'passive', 'Filtre: arama "B-2041" · durum Pasif'],
    ['', 'active', 'Filtre: durum Aktif'],
  ];
  it.each(cases)('search %j, status %j', (search, status, text) => {
    expect(exportFilterText(search, status)).toBe(text);
  });
});

describe('export file sizes', () => {
  const cases: [number, string][] = [
    [0, '0\u00a0B'],
    [812, '812\u00a0B'],
    [4300, '4,2\u00a0KB'],
    [1572864, '1,5\u00a0MB'],
  ];
  it.each(cases)('%i bytes read %s', (bytes, text) => {
    expect(formatFileSize(bytes)).toBe(text);
  });
});
