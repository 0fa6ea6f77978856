// The dashboard counts what the profile holds and leads to the views of its next actions;
// a main-catalogue profile finds the job panel on it.

import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { expect, test } from './fixtures';
import { AppFrame } from './pages/AppFrame';
import { DashboardPage } from './pages/DashboardPage';
import { JobPanelPage } from './pages/JobPanelPage';
import { ProductPoolPage } from './pages/ProductPoolPage';
import { seedCatalogue } from './seed';
import { sqliteFold } from './sqliteShell';

function sql(dataDir: string, statements: string) {
  execFileSync('sqlite3', [...sqliteFold, path.join(dataDir, 'profiles', 'default', 'quorrin.sqlite'), statements]);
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

  await frame.navEntry('Genel Bakış').click();
  await dashboard.cardLink('Pazaryeri').click();
  await expect(page.getByRole('heading', { name: 'Pazaryerleri', level: 1 })).toBeVisible();

  await frame.navEntry('Genel Bakış').click();
  await dashboard.cardLink('Ürün Havuzu').click();
  await expect(page.getByRole('heading', { name: 'Ürün Havuzu', level: 1 })).toBeVisible();
  await expect(page.locator('.product-table tbody tr.product-table-row')).toHaveCount(2);
});

test('the pool opened from the dashboard shows its band and drops the filters it had', async ({ page, server }) => {
  seedCatalogue(server.dataDir);
  const frame = new AppFrame(page);
  const dashboard = new DashboardPage(page);
  const pool = new ProductPoolPage(page);
  await frame.open(server.url);

  // Opened from the menu, the pool has no band; a search narrows it.
  await pool.open();
  await expect(pool.rows).toHaveCount(2);
  await expect(pool.dashboardBand).toHaveCount(0);
  await pool.search.fill('Yün');
  await expect(pool.rows).toHaveCount(1);

  await frame.navEntry('Genel Bakış').click();
  await dashboard.cardLink('Ürün Havuzu').click();
  await expect(pool.heading).toBeVisible();
  await expect(pool.dashboardBand).toHaveClass(/\bdashboard-context-band\b.*\bwarning\b/);
  await expect(pool.dashboardBand.locator('strong')).toHaveText('Ürün havuzu kontrolü');
  await expect(pool.dashboardBand).toContainText(
    'Genel Bakış bu ekranı ürün, stok ve pazaryeri hazırlığını kontrol etmek için açtı.',
  );
  await expect(pool.search).toHaveValue('');
  await expect(pool.rows).toHaveCount(2);

  // The frame keeps the jump: the band is there again when the pool is shown again.
  await frame.navEntry('Ayarlar').click();
  await pool.open();
  await expect(pool.dashboardBand).toBeVisible();
});

test('the dashboard counts the whole pool whatever the pool view searched', async ({ page, server }) => {
  seedCatalogue(server.dataDir);
  const frame = new AppFrame(page);
  const dashboard = new DashboardPage(page);
  const pool = new ProductPoolPage(page);
  await frame.open(server.url);
  await expect(dashboard.card('Ürün Havuzu').locator('strong')).toHaveText('2');
  await expect(dashboard.card('Stok').locator('strong')).toHaveText(/^\d/);
  const stock = await dashboard.card('Stok').locator('strong').textContent();

  await pool.open();
  await pool.search.fill('Yün');
  await expect(pool.rows).toHaveCount(1);
  await frame.navEntry('Genel Bakış').click();
  await expect(dashboard.card('Ürün Havuzu').locator('strong')).toHaveText('2');
  await expect(dashboard.card('Stok').locator('strong')).toHaveText(stock!);
});

