// The local master data pages: brands, the category tree and the option dictionary.

import { expect, test } from './fixtures';
import { AppFrame } from './pages/AppFrame';
import { LocalCatalogPage } from './pages/LocalCatalogPage';

test('a brand is added, renamed and deleted after confirmation', async ({ page, server }) => {
  const frame = new AppFrame(page);
  const catalog = new LocalCatalogPage(page);
  await frame.open(server.url);
  await frame.navEntry('Markalar').click();
  await expect(page.getByText('Henüz marka yok.')).toBeVisible();

  await catalog.addBrand('  Nike ');
  await catalog.expectMessage('Marka kaydedildi.');
  await expect(catalog.row('Nike')).toContainText('0');

  await catalog.renameBrand('Nike', 'Nike Sportswear');
  await catalog.expectMessage('Marka güncellendi.');
  await expect(catalog.row('Nike Sportswear')).toBeVisible();

  await catalog.row('Nike Sportswear').getByRole('button', { name: 'Sil' }).click();
  await expect(catalog.dialog).toBeVisible();
  await catalog.dialog.getByRole('button', { name: 'Vazgeç' }).click();
  await expect(catalog.row('Nike Sportswear')).toBeVisible();
  await catalog.row('Nike Sportswear').getByRole('button', { name: 'Sil' }).click();
  await catalog.dialog.getByRole('button', { name: 'Sil' }).click();
  await catalog.expectMessage('Marka silindi.');
  await expect(page.getByText('Henüz marka yok.')).toBeVisible();
});

test('a category tree never offers a move under its own subtree', async ({ page, server }) => {
  const frame = new AppFrame(page);
  const catalog = new LocalCatalogPage(page);
  await frame.open(server.url);
  await frame.navEntry('Kategoriler').click();

  await catalog.addCategory('A');
  await catalog.expectMessage('Kategori kaydedildi.');
  await catalog.addCategory('B', 'A');
  await expect(catalog.row('A > B')).toBeVisible();

  // A may not move under B: B is not offered
  const parentOfA = await catalog.editCategory('A');
  await expect(parentOfA.locator('option')).toHaveText(['Ana kategori']);
  await page.getByRole('button', { name: 'İptal' }).click();

  // B moves to the root
  const parentOfB = await catalog.editCategory('A > B');
  await expect(parentOfB.locator('option')).toHaveText(['Ana kategori', 'A']);
  await parentOfB.selectOption({ label: 'Ana kategori' });
  await page.locator('.local-catalog-table').getByRole('button', { name: 'Kaydet' }).click();
  await catalog.expectMessage('Kategori güncellendi.');
  await expect(page.locator('.local-catalog-table tbody tr')).toHaveCount(2);
  await expect(catalog.row('A > B')).toHaveCount(0);
  await expect(page.locator('.local-catalog-table tbody tr').nth(1)).toContainText('B');
});

test('an option "Renk" takes the value "Siyah"', async ({ page, server }) => {
  const frame = new AppFrame(page);
  const catalog = new LocalCatalogPage(page);
  await frame.open(server.url);
  await frame.navEntry('Seçenekler').click();

  await catalog.addOption('Renk');
  await catalog.expectMessage('Seçenek kaydedildi.');
  await catalog.addValue('Renk', 'Siyah');
  await catalog.expectMessage('Seçenek değeri kaydedildi.');
  await expect(catalog.optionCard('Renk')).toContainText('Siyah');
  await expect(catalog.optionCard('Renk')).toContainText('10 değer');

  await catalog.addOption('Mevsim');
  await catalog.addValue('Mevsim', 'Yaz');
  await expect(catalog.optionCard('Mevsim')).toContainText('1 değer');
  await expect(catalog.optionCard('Mevsim')).toContainText('Yaz');
});

test('a 250-letter unbroken category name, the longest it may be, clips in its row at 1,120 px', async ({ page, server }) => {
  await page.setViewportSize({ width: 1120, height: 720 });
  const frame = new AppFrame(page);
  const catalog = new LocalCatalogPage(page);
  await frame.open(server.url);
  await frame.navEntry('Kategoriler').click();

  const name = 'A'.repeat(250);
  await catalog.addCategory(name);
  await catalog.expectMessage('Kategori kaydedildi.');
  await expect(catalog.row(name).locator(`[title="${name}"]`)).toBeVisible();
  expect(await page.evaluate(() => document.documentElement.scrollWidth)).toBeLessThanOrEqual(1120);
  await expect(catalog.row(name).getByRole('button', { name: 'Düzenle' })).toBeInViewport();
});
