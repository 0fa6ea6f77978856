// A seller with 250 products (25 passive) and a Trendyol account: every count is of the
// whole catalogue or says it is of the first 200, the first load asks once, searches and
// failed loads say what happened, the sidebar reaches its last entry at 720 px and an
// error stands beside the button that caused it.

import { execFileSync } from 'node:child_process';
import path from 'node:path';
import type { Page } from '@playwright/test';
import { expect, test } from './fixtures';
import { AppFrame } from './pages/AppFrame';
import { DashboardPage } from './pages/DashboardPage';
import { ProductPoolPage } from './pages/ProductPoolPage';
import { PublicationsPage } from './pages/PublicationsPage';
import { XmlSourcesPage } from './pages/XmlSourcesPage';
import { seedCatalogue, seedLargeCatalogue } from './seed';
import { sqliteFold } from './sqliteShell';

const SIZES = [
  [1120, 720],
  [1280, 800],
] as const;

function count(dataDir: string, sql: string): number {
  const out = execFileSync('sqlite3', [...sqliteFold, path.join(dataDir, 'profiles', 'default', 'quorrin.sqlite'), sql]);
  return Number(out.toString().trim());
}

/** Counts the page's command calls by name from now on. */
function countCalls(page: Page) {
  const calls = new Map<string, number>();
  page.on('request', (request) => {
    const match = /\/ipc\/([a-z_]+)/.exec(new URL(request.url()).pathname);
    if (match) calls.set(match[1]!, (calls.get(match[1]!) ?? 0) + 1);
  });
  return (name: string) => calls.get(name) ?? 0;
}

for (const [width, height] of SIZES) {
  test(`the dashboard and the matrix count the whole catalogue at ${width} × ${height}`, async ({ page, server }) => {
    seedLargeCatalogue(server.dataDir);
    const db = (sql: string) => count(server.dataDir, sql);
    const products = db('SELECT COUNT(*) FROM products');
    const active = db("SELECT COUNT(*) FROM products WHERE status = 'active'");
    const stock = db('SELECT SUM(stock_quantity) FROM product_variants');
    expect([products, active]).toEqual([250, 225]);
    await page.setViewportSize({ width, height });
    const calls = countCalls(page);
    const frame = new AppFrame(page);
    const dashboard = new DashboardPage(page);
    await frame.open(server.url);

    const pool = dashboard.card('Ürün Havuzu');
    await expect(pool.locator('strong')).toHaveText(String(products));
    await expect(pool).toContainText(`${active} aktif ürün · ${products} varyant`);
    await expect(dashboard.card('Stok').locator('strong')).toHaveText(String(stock));
    await expect(page.locator('.dashboard-profile-card')).toContainText(`Ürün${products}`);
    // The first load asks for the list once and for its totals once, and for the sources once.
    await page.waitForLoadState('networkidle');
    expect([calls('list_products'), calls('list_xml_sources')]).toEqual([2, 1]);

    // The matrix shows the newest 200 of the catalogue's 250 and counts all 250.
    const matrix = new PublicationsPage(page);
    await matrix.open();
    const summary = page.locator('.publication-summary .metric-card');
    await expect(summary.filter({ hasText: 'Ürün havuzu' })).toContainText(`${products}Katalogdaki ürün`);
    await expect(summary.filter({ hasText: 'Gönderilmemiş' })).toContainText('230Kolon bazlı eksik yayın');
    await expect(matrix.window).toHaveText(`Görünüm: ilk 200 / ${products} ürün`);
    // Column buttons are words, with a title.
    const head = page.locator('.publication-column-head');
    for (const word of ['Gönder', 'Fiyat/Stok', 'Yönetimden çıkar', 'Yönetime al', 'Satışa aç', 'Satıştan çek']) {
      await expect(head.getByRole('button', { name: word, exact: true })).toHaveAttribute('title', /seçili ürünler, Trendyol$/);
    }
  });
}

