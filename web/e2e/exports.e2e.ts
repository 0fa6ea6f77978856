// The exports view: a filtered CSV export, the workbook, and an export that fails.

import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, utimesSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { expect, test } from './fixtures';
import { AppFrame } from './pages/AppFrame';
import { ExportsPage } from './pages/ExportsPage';
import { sqliteFold } from './sqliteShell';

// Products put straight into the active profile's database.
function seedCatalogue(dataDir: string) {
  const database = path.join(dataDir, 'profiles', 'default', 'quorrin.sqlite');
  execFileSync('sqlite3', [...sqliteFold,
    database,
    `INSERT INTO suppliers (id, name, created_at, updated_at) VALUES (1, 'Tedarikçi', 't', 't');
     INSERT INTO xml_sources (id, supplier_id, name, source_type, created_at, updated_at) VALUES (1, 1, 'Feed', 'url', 't', 't');
     INSERT INTO products (id, supplier_id, xml_source_id, name, status, created_at, updated_at) VALUES
       (1, 1, 1, 'Mavi Kazak', 'active', 'c', 'u'), (2, 1, 1, 'Mavi Şal', 'passive', 'c', 'u'), (3, 1, 1, 'Kırmızı Kazak', 'active', 'c', 'u');
     INSERT INTO product_variants (product_id, sku, created_at, updated_at) VALUES
       (1, 'MK-S', 'c', 'u'), (1, 'MK-M', 'c', 'u'), (2, 'MS-1', 'c', 'u'), (3, 'KK-1', 'c', 'u');`,
  ]);
}

test('a filtered CSV export shows its path and row count', async ({ page, server }) => {
  seedCatalogue(server.dataDir);
  const frame = new AppFrame(page);
  const exportsView = new ExportsPage(page);
  await frame.open(server.url);
  await exportsView.open();
  await expect(exportsView.result).toContainText('Henüz dışa aktarım yapılmadı.');
  await expect(exportsView.exportButton).toHaveText('CSV dışa aktar');

  const requests: unknown[] = [];
  page.on('request', (request) => {
    if (request.url().includes('/ipc/export_products_')) requests.push(request.postDataJSON());
  });
  await exportsView.exportWith({ layout: 'opencart', search: 'Mavi', status: 'active' });
  await expect(exportsView.message).toHaveText('2 satır CSV dosyasına aktarıldı.');
  await expect(exportsView.rows).toHaveText('2');
  const file = path.join(server.dataDir, 'profiles', 'default', 'exports');
  await expect(exportsView.path).toHaveText(new RegExp(`^${file}/quorrin-opencart-products-\\d{14}\\.csv$`));
  expect(requests).toEqual([{ request: { profile: 'opencart', query: 'Mavi', status: 'active' } }]);
  // The long path wraps: no sideways scroll at 1,120 px.
  await page.setViewportSize({ width: 1120, height: 820 });
  expect(await page.evaluate(() => document.documentElement.scrollWidth <= document.documentElement.clientWidth)).toBe(true);
  await expect(exportsView.path).toHaveAttribute('title', (await exportsView.path.textContent())!);
  const written = readFileSync((await exportsView.path.textContent())!, 'utf8').split('\n');
  expect(written.slice(1, 3).map((line) => line.split(',')[0])).toEqual(['MK-S', 'MK-M']);

  // The workbook locks the layout at the standard one; back on CSV it stays standard.
  await exportsView.format.selectOption('xlsx');
  await expect(exportsView.layout).toBeDisabled();
  await expect(exportsView.layout).toHaveValue('standard');
  await expect(exportsView.layout).toBeHidden();
  await expect(page.locator('#export-form-title')).toHaveText('Ürün XLSX Dışa Aktarımı');
  await exportsView.exportWith({ search: '', status: '' });
  await expect(exportsView.message).toHaveText('4 satır XLSX dosyasına aktarıldı.');
  await expect(exportsView.path).toHaveText(/quorrin-products-\d{14}\.xlsx$/);
  await exportsView.format.selectOption('csv');
  await expect(exportsView.layout).toBeEnabled();
  await expect(exportsView.layout).toBeVisible();
  await expect(page.locator('#export-form-title')).toHaveText('Ürün CSV Dışa Aktarımı');
  await expect(exportsView.layout).toHaveValue('standard');
});

test('a failed export shows the error in the danger tone and no result', async ({ page, server }) => {
  const frame = new AppFrame(page);
  const exportsView = new ExportsPage(page);
  await frame.open(server.url);
  await exportsView.open();
  // A file where the exports folder belongs.
  execFileSync('sh', ['-c', `: > '${path.join(server.dataDir, 'profiles', 'default', 'exports')}'`]);
  await exportsView.exportButton.click();
  await expect(exportsView.message).toHaveText(/^Export klasörü oluşturulamadı: /);
  await expect(exportsView.message).toHaveClass(/\bdanger\b/);
  await expect(exportsView.result).toContainText('Henüz dışa aktarım yapılmadı.');
});

test('the files of the exports folder are listed after a restart, and the folder opens from the window', async ({ page, server }) => {
  // Files an earlier run of the program left: the program itself remembers none of them.
  const folder = path.join(server.dataDir, 'profiles', 'default', 'exports');
  mkdirSync(folder, { recursive: true });
  for (const [name, hoursAgo] of [
    ['quorrin-products-20260301100000.csv', 3],
    ['quorrin-opencart-products-20260302100000.csv', 2],
    ['quorrin-products-20260303100000.xlsx', 1],
  ] as const) {
    writeFileSync(path.join(folder, name), 'sku\n');
    const time = new Date(Date.now() - hoursAgo * 3_600_000);
    utimesSync(path.join(folder, name), time, time);
  }
  const frame = new AppFrame(page);
  const exportsView = new ExportsPage(page);
  await frame.open(server.url);
  await exportsView.open();
  const files = page.getByTestId('export-file');
  await expect(files).toHaveCount(3);
  await expect(files.locator('strong')).toHaveText([
    'quorrin-products-20260303100000.xlsx',
    'quorrin-opencart-products-20260302100000.csv',
    'quorrin-products-20260301100000.csv',
  ]);
  await expect(exportsView.result).not.toContainText('Henüz dışa aktarım yapılmadı.');

  await exportsView.result.getByRole('button', { name: 'Klasörü Aç' }).click();
  await expect(page.getByTestId('export-folder-message')).toHaveText(`Dışa aktarım klasörü dosya yöneticisinde açıldı: ${folder}`);
  // A new export joins the list at its top.
  await exportsView.exportWith({});
  await expect(files).toHaveCount(4);
  await expect(files.first().locator('strong')).toHaveText(/^quorrin-products-\d{14}\.csv$/);
});
