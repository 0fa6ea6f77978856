// A product made by hand: options, a quick-added brand and category, two images (one
// uploaded to a loopback storage), then found, edited, extended and deleted in the pool.

import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { expect, test } from './fixtures';
import { startBunnyStorage } from './fakes/bunnyStorage';
import { AppFrame } from './pages/AppFrame';
import { ManualProductPage } from './pages/ManualProductPage';
import { ProductPoolPage } from './pages/ProductPoolPage';

test.use({ keyring: true });

const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=',
  'base64',
);

test('a manual product with Renk/Beden and two images is edited, extended and deleted in the pool', async ({
  page,
  server,
}) => {
  const storage = await startBunnyStorage();
  try {
    writeFileSync(path.join(server.dataDir, 'settings.json'), JSON.stringify({ bunny_storage_base_url: storage.baseUrl }));
    await server.invoke('save_bunny_settings', {
      request: { storage_zone: 'velmora', storage_region: null, pull_zone_url: 'https://cdn.example.com/', access_key: 'e2e-key' },
    });
    let created: Record<string, unknown> | null = null;
    page.on('request', (request) => {
      if (request.url().includes('/ipc/create_manual_product')) created = request.postDataJSON().request;
    });

    const frame = new AppFrame(page);
    const pool = new ProductPoolPage(page);
    const manual = new ManualProductPage(page);
    await frame.open(server.url);
    await pool.open();
    await expect(page.getByText('Henüz import edilmiş ürün yok.')).toBeVisible();
    await pool.topButton('Ürün Ekle').click();
    await manual.expectOpen();

    await manual.field('Ürün adı').fill('Keten Gömlek');
    await expect(manual.field('Marka')).toHaveAttribute('placeholder', 'Yeni marka girin');
    await manual.quickAdd('Marka', 'Nova');
    await expect(manual.message).toHaveText('Marka eklendi.');
    await expect(manual.field('Marka')).toHaveValue('Nova');
    await manual.quickAdd('Kategori', 'Giyim>Erkek > Gömlek');
    await expect(manual.message).toHaveText('Kategori eklendi.');
    await expect(manual.field('Kategori')).toHaveValue('Giyim > Erkek > Gömlek');

    await manual.field('Satış fiyatı').fill('99,9');
    await manual.field('Stok').fill('5');
    await expect(manual.field('Satış fiyatı')).toHaveValue('99,90');

    // Two option names; a value of blanks is refused with the option's name.
    await manual.optionChoice('Renk').click();
    await manual.optionChoice('Beden').click();
    await expect(manual.optionChoice('Renk')).toHaveClass(/\bselected\b/);
    await manual.field('Renk').fill('Beyaz');
    await manual.field('Beden').fill('  ');

    // The first image is uploaded, the second typed.
    await manual.form.getByLabel('Görsel 1 dosyası').setInputFiles({ name: 'on.png', mimeType: 'image/png', buffer: PNG });
    await expect(manual.message).toHaveText('Görsel Bunny üzerine yüklendi.');
    await expect(manual.field('Görsel 1')).toHaveValue(/^https:\/\/cdn\.example\.com\/products\/\d+-on-.+\.png$/);
    expect(storage.uploads[0]!.accessKey).toBe('e2e-key');
    await manual.form.getByRole('button', { name: 'Görsel Ekle' }).click();
    await manual.field('Görsel 2').fill('https://cdn.example.com/arka.jpg');

    await page.screenshot({ path: test.info().outputPath('manual-product.png'), fullPage: true });
    await manual.submit.click();
    await expect(manual.message).toHaveText('Beden değeri girilmeli.');
    await expect(manual.message).toHaveClass(/\bdanger\b/);
    await manual.field('Beden').fill('M');
    await manual.submit.click();

    // Back in the pool, the new product is selected.
    await expect(pool.heading).toBeVisible();
    const row = pool.row('Keten Gömlek');
    await expect(row).toHaveClass(/\bselected\b/);
    await expect(row).toContainText('Nova');
    await expect(row).toContainText('Giyim > Erkek > Gömlek');
    await expect(row).toContainText('99,90 TL');
    await page.setViewportSize({ width: 1120, height: 760 });
    await page.screenshot({ path: test.info().outputPath('pool.png') });
    expect(created).toMatchObject({
      name: 'Keten Gömlek',
      option_1_name: 'Renk',
      option_1_value: 'Beyaz',
      option_2_name: 'Beden',
      option_2_value: 'M',
      sale_price: 99.9,
      stock_quantity: 5,
      variants: null,
      image_urls: [expect.stringMatching(/^https:\/\/cdn\.example\.com\/products\//), 'https://cdn.example.com/arka.jpg'],
    });
    expect(created!.group_code).toMatch(/^MAN-[0-9A-Z]+-[0-9A-Z]{6}$/);

    // The price is edited the Turkish way.
    await pool.rowButton('Keten Gömlek', 'Düzenle').click();
    await expect(pool.field('Ürün görseli')).toHaveValue(/^https:\/\/cdn\.example\.com\/products\//);
    // Every image of the product is listed in its order.
    await expect(pool.dialog.getByText('Ürünün tüm görselleri (2)')).toBeVisible();
    const stored = pool.dialog.locator('.stored-image');
    await expect(stored).toHaveCount(2);
    await expect(stored.nth(1)).toContainText('https://cdn.example.com/arka.jpg');
    await expect(stored.nth(1).getByRole('img', { name: 'Görsel 2' })).toHaveAttribute('src', 'https://cdn.example.com/arka.jpg');
    await expect(pool.field('Satış fiyatı')).toHaveValue('99,90');
    await page.screenshot({ path: test.info().outputPath('product-dialog.png') });
    await pool.field('Satış fiyatı').fill('1.234,5');
    await pool.dialogButton('Ürünü Kaydet').click();
    await expect(pool.dialog).toHaveCount(0);
    await expect(row).toContainText('1.234,50 TL');

    // A second variant.
    await pool.rowButton('Keten Gömlek', 'Varyant Ekle').click();
    await expect(pool.field('Stok')).toHaveValue('5');
    await pool.field('Renk').fill('Siyah');
    await pool.field('Beden').fill('L');
    await pool.dialogButton('Varyantı Kaydet').click();
    await expect(pool.dialog).toHaveCount(0);
    await expect(pool.totals).toHaveText('1 ürün / 2 varyant / 10 stok');
    await pool.rowButton('Keten Gömlek', 'Varyantlar').click();
    await expect(pool.variantRows()).toHaveCount(2);
    await expect(pool.variantRows().nth(0)).toContainText('Renk: Beyaz / Beden: M');
    await expect(pool.variantRows().nth(1)).toContainText('Renk: Siyah / Beden: L');
    await pool.dialogButton('Kapat').click();

    // Deleted through the confirmation.
    await pool.rowButton('Keten Gömlek', 'Sil').click();
    await page.getByRole('dialog', { name: 'Ürün sil' }).getByRole('button', { name: 'Sil', exact: true }).click();
    await expect(pool.message).toHaveText('1 ürün silindi.');
    await expect(page.getByText('Henüz import edilmiş ürün yok.')).toBeVisible();
  } finally {
    await storage.close();
  }
});
