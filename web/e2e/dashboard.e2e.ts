// The dashboard counts what the profile holds and leads to the views of its next actions.

import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { expect, test } from './fixtures';
import { AppFrame } from './pages/AppFrame';
import { DashboardPage } from './pages/DashboardPage';
import { seedCatalogue } from './seed';

function sql(dataDir: string, statements: string) {
  execFileSync('sqlite3', [path.join(dataDir, 'profiles', 'default', 'quorrin.sqlite'), statements]);
}

test('an empty profile is healthy and leads to its first XML source', async ({ page, server }) => {
  const frame = new AppFrame(page);
  const dashboard = new DashboardPage(page);
  await frame.open(server.url);
  await expect(dashboard.view).toBeVisible();
  await expect(dashboard.hero).toHaveClass(/(^|\s)ready(\s|$)/);
  await expect(dashboard.hero).toContainText('Operasyon sağlıklı');
  await expect(dashboard.nextAction).toContainText('İlk XML kaynağını ekle');
  await expect(dashboard.card('Ürün Havuzu')).toContainText('Başlat');
  await expect(dashboard.card('Pazaryeri')).toContainText('Bağlan');

  await dashboard.nextAction.getByRole('button', { name: 'XML Kaynaklarına Git' }).click();
  await expect(page.getByRole('heading', { name: 'XML Kaynakları', exact: true })).toBeVisible();
});

test('figures over seeded data, and the links open their views', async ({ page, server }) => {
  seedCatalogue(server.dataDir);
  sql(
    server.dataDir,
    `INSERT INTO jobs (id, job_type, status, priority, payload, related_entity_type, related_entity_id,
       attempt_count, error_message, created_at, updated_at)
     VALUES (7, 'sync_price_stock', 'failed', 70, '{"product_id":1,"marketplace_id":1}', 'product', 1, 3,
       'HTTP 500', '2026-03-01T09:00:00+00:00', '2026-03-01T09:00:00+00:00'),
       (8, 'sync_price_stock', 'success', 70, '{"product_id":2,"marketplace_id":1}', 'product', 2, 1,
       NULL, '2026-03-01T09:00:00+00:00', '2026-03-01T09:00:00+00:00');`,
  );
  const frame = new AppFrame(page);
  const dashboard = new DashboardPage(page);
  await frame.open(server.url);

  await expect(dashboard.card('Ürün Havuzu')).toContainText('1 aktif ürün · 1 varyant');
  await expect(dashboard.card('Stok').locator('strong')).toHaveText('7');
  await expect(dashboard.signal('Kritik')).toContainText('Hatalı iş var');
  await expect(dashboard.hero).toHaveClass(/(^|\s)danger(\s|$)/);
  await expect(dashboard.nextAction).toContainText('Hatalı işleri kontrol et');
  await expect(dashboard.nextAction).toContainText('1 arka plan işi hata aldı.');

  // The failed job leads to the job queue, filtered to the failed jobs.
  await dashboard.nextAction.getByRole('button', { name: 'İşlem Durumuna Git' }).click();
  await expect(page.locator('.job-panel.dashboard-focus-highlight')).toBeVisible();

  await frame.navEntry('Dashboard').click();
  await dashboard.cardLink('Pazaryeri').click();
  await expect(page.getByRole('heading', { name: 'Pazaryerleri', level: 1 })).toBeVisible();

  await frame.navEntry('Dashboard').click();
  await dashboard.cardLink('Ürün Havuzu').click();
  await expect(page.getByRole('heading', { name: 'Ürün Havuzu', level: 1 })).toBeVisible();
  await expect(page.locator('.product-table tbody tr.product-table-row')).toHaveCount(2);
});
