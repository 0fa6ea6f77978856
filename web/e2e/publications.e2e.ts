// The publication matrix shows every listing against the verified accounts, and its
// management switch takes a listing out of Velmora's hands.

import { expect, test } from './fixtures';
import { AppFrame } from './pages/AppFrame';
import { seedListings } from './seed';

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
  await expect(page.getByTestId('publication-message')).toHaveText(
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
