// A profile bigger than any window of rows: 250 products, 37 of them on Trendyol (16 of
// those refused at the send or rejected after it, one whose content changed, all past the
// newest 200), 20 variants of unknown stock and 133 jobs. Every view counts the whole
// profile, the matrix reaches every product, and a send shows in its row at once.

import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { expect, test } from './fixtures';
import { AppFrame } from './pages/AppFrame';
import { DashboardPage } from './pages/DashboardPage';
import { JobPanelPage } from './pages/JobPanelPage';
import { ProductPoolPage } from './pages/ProductPoolPage';
import { PublicationsPage } from './pages/PublicationsPage';
import { XmlSourcesPage } from './pages/XmlSourcesPage';
import { seedLargeCatalogue } from './seed';
import { sqliteFold } from './sqliteShell';

const SIZES = [
  [1120, 720],
  [1280, 800],
  [1920, 1080],
] as const;

function seedWholeProfile(dataDir: string) {
  seedLargeCatalogue(dataDir);
  execFileSync('sqlite3', [...sqliteFold,
    path.join(dataDir, 'profiles', 'default', 'quorrin.sqlite'),
    `UPDATE products SET name = 'Keten Gömlek Eski', brand = 'Şahin', category_path = 'Kadın > Gömlek' WHERE id = 1;
     UPDATE product_variants SET barcode = '8690000000761' WHERE product_id = 1;
     INSERT INTO product_images (product_id, variant_id, image_url, sort_order, created_at)
       VALUES (1, NULL, 'https://cdn.example.com/gomlek.jpg', 0, 'c');
     INSERT INTO brand_mappings (marketplace_id, source_brand, marketplace_brand_id, is_approved, created_at, updated_at)
       VALUES (1, 'Şahin', '9001', 1, 't', 't');
     INSERT INTO category_mappings (marketplace_id, source_category_path, marketplace_category_id, is_active, created_at,
       updated_at) VALUES (1, 'Kadın > Gömlek', '411', 1, 't', 't');
     UPDATE marketplace_accounts SET settings = '{"supplier_id":"77","submit_mode":"live","default_cargo_company_id":"10","default_dimensional_weight":1,"default_vat_rate":20}' WHERE id = 1;
     INSERT INTO product_marketplace_syncs (product_id, marketplace_id, marketplace_code, external_product_id,
       last_publish_status, accepted_content_hash, marketplace_approved_at, marketplace_listing_status,
       marketplace_stock_quantity, is_managed, created_at, updated_at)
       VALUES (1, 1, 'trendyol', 'TY-1', 'success', 'eski', 't', 'on_sale', 3, 1, 't', 't');
     INSERT INTO product_marketplace_syncs (product_id, marketplace_id, marketplace_code, last_publish_status,
       last_publish_message, is_managed, created_at, updated_at)
       SELECT id, 1, 'trendyol', 'failed', 'batchRequestId=b-' || id || '; status=COMPLETED', 1, 't', 't'
       FROM products WHERE id BETWEEN 2 AND 9;
     INSERT INTO product_marketplace_syncs (product_id, marketplace_id, marketplace_code, external_product_id,
       last_publish_status, marketplace_rejected_at, marketplace_rejection_reasons, is_managed, created_at, updated_at)
       SELECT id, 1, 'trendyol', 'TY-' || id, 'success', 't', '["Görsel uygun değil"]', 1, 't', 't'
       FROM products WHERE id BETWEEN 10 AND 17;
     INSERT INTO product_marketplace_readiness (marketplace_id, product_id, status, missing_fields, checked_at)
       VALUES (1, 1, 'ready', '[]', '2026-03-01T09:00:00+00:00');
     UPDATE product_variants SET stock_unknown = 1, stock_quantity = 0 WHERE product_id BETWEEN 100 AND 119;
     INSERT INTO jobs (job_type, status, priority, payload, attempt_count, error_message, created_at, updated_at)
       VALUES ('import_orders', 'failed', 50, '{"limit":1}', 3, 'HTTP 500', '2026-02-01T09:00:00+00:00', 't'),
              ('import_orders', 'failed', 50, '{"limit":1}', 3, 'HTTP 500', '2026-02-01T09:00:01+00:00', 't');
     WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 131)
     INSERT INTO jobs (job_type, status, priority, payload, attempt_count, created_at, updated_at)
       SELECT 'import_orders', 'success', 50, '{"limit":1}', 1, printf('2026-03-01T09:%02d:%02d+00:00', i / 60, i % 60), 't'
       FROM n;`,
  ]);
}