test('the pool keeps the latest search, says when nothing matches and when a load fails', async ({ page, server }) => {
  seedLargeCatalogue(server.dataDir);
  const frame = new AppFrame(page);
  const pool = new ProductPoolPage(page);
  const placeholder = page.getByTestId('pool-list-placeholder');
  // The answer to the earlier search arrives last.
  await page.route('**/ipc/list_products', async (route) => {
    if (route.request().postData()?.includes('"query":"Ürün 2"')) await new Promise((done) => setTimeout(done, 1500));
    await route.continue();
  });
  await frame.open(server.url);
  await pool.open();
  await expect(pool.rows).toHaveCount(200);
  await pool.search.fill('Ürün 2');
  await pool.search.fill('Ürün 25');
  // "Ürün 25" and "Ürün 250": the late answer for "Ürün 2" (more rows) never replaces them.
  await expect(pool.rows).toHaveCount(2);
  await page.waitForTimeout(2000);
  await expect(pool.rows).toHaveCount(2);

  await pool.search.fill('Olmayan ürün');
  await expect(placeholder).toHaveText('Aramayla eşleşen ürün yok.Aramayı temizle');
  await placeholder.getByRole('button', { name: 'Aramayı temizle' }).click();
  await expect(pool.search).toHaveValue('');
  await expect(pool.rows).toHaveCount(200);

  await page.unroute('**/ipc/list_products');
  await page.route('**/ipc/list_products', (route) =>
    route.fulfill({ contentType: 'application/json', body: JSON.stringify({ ok: false, error: 'disk I/O error' }) }),
  );
  await pool.topButton('Yenile').click();
  await expect(placeholder).toHaveText('Ürünler okunamadı: disk I/O error');
  await expect(placeholder).toHaveClass(/\bdanger\b/);
  await expect(placeholder).toHaveAttribute('role', 'alert');
});

test('the pool opened during the first load takes its page and lists instead of asking again', async ({ page, server }) => {
  seedLargeCatalogue(server.dataDir);
  const calls = countCalls(page);
  // Page calls and the local catalogue lists wait until the pool is open, so that it opens
  // while the start's loads wait.
  let openPool!: () => void;
  const poolOpen = new Promise<void>((done) => (openPool = done));
  await page.route('**/ipc/list_products', async (route) => {
    if (!route.request().postData()?.includes('count_totals')) await poolOpen;
    await route.continue();
  });
  await page.route('**/ipc/list_local_*', async (route) => {
    await poolOpen;
    await route.continue();
  });
  const pool = new ProductPoolPage(page);
  await new AppFrame(page).open(server.url);
  await pool.open();
  openPool();
  await expect(pool.rows).toHaveCount(200);
  await expect(page.getByText('ilk 200 / 250 ürün', { exact: false })).toBeVisible();
  await page.waitForLoadState('networkidle');
  expect(calls('list_products')).toBe(2);
  for (const list of ['list_local_brands', 'list_local_categories', 'list_local_options', 'list_local_option_values']) {
    expect(calls(list), list).toBe(1);
  }
  // A reload the seller asks for asks again.
  await pool.topButton('Yenile').click();
  await expect.poll(() => calls('list_products')).toBe(4);
  await expect(pool.rows).toHaveCount(200);
});

test('an empty pool still says so', async ({ page, server }) => {
  const frame = new AppFrame(page);
  const pool = new ProductPoolPage(page);
  await frame.open(server.url);
  await pool.open();
  await expect(page.getByTestId('pool-list-placeholder')).toHaveText('Henüz import edilmiş ürün yok.');
});

test('the sidebar stays in place and reaches its last entry at 1120 × 720', async ({ page, server }) => {
  seedLargeCatalogue(server.dataDir);
  await page.setViewportSize({ width: 1120, height: 720 });
  const frame = new AppFrame(page);
  const pool = new ProductPoolPage(page);
  await frame.open(server.url);
  await pool.open();
  await expect(pool.rows).toHaveCount(200);
  // The long page scrolls; the sidebar does not go with it.
  await page.evaluate(() => window.scrollTo(0, 3000));
  await expect.poll(() => page.evaluate(() => window.scrollY)).toBeGreaterThan(1000);
  expect((await page.locator('.sidebar').boundingBox())?.y).toBe(0);
  // The sidebar is taller than the window and scrolls on its own to its last entry.
  const last = frame.navEntry('Ayarlar');
  await last.scrollIntoViewIfNeeded();
  await expect(last).toBeInViewport({ ratio: 1 });
  await last.click();
  await expect(last).toHaveClass(/\bactive\b/);
  await expect(frame.navEntry('İşler')).toHaveAttribute('title', /iş kuyruğu XML Kaynakları ekranında izlenir/);
});

