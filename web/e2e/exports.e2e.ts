// The exports view: a filtered CSV export, the workbook, and an export that fails.

import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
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
  await expect(exportsView.result).toContainText('Henüz export alınmadı.');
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
  await expect(page.locator('#export-form-title')).toHaveText('Ürün XLSX Export');
  await exportsView.exportWith({ search: '', status: '' });
  await expect(exportsView.message).toHaveText('4 satır XLSX dosyasına aktarıldı.');
  await expect(exportsView.path).toHaveText(/quorrin-products-\d{14}\.xlsx$/);
  await exportsView.format.selectOption('csv');
  await expect(exportsView.layout).toBeEnabled();
  await expect(exportsView.layout).toBeVisible();
  await expect(page.locator('#export-form-title')).toHaveText('Ürün CSV Export');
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
  await expect(exportsView.result).toContainText('Henüz export alınmadı.');
});
