import { describe, expect, it } from 'vitest';
import { exportButtonLabel, exportCommand, exportDoneMessage, exportRequest } from './exports';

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
    expect(exportDoneMessage({ file_path: '/x.xlsx', exported_rows: 0 }, 'xlsx')).toBe('0 satır XLSX dosyasına aktarıldı.');
  });
});
