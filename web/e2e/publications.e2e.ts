// The publication matrix shows every listing against the verified accounts, and its
// management switch takes a listing out of Velmora's hands.

import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { expect, test } from './fixtures';
import { AppFrame } from './pages/AppFrame';
import { DashboardPage } from './pages/DashboardPage';
import { PublicationsPage } from './pages/PublicationsPage';
import { seedListings } from './seed';
import { sqliteFold } from './sqliteShell';

test('the matrix shows the listings, and a listing is taken out of management', async ({ page, server }) => {
  seedListings(server.dataDir);
  const frame = new AppFrame(page);
  await frame.open(server.url);
  await frame.navEntry('Yayın Yönetimi').click();
  await expect(page.getByRole('heading', { name: 'Yayın Yönetimi', level: 1 })).toBeVisible();

  const shirt = page.getByTestId('cell-1-1');
  const scarf = page.getByTestId('cell-2-1');
  await expect(shirt).toHaveClass(/(^|\s)danger(\s|$)/);
  await expect(shirt).toContainText('Fiyat farklı');
  await expect(scarf).toHaveClass(/(^|\s)warning(\s|$)/);
  await expect(scarf.getByRole('button', { name: 'Fiyat/Stok' })).toBeDisabled();
  await expect(page.getByRole('group', { name: 'Yayın durumu filtresi' })).toContainText('Yönetim dışı 1');

  await shirt.getByRole('button', { name: 'Yönetim Dışı' }).click();
  await expect(shirt.getByTestId('cell-answer')).toHaveText(
    'Yayın yönetim dışı bırakıldı. Velmora bu yayına fiyat/stok veya satış aksiyonu uygulamaz.',
  );
  await expect(shirt).toHaveClass(/(^|\s)warning(\s|$)/);
  await expect(shirt.getByRole('button', { name: 'Yönetime Al' })).toBeVisible();

  // A bulk price/stock send for the ticked products asks first, then queues.
  await shirt.getByRole('button', { name: 'Yönetime Al' }).click();
  await expect(shirt).toHaveClass(/(^|\s)danger(\s|$)/);
  await page.getByRole('checkbox', { name: 'Keten Gömlek seç' }).check();
  await page.locator('.publication-column-head').getByRole('button', { name: 'Fiyat/Stok', exact: true }).click();
  const dialog = page.getByRole('dialog');
  await expect(dialog).toContainText('1 kayıt etkilenecek');
  await dialog.getByRole('button', { name: 'Fiyat/Stok Güncelle' }).click();
  await expect(page.getByTestId('publication-message')).toHaveText('1 fiyat/stok işi kuyruğa alındı.');
});

test('refused publications are found by their filter, with their reasons and the actions they allow', async ({ page, server }) => {
  seedListings(server.dataDir);
  // "Keten Gömlek": an update refused in part, still listed; "Yün Atkı": a first send refused whole, never listed.
  execFileSync('sqlite3', [
    ...sqliteFold,
    path.join(server.dataDir, 'profiles', 'default', 'quorrin.sqlite'),
    `UPDATE product_marketplace_syncs SET last_publish_status = 'partial',
       last_publish_message = 'Hatalı kalemler (1): 8690001; Beden değeri geçersiz' WHERE product_id = 1;
     UPDATE product_marketplace_syncs SET last_publish_status = 'failed', is_managed = 1,
       last_publish_message = 'Marka eşleşmesi pazaryerinde geçersiz', external_product_id = NULL,
       marketplace_sale_price = NULL, marketplace_stock_quantity = NULL, marketplace_listing_status = NULL
       WHERE product_id = 2;`,
  ]);
  const frame = new AppFrame(page);
  await frame.open(server.url);
  // The dashboard counts them as critical, not "Temiz".
  const dashboard = new DashboardPage(page);
  await expect(dashboard.signal('Kritik')).toContainText('2');
  await expect(dashboard.signal('Kritik')).toContainText('Hatalı yayın var');

  const matrix = new PublicationsPage(page);
  await matrix.open();
  const filters = page.getByRole('group', { name: 'Yayın durumu filtresi' });
  await expect(filters).toContainText('Hatalı gönderim 2');
  await filters.getByRole('button', { name: /Hatalı gönderim/ }).click();
  await expect(page.getByTestId(/^cell-\d+-1$/)).toHaveCount(2);

  const partial = matrix.cell(1, 1);
  // The marketplace's reason first; the refused item's barcode stays in the cell's title.
  await expect(partial.getByTestId('publish-failure-reason')).toHaveText('Beden değeri geçersiz');
  await expect(partial.getByTestId('publish-failure-reason')).toHaveAttribute('title', 'Beden değeri geçersiz · Hatalı kalemler (1): 8690001');
  await expect(partial.getByRole('button', { name: 'Fiyat/Stok' })).toBeVisible();

  const refused = matrix.cell(2, 1);
  await expect(refused.getByTestId('publish-failure-reason')).toHaveText('Marka eşleşmesi pazaryerinde geçersiz');
  await expect(refused.getByRole('button', { name: 'Tekrar Gönder' })).toBeVisible();
  await expect(refused.getByRole('button', { name: 'Fiyat/Stok' })).toHaveCount(0);
  await expect(refused.getByRole('button', { name: /Satışa (Aç|Kapat)/ })).toHaveCount(0);

  // Resending a product that is not ready lists what is missing and leads to the readiness tab.
  await refused.getByRole('button', { name: 'Tekrar Gönder' }).click();
  const error = refused.getByRole('alert');
  await expect(error).toContainText('Ürün gönderime hazır değil:');
  await expect(error.getByRole('listitem').first()).toBeVisible();
  await expect(error).not.toContainText('["');
  await error.getByRole('button', { name: 'Gönderim Hazırlığı sekmesini aç' }).click();
  await expect(page.getByRole('heading', { name: 'Trendyol Yönetimi', level: 1 })).toBeVisible();
});

test('a product whose content changed since its accepted send is found by its filter and offers its content send', async ({ page, server }) => {
  seedListings(server.dataDir);
  // "Keten Gömlek" was accepted with another title than it has now.
  execFileSync('sqlite3', [
    ...sqliteFold,
    path.join(server.dataDir, 'profiles', 'default', 'quorrin.sqlite'),
    `UPDATE product_marketplace_syncs SET accepted_content_hash = 'eski' WHERE product_id = 1;`,
  ]);
  const frame = new AppFrame(page);
  await frame.open(server.url);
  const matrix = new PublicationsPage(page);
  await matrix.open();
  const filters = page.getByRole('group', { name: 'Yayın durumu filtresi' });
  await expect(filters).toContainText('İçerik farklı 1');
  await filters.getByRole('button', { name: /İçerik farklı/ }).click();
  await expect(page.getByTestId(/^cell-\d+-1$/)).toHaveCount(1);
  const shirt = matrix.cell(1, 1);
  await expect(shirt.getByTestId('content-differs')).toHaveText('İçerik farklı');
  await expect(shirt.getByRole('button', { name: 'İçeriği gönder' })).toBeVisible();
});
