import { describe, expect, it } from 'vitest';
import { runningImportLines } from './runningImports';

describe('runningImportLines', () => {
  it('names each source whose run goes on, with what it wrote so far', () => {
    const row = (id: number, status: string | null, total: number) => ({
      id,
      name: `Kaynak ${id}`,
      last_import_status: status,
      last_import_total_items: total,
    });
    expect(runningImportLines([row(1, 'running', 1500), row(2, 'success', 10), row(3, null, 0), row(4, 'running', 0)])).toEqual([
      { id: 1, text: 'Kaynak 1 içe aktarımı sürüyor: 1.500 ürün işlendi.' },
      { id: 4, text: 'Kaynak 4 içe aktarımı sürüyor: 0 ürün işlendi.' },
    ]);
  });
});
