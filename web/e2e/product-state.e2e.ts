// A product's detail says its state: a product Trendyol rejected after taking it reads as
// rejected, without the batch's bookkeeping and without a sale switch; the pool's panel
// never says a product is on no marketplace while its row says it is on one.

import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { expect, test } from './fixtures';
import { AppFrame } from './pages/AppFrame';
import { ProductPoolPage } from './pages/ProductPoolPage';
import { PublicationsPage } from './pages/PublicationsPage';
import { seedListings } from './seed';
import { sqliteFold } from './sqliteShell';

const sql = (dataDir: string, statements: string) =>
  execFileSync('sqlite3', [...sqliteFold, path.join(dataDir, 'profiles', 'default', 'quorrin.sqlite'), statements]);

test('a rejected product reads as rejected in its detail, with nothing to open for sale', async ({ page, server }) => {
  seedListings(server.dataDir);
  sql(
    server.dataDir,
    `UPDATE product_marketplace_syncs SET marketplace_rejected_at = '2026-03-01T10:00:00+00:00',
       marketplace_rejection_reasons = '["Görsel uygun değil"]', marketplace_approved_at = NULL,
       marketplace_listing_status = NULL, marketplace_stock_quantity = 0,
       last_publish_message = 'batchRequestId=b-140; status=COMPLETED; Kalem sonucu: durum=COMPLETED',
       last_published_at = '2026-03-01T09:30:00+00:00' WHERE product_id = 1;`,
  );
  await new AppFrame(page).open(server.url);
  const matrix = new PublicationsPage(page);
  await matrix.open();
  const cell = matrix.cell(1, 1);
  await expect(cell.getByTestId('cell-status')).toHaveText('Reddedildi');
  await expect(cell.getByRole('button', { name: /Satışa (Aç|Kapat)/ })).toHaveCount(0);

  await page.locator('tr[data-product-id="1"]').getByRole('button', { name: 'Yayın detayını aç' }).click();
  const section = page.getByRole('dialog', { name: 'Ürün Yayın Detayı' }).getByRole('region', { name: 'Trendyol' });
  await expect(section.locator('.publication-detail-sale')).toHaveText('Reddedildi');
  await expect(section.locator('.publication-detail-operation')).toContainText('Ürün gönderimi · Reddedildi');
  await expect(section.locator('.publication-detail-operation')).toContainText('Trendyol gerekçesi: Görsel uygun değil');
  await expect(section).not.toContainText('batchRequestId');
  await expect(section).not.toContainText('COMPLETED');
  await expect(section.getByRole('button', { name: /Satışa (Aç|Kapat)/ })).toHaveCount(0);
  await expect(section.getByRole('button', { name: 'Tekrar Gönder' })).toBeVisible();
});

test('the pool panel reads the product\'s listings again with its row', async ({ page, server }) => {
  seedListings(server.dataDir);
  sql(server.dataDir, `DELETE FROM product_marketplace_syncs WHERE product_id = 2;`);
  await new AppFrame(page).open(server.url);
  const pool = new ProductPoolPage(page);
  await pool.open();
  await pool.row('Yün Atkı').locator('td').nth(2).click();
  await expect(pool.publicationsPanel).toContainText('Bu ürün henüz hiçbir pazaryerine bağlı değil.');

  // The product goes on sale (here straight into the database), and the list is read again.
  sql(
    server.dataDir,
    `INSERT INTO product_marketplace_syncs (product_id, marketplace_id, marketplace_code, external_product_id,
       last_publish_status, last_publish_message, marketplace_listing_status, marketplace_stock_quantity, is_managed,
       created_at, updated_at)
       VALUES (2, 1, 'trendyol', 'TY-2', 'success', 'batchRequestId=b-2; status=COMPLETED', 'on_sale', 3, 1, 't', 't');`,
  );
  await pool.topButton('Yenile').click();
  await expect(pool.row('Yün Atkı')).toContainText('yayında');
  await expect(pool.publicationsPanel).not.toContainText('henüz hiçbir pazaryerine bağlı değil');
  const card = pool.publicationCard('Trendyol');
  await expect(card).toContainText('Pazaryeri ID: TY-2');
  await expect(card).toContainText('Son işlem mesajı yok.');
  await expect(card.locator('.product-publication-message')).not.toContainText('batchRequestId');
});
