// The selected product's panels in the pool, and the matrix's detail dialog: a listing's
// card queues a price/stock update that shows up among the product's operations, and
// takes the listing out of management; the detail dialog acts like the cell.

import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { expect, test } from './fixtures';
import { AppFrame } from './pages/AppFrame';
import { ProductPoolPage } from './pages/ProductPoolPage';
import { seedListings } from './seed';
import { sqliteFold } from './sqliteShell';

const pageWidth = (page: import('@playwright/test').Page) => page.evaluate(() => document.documentElement.scrollWidth);

test('the selected product card queues a price/stock update and leaves management', async ({ page, server }, testInfo) => {
  seedListings(server.dataDir);
  const frame = new AppFrame(page);
  const pool = new ProductPoolPage(page);
  await frame.open(server.url);
  await pool.open();

  await expect(pool.publicationsPanel).toContainText('Henüz ürün seçilmedi.');
  await pool.row('Keten Gömlek').locator('td').nth(2).click();
  await expect(pool.publicationsPanel).toContainText('Keten Gömlek ürününün pazaryeri bağlantıları ve son işlem durumları.');
  const card = pool.publicationCard('Trendyol');
  await expect(card).toContainText('Pazaryeri ID: TY-1');
  await expect(card.locator('.publish-sync-status')).toHaveText('Başarılı');
  await expect(card).toContainText('Fiyat farklı');
  await expect(card.getByRole('button', { name: 'Toplu Sonuç Kontrolü' })).toBeDisabled();
  await expect(pool.operationsPanel).toContainText('Bu ürün için fiyat/stok operasyonu yok.');

  await card.getByRole('button', { name: 'Fiyat/Stok Güncelle' }).click();
  const message = page.getByTestId('product-panel-message');
  await expect(message).toHaveText(/^Fiyat\/stok güncellemesi kuyruğa alındı\. Job #\d+\.$/);
  const jobId = /#(\d+)/.exec((await message.textContent()) ?? '')![1]!;
  const line = pool.operationsPanel.getByTestId(`operation-${jobId}`);
  await expect(line).toContainText(`#${jobId} Fiyat/stok`);
  await expect(line.locator('.job-status-badge')).toHaveText('Bekliyor');
  await expect(pool.operationFilter('Bekleyen')).toBeEnabled();
  await expect(pool.operationFilter('Hatalı')).toBeDisabled();
  await pool.operationFilter('Bekleyen').click();
  await expect(line).toBeVisible();

  await card.getByRole('button', { name: 'Yönetim Dışı Bırak' }).click();
  await expect(message).toHaveText('Trendyol yayını yönetim dışı bırakıldı; fiyat/stok gönderimi yapılmayacak.');
  await expect(card.locator('.publish-sync-status')).toHaveText('Yönetim dışı');
  await expect(card).toContainText('Ürün havuzundan yönetim dışı bırakıldı.');
  await expect(card.getByRole('button', { name: 'Fiyat/Stok Güncelle' })).toBeDisabled();
  await expect(card.getByRole('button', { name: 'Fiyat/Stok Güncelle' })).toHaveAttribute(
    'title',
    'Yönetim dışı yayına fiyat/stok gönderilmez',
  );

  await page.setViewportSize({ width: 1120, height: 720 });
  expect(await pageWidth(page)).toBeLessThanOrEqual(1120);
  await pool.operationsPanel.screenshot({ path: testInfo.outputPath('operations-1120.png') });
  await pool.publicationsPanel.screenshot({ path: testInfo.outputPath('publications-1120.png') });

  const syncs = await server.invoke<{ is_managed: number }[]>('list_product_marketplace_syncs', { productId: 1 });
  expect(syncs.map((s) => s.is_managed)).toEqual([0]);
});

test('the card of a product Trendyol rejected after its batch completed says so with the reasons', async ({
  page,
  server,
}) => {
  seedListings(server.dataDir);
  execFileSync('sqlite3', [
    ...sqliteFold,
    path.join(server.dataDir, 'profiles', 'default', 'quorrin.sqlite'),
    `UPDATE product_marketplace_syncs SET marketplace_approved_at = NULL,
       marketplace_rejected_at = '2026-03-02T09:00:00+00:00',
       marketplace_rejection_reasons = '["Görsel kalitesi yetersiz"]',
       last_publish_message = 'batchRequestId=b-1; status=COMPLETED; Kalem sonucu: durum=COMPLETED'
     WHERE product_id = 1`,
  ]);
  const frame = new AppFrame(page);
  const pool = new ProductPoolPage(page);
  await frame.open(server.url);
  await pool.open();
  await pool.row('Keten Gömlek').locator('td').nth(2).click();
  const card = pool.publicationCard('Trendyol');
  await expect(card.locator('.publish-sync-status')).toHaveText('Reddedildi');
  await expect(card).toContainText('Trendyol gerekçesi: Görsel kalitesi yetersiz');
  await expect(card).not.toContainText('Başarılı');
});

test('the matrix detail dialog acts like the cell and keeps the row it was opened with', async ({ page, server }, testInfo) => {
  seedListings(server.dataDir);
  const frame = new AppFrame(page);
  await frame.open(server.url);
  await frame.navEntry('Yayın Yönetimi').click();
  const row = page.locator('tr[data-product-id="1"]');
  await row.getByRole('button', { name: 'Yayın detayını aç' }).click();

  const dialog = page.getByRole('dialog', { name: 'Ürün Yayın Detayı' });
  await expect(dialog).toBeFocused();
  const section = dialog.getByRole('region', { name: 'Trendyol' });
  await expect(section).toHaveClass(/(^|\s)danger(\s|$)/);
  await expect(section).toContainText('Velmora yönetiyor');
  await expect(section).toContainText('Satışta');
  await expect(section.locator('.publication-detail-operation')).toContainText('Ürün gönderimi · Başarılı');
  await page.setViewportSize({ width: 1120, height: 720 });
  expect(await pageWidth(page)).toBeLessThanOrEqual(1120);
  await page.screenshot({ path: testInfo.outputPath('detail-1120.png') });

  // Switching management reloads the matrix; the dialog still shows the row it opened with.
  await section.getByRole('button', { name: 'Yönetim Dışı' }).click();
  await expect(section.getByTestId('cell-answer')).toHaveText(
    'Yayın yönetim dışı bırakıldı. Velmora bu yayına fiyat/stok veya satış aksiyonu uygulamaz.',
  );
  await expect(page.getByTestId('cell-1-1')).toHaveClass(/(^|\s)warning(\s|$)/);
  await expect(section).toContainText('Velmora yönetiyor');

  // "Kaldır" closes the detail dialog before the removal dialog opens.
  await section.getByRole('button', { name: 'Kaldır' }).click();
  await expect(dialog).toHaveCount(0);
  const removal = page.getByRole('dialog', { name: 'Pazaryeri Yayınını Kaldır' });
  await expect(removal).toBeVisible();
  await page.keyboard.press('Escape');
  await expect(removal).toHaveCount(0);

  await row.getByRole('button', { name: 'Yayın detayını aç' }).click();
  await expect(section).toContainText('Yönetim dışı');
  await dialog.getByRole('button', { name: 'Kapat' }).last().click();
  await expect(dialog).toHaveCount(0);
});