test('an import without field mappings says why beside its button, with the way to the fix', async ({ page, server }) => {
  execFileSync('sqlite3', [...sqliteFold,
    path.join(server.dataDir, 'profiles', 'default', 'quorrin.sqlite'),
    `INSERT INTO suppliers (id, name, created_at, updated_at) VALUES (1, 'Tedarikçi', 't', 't');
     INSERT INTO xml_sources (id, supplier_id, name, source_type, source_url, is_active, created_at, updated_at)
       VALUES (1, 1, 'Eşlenmemiş Feed', 'url', 'https://tedarikci.example.com/feed.xml', 1, 't', 't');`,
  ]);
  await page.setViewportSize({ width: 1120, height: 720 });
  const frame = new AppFrame(page);
  const xml = new XmlSourcesPage(page);
  await frame.open(server.url);
  await frame.navEntry('XML Kaynakları').click();
  const card = xml.card('Eşlenmemiş Feed');
  await card.getByRole('button', { name: 'Ürünleri Aktar' }).click();
  const error = card.getByTestId('xml-source-action-error');
  await expect(error).toContainText('Katalog eşleştirmesi için önce alan eşleştirmesi yapılmalıdır.');
  await expect(error).toBeInViewport();
  // The card's own state button leads to the field mapping, so the error does not repeat it.
  await expect(card.getByRole('button', { name: 'Alan eşleştirmesine git' })).toBeVisible();
  await expect(page.getByTestId('xml-sources-message')).toHaveCount(0);
});

test('an export starts with no filter, whatever the pool searched', async ({ page, server }) => {
  seedLargeCatalogue(server.dataDir);
  const frame = new AppFrame(page);
  const pool = new ProductPoolPage(page);
  await frame.open(server.url);
  await pool.open();
  await pool.search.fill('Ürün 25');
  await expect(pool.rows).toHaveCount(2);
  await frame.navEntry('Dışa Aktarım').click();
  await expect(page.getByLabel('Arama filtresi')).toHaveValue('');
  await expect(page.getByTestId('export-filter')).toHaveText('Filtre yok: tüm ürünler aktarılır.');
  await page.getByRole('button', { name: /CSV/ }).click();
  await expect(page.getByTestId('export-rows')).toHaveText('250');
  await expect(page.getByTestId('export-used-filter')).toHaveText('Filtre yok: tüm ürünler aktarılır.');
});

test('work queued while the worker is off says it waits, with the run at hand', async ({ page, server }) => {
  seedLargeCatalogue(server.dataDir);
  execFileSync('sqlite3', [...sqliteFold,
    path.join(server.dataDir, 'profiles', 'default', 'quorrin.sqlite'),
    `INSERT INTO product_marketplace_readiness (marketplace_id, product_id, status, missing_fields, checked_at)
       VALUES (1, 249, 'ready', '[]', '2026-03-01T09:00:00+00:00');`,
  ]);
  const frame = new AppFrame(page);
  const matrix = new PublicationsPage(page);
  await frame.open(server.url);
  await matrix.open();
  // A single action's answer stands in its cell, beside the button that gave it.
  const refused = matrix.cell(229, 1);
  await refused.getByRole('button', { name: 'Gönder', exact: true }).click();
  const refusal = refused.getByRole('alert');
  await expect(refusal).toBeInViewport();
  await expect(refusal).not.toContainText('["');
  await expect(matrix.message).toHaveCount(0);
  await matrix.cell(249, 1).getByRole('button', { name: 'Fiyat/Stok', exact: true }).click();
  await expect(matrix.cell(249, 1).getByTestId('cell-answer')).toContainText('Fiyat/stok güncellemesi kuyruğa alındı.');
  const note = page.getByTestId('worker-off-note');
  await expect(note).toContainText('Otomatik çalıştırma kapalı: kuyrukta 1 iş bekliyor');
  await expect(note.getByRole('button', { name: 'Şimdi Çalıştır' })).toBeEnabled();
});

test('a source with changes and catalogue decisions waiting still offers an import', async ({ page, server }) => {
  seedCatalogue(server.dataDir);
  execFileSync('sqlite3', [...sqliteFold,
    path.join(server.dataDir, 'profiles', 'default', 'quorrin.sqlite'),
    `UPDATE xml_sources SET source_url = 'https://tedarikci.example.com/feed.xml', is_active = 1 WHERE id = 1;
     INSERT INTO product_changes (product_id, change_type, old_value, new_value, detected_at, status)
       VALUES (1, 'stock', '{"stock_quantity":7}', '{"stock_quantity":2}', '2026-03-01T09:00:00+00:00', 'pending');`,
  ]);
  const frame = new AppFrame(page);
  const xml = new XmlSourcesPage(page);
  await frame.open(server.url);
  await frame.navEntry('XML Kaynakları').click();
  const card = xml.card('Feed');
  await expect(card).toContainText('Fiyat/stok: 1 bekleyen');
  await expect(card.getByRole('button', { name: 'Eşleştirmeleri Tamamla' })).toBeVisible();
  await expect(card.getByRole('button', { name: 'Ürünleri Aktar' })).toBeEnabled();
});