test('a main-catalogue profile opens on the dashboard and follows the job queue to its panel there', async ({
  page,
  server,
}) => {
  const overview = await server.invoke<{ profiles: { id: number; code: string }[] }>('list_profiles');
  const main = overview.profiles.find((p) => p.code === 'default')!;
  await server.invoke('create_profile', {
    request: { name: 'Bayi', catalog_scope: 'main_catalog', main_catalog_profile_id: main.id },
  });
  const created = await server.invoke<{ profiles: { id: number; code: string }[] }>('list_profiles');
  await server.invoke('activate_profile', { request: { profile_id: created.profiles.find((p) => p.code === 'bayi')!.id } });
  const { path: bayiDb } = await server.invoke<{ path: string }>('database_status');
  execFileSync('sqlite3', [...sqliteFold,
    bayiDb,
    `INSERT INTO jobs (id, job_type, status, priority, payload, related_entity_type, related_entity_id,
       attempt_count, error_message, created_at, updated_at)
     VALUES (7, 'sync_price_stock', 'failed', 70, '{"product_id":1,"marketplace_id":1}', 'product', 1, 3,
       'HTTP 500', '2026-03-01T09:00:00+00:00', '2026-03-01T09:00:00+00:00'),
       (8, 'sync_price_stock', 'success', 70, '{"product_id":2,"marketplace_id":1}', 'product', 2, 1,
       NULL, '2026-03-01T09:00:00+00:00', '2026-03-01T09:00:00+00:00');`,
  ]);

  const frame = new AppFrame(page);
  const dashboard = new DashboardPage(page);
  const jobs = new JobPanelPage(page);
  await frame.open(server.url);
  await expect(dashboard.view).toBeVisible();
  await expect(frame.navEntry('XML Kaynakları')).toHaveCount(0);
  await expect(frame.navEntry('İşler')).toHaveAttribute('title', /Genel Bakış ekranında izlenir/);
  await expect(jobs.panel).toBeVisible();
  await expect(jobs.panel).not.toHaveClass(/dashboard-focus-highlight/);

  // The next action leads to the panel on the dashboard, filtered to the failed job.
  await expect(dashboard.nextAction).toContainText('Hatalı işleri kontrol et');
  await dashboard.nextAction.getByRole('button', { name: 'İşlem Durumuna Git' }).click();
  await expect(dashboard.view).toBeVisible();
  await expect(jobs.panel).toHaveClass(/dashboard-focus-highlight/);
  await expect(jobs.panel).toBeInViewport();
  await expect(jobs.filter('Durum')).toHaveValue('failed');
  await expect(jobs.items()).toHaveCount(1);
  await expect(jobs.panel.getByLabel('Otomatik çalıştırıcı')).toBeVisible();
  for (const label of ['Sıradaki İşleri Çalıştır', 'Kuyruğu Temizle', 'Sıradaki İşi Çalıştır']) await expect(jobs.button(label)).toBeEnabled();

  await jobs.item(7).getByRole('button', { name: 'Tekrar Dene' }).click();
  await expect(jobs.message).toHaveText('Job #7 tekrar kuyruğa alındı.');
  await jobs.clearQueue();
  await expect(jobs.message).toHaveText('2 job kaydı temizlendi.');
});

test('a product count that fails says so with a retry, never "sayılıyor…" for good', async ({ page, server }) => {
  const frame = new AppFrame(page);
  const dashboard = new DashboardPage(page);
  await frame.open(server.url);
  await expect(dashboard.view).toBeVisible();
  // The product table goes away under the running program: the next count fails.
  sql(server.dataDir, 'ALTER TABLE products RENAME TO products_away');
  await frame.navEntry('XML Kaynakları').click();
  await frame.navEntry('Genel Bakış').click();
  const failure = page.getByTestId('dashboard-count-failure');
  await expect(failure).toContainText('Ürün toplamları sayılamadı.');
  await expect(dashboard.card('Ürün Havuzu')).toContainText('sayılamadı');
  await expect(dashboard.view).not.toContainText('sayılıyor');

  sql(server.dataDir, 'ALTER TABLE products_away RENAME TO products');
  await failure.getByRole('button', { name: 'Tekrar dene' }).click();
  await expect(failure).toHaveCount(0);
  await expect(dashboard.card('Ürün Havuzu')).not.toContainText('sayılamadı');
});