for (const [width, height] of SIZES) {
  test(`every view counts the whole profile and the matrix reaches every product at ${width} × ${height}`, async ({ page, server }) => {
    seedWholeProfile(server.dataDir);
    await page.setViewportSize({ width, height });
    const frame = new AppFrame(page);
    await frame.open(server.url);

    // The dashboard: 2 failed jobs and 16 refused publications, none of them among the
    // newest 100 jobs or 200 products, and the source whose catalogue waits; the stock
    // total says what it leaves out.
    const dashboard = new DashboardPage(page);
    await expect(dashboard.nextAction).toContainText('2 arka plan işi hata aldı.');
    await expect(dashboard.signal('Kritik')).toContainText('19');
    await expect(dashboard.card('Stok')).toContainText('690 · 20 varyantın stoğu bilinmiyor');
    const pool = new ProductPoolPage(page);
    await pool.open();
    await expect(pool.totals).toContainText('690 stok · 20 varyantın stoğu bilinmiyor');
    // Unknown stock is readable in its narrow column: a short form, the whole words in its title.
    const unknown = pool.row('Ürün 110').locator('.product-stock-pill');
    await expect(unknown).toHaveText('Stok ?');
    await expect(unknown).toHaveAttribute('title', 'Stok bilinmiyor');
    expect(await unknown.evaluate((pill) => pill.scrollWidth <= pill.clientWidth)).toBe(true);

    // The job panel counts the queue, beside the newest 100 it lists.
    const jobs = new JobPanelPage(page);
    await new XmlSourcesPage(page).open();
    await expect(jobs.count('Tamamlanan')).toHaveText('131');
    await expect(jobs.count('Hatalı')).toHaveText('2');
    await expect(jobs.summary).toHaveText('100 / 100 iş gösteriliyor · en yeni 100 / 133 iş');

    // The matrix counts all 250 products and reaches the refused ones past the first 200.
    const matrix = new PublicationsPage(page);
    await matrix.open();
    await expect(matrix.window).toHaveText('Görünüm: ilk 200 / 250 ürün');
    await expect(matrix.pill('Hatalı gönderim')).toHaveText('Hatalı gönderim 16');
    await expect(matrix.pill('İçerik farklı')).toHaveText('İçerik farklı 1');
    await expect(matrix.pill('Bağlı')).toHaveText('Bağlı 37');
    await matrix.pill('Hatalı gönderim').click();
    await expect(matrix.window).toHaveText('Görünüm: 16 ürün');
    await expect(page.getByTestId(/^cell-\d+-1$/)).toHaveCount(16);
    await expect(matrix.pill('Hatalı gönderim')).toHaveText('Hatalı gönderim 16');
    await matrix.pill('Tümü').click();
    await page.getByRole('button', { name: 'Sonraki sayfa' }).click();
    await expect(matrix.window).toHaveText('Görünüm: 201–250 / 250 ürün');
    await expect(matrix.cell(1, 1).getByTestId('content-differs')).toBeVisible();
    expect(await page.evaluate(() => document.documentElement.scrollWidth)).toBeLessThanOrEqual(width);

    // The search covers the whole catalogue; a send shows in its row at once, its answer beside it.
    await matrix.search('keten');
    await expect(matrix.window).toHaveText('Görünüm: 1 ürün');
    const shirt = matrix.cell(1, 1);
    await shirt.getByRole('button', { name: 'İçeriği gönder' }).click();
    await expect(shirt.getByTestId('cell-status')).toHaveText('Kuyrukta');
    await expect(shirt.getByTestId('cell-answer')).toHaveText(/^Ürün gönderimi kuyruğa alındı\./);
    await expect(shirt.getByTestId('cell-answer')).toBeInViewport();
    await expect(matrix.message).toHaveCount(0);
  });
}
