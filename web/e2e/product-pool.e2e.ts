// The product pool: editing a product's first variant, adding a variant, deleting after
// confirmation, and the read-only pool of a profile that reads a main catalogue.

import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { expect, test } from './fixtures';
import { AppFrame } from './pages/AppFrame';
import { ProductPoolPage } from './pages/ProductPoolPage';
import { seedCatalogue } from './seed';
import { sqliteFold } from './sqliteShell';

test('an edit dialog with changes asks before Escape, its close button or Vazgeç throw them away', async ({ page, server }) => {
  seedCatalogue(server.dataDir);
  const frame = new AppFrame(page);
  const pool = new ProductPoolPage(page);
  await frame.open(server.url);
  await pool.open();
  const question = pool.dialog.getByRole('group', { name: 'Kaydedilmemiş değişiklikler' });

  // Untouched, Escape closes at once.
  await pool.rowButton('Keten Gömlek', 'Düzenle').click();
  await expect(pool.field('Satış fiyatı')).toHaveValue('499,90');
  await page.keyboard.press('Escape');
  await expect(pool.dialog).toHaveCount(0);

  // Typed while the variant still loads: the change counts at once.
  let answerVariants: () => void = () => {};
  const variantsHeld = new Promise<void>((resolve) => (answerVariants = resolve));
  await page.route('**/ipc/list_product_variants', async (route) => {
    await variantsHeld;
    await route.continue();
  });
  await pool.rowButton('Keten Gömlek', 'Düzenle').click();
  await pool.field('Ürün adı').fill('Keten Gömlek Yeni');
  await page.keyboard.press('Escape');
  await expect(question).toContainText('Kaydedilmemiş değişiklikler var.');
  await question.getByRole('button', { name: 'Düzenlemeye Dön' }).click();
  answerVariants();
  await expect(pool.field('Satış fiyatı')).toHaveValue('499,90');
  await expect(pool.field('Ürün adı')).toHaveValue('Keten Gömlek Yeni');
  for (const cancel of [
    () => page.keyboard.press('Escape'),
    () => pool.dialogButton('Kapat').click(),
    () => pool.dialogButton('Vazgeç').click(),
  ]) {
    await cancel();
    await expect(question).toContainText('Kaydedilmemiş değişiklikler var.');
    await expect(question.getByRole('button', { name: 'Düzenlemeye Dön' })).toBeFocused();
    await question.getByRole('button', { name: 'Düzenlemeye Dön' }).click();
    await expect(question).toHaveCount(0);
    await expect(pool.field('Ürün adı')).toHaveValue('Keten Gömlek Yeni');
  }
  // Escape at the question goes back to the form; "Değişiklikleri At" closes without a save.
  await page.keyboard.press('Escape');
  await page.keyboard.press('Escape');
  await expect(question).toHaveCount(0);
  await expect(pool.field('Ürün adı')).toHaveValue('Keten Gömlek Yeni');
  await page.keyboard.press('Escape');
  await question.getByRole('button', { name: 'Değişiklikleri At' }).click();
  await expect(pool.dialog).toHaveCount(0);
  await expect(pool.row('Keten Gömlek')).toBeVisible();
  await expect(page.getByText('Keten Gömlek Yeni')).toHaveCount(0);

  // The variant dialog asks the same.
  await pool.rowButton('Keten Gömlek', 'Varyant Ekle').click();
  await pool.field('Varyant kodu').fill('KG-1-S-L');
  await page.keyboard.press('Escape');
  await expect(question).toBeVisible();
});

test('a product is edited, takes a variant and is deleted after confirmation', async ({ page, server }) => {
  seedCatalogue(server.dataDir);
  const frame = new AppFrame(page);
  const pool = new ProductPoolPage(page);
  await frame.open(server.url);
  await pool.open();
  await expect(pool.rows).toHaveCount(2);
  await expect(pool.totals).toHaveText('2 ürün / 1 varyant / 7 stok');
  await expect(pool.row('Keten Gömlek')).toContainText('499,90 TL');
  await expect(pool.row('Yün Atkı')).toContainText('Pasif');
  await expect(pool.row('Keten Gömlek')).toContainText('Pazaryerine çıkmadı');

  // The product dialog fills from the first variant; the price is entered the Turkish way.
  await pool.rowButton('Keten Gömlek', 'Düzenle').click();
  await expect(pool.dialog).toBeVisible();
  await expect(pool.field('Satış fiyatı')).toHaveValue('499,90');
  await expect(pool.field('Ürün görseli')).toHaveValue('https://cdn.example.com/kg.jpg');
  await pool.field('Satış fiyatı').fill('1.234,5');
  await pool.field('Stok').click();
  await expect(pool.field('Satış fiyatı')).toHaveValue('1.234,50');
  await pool.field('Garanti süresi').fill('24');
  await pool.dialogButton('Ürünü Kaydet').click();
  await expect(pool.dialog).toHaveCount(0);
  await expect(pool.row('Keten Gömlek')).toContainText('1.234,50 TL');
  await expect(pool.row('Keten Gömlek')).toHaveClass(/\bselected\b/);
  await expect(pool.message).toHaveText('Ürün kaydedildi.');

  // A new variant starts from the first variant's stock and image.
  await pool.rowButton('Keten Gömlek', 'Varyant Ekle').click();
  await expect(pool.dialog.getByRole('heading', { name: 'Varyant Ekle' })).toBeVisible();
  await expect(pool.field('Stok')).toHaveValue('7');
  await expect(pool.field('Varyant görseli')).toHaveValue('https://cdn.example.com/kg-v.jpg');
  await pool.field('Varyant kodu').fill('KG-1-S-L');
  await pool.field('Renk').fill('Siyah');
  await pool.field('Beden').fill('L');
  await pool.dialogButton('Varyantı Kaydet').click();
  await expect(pool.dialog).toHaveCount(0);
  await expect(pool.totals).toHaveText('2 ürün / 2 varyant / 14 stok');
  await expect(pool.message).toHaveText('Varyant kaydedildi.');

  // The variant list shows both, with their options.
  await pool.rowButton('Keten Gömlek', 'Varyantlar').click();
  await expect(pool.variantRows()).toHaveCount(2);
  await expect(pool.variantRows().nth(1)).toContainText('Renk: Siyah / Beden: L');
  await expect(pool.variantRows().nth(1)).toContainText('Aktif');
  await expect(pool.variantRows().nth(1)).not.toContainText('active');
  await page.keyboard.press('Escape');
  await expect(pool.dialog).toHaveCount(0);

  // A product without variants gets its first one from the product dialog; its code is
  // the group code or the product code.
  await pool.rowButton('Yün Atkı', 'Düzenle').click();
  await expect(pool.field('Satış fiyatı')).toHaveValue('');
  await pool.field('Satış fiyatı').fill('150');
  await pool.dialogButton('Ürünü Kaydet').click();
  await expect(pool.dialog).toHaveCount(0);
  await expect(pool.row('Yün Atkı')).toContainText('150,00 TL');
  await pool.rowButton('Yün Atkı', 'Varyantlar').click();
  await expect(pool.variantRows().first()).toContainText('YA-GRP');
  await expect(pool.variantRows().first().locator('td').nth(3)).toHaveText('-');
  await pool.dialogButton('Kapat').click();

  // Deleting asks first; "Vazgeç" keeps the product.
  await pool.rowButton('Keten Gömlek', 'Sil').click();
  const confirm = page.getByRole('dialog', { name: 'Ürün sil' });
  await expect(confirm).toContainText('Seçili ürün ve bağlı varyantları silinecek.');
  await confirm.getByRole('button', { name: 'Vazgeç' }).click();
  await expect(pool.rows).toHaveCount(2);
  await pool.rowButton('Keten Gömlek', 'Sil').click();
  await confirm.getByRole('button', { name: 'Sil', exact: true }).click();
  await expect(pool.message).toHaveText('1 ürün silindi.');
  await expect(pool.rows).toHaveCount(1);
  await expect(pool.totals).toHaveText('1 ürün / 1 varyant / 0 stok');
});

test('a profile that reads a main catalogue sees the pool read-only', async ({ page, server }) => {
  seedCatalogue(server.dataDir);
  const longName = 'A'.repeat(300);
  execFileSync('sqlite3', [...sqliteFold,
    path.join(server.dataDir, 'profiles', 'default', 'quorrin.sqlite'),
    `UPDATE products SET name = '${longName}' WHERE id = 2`,
  ]);
  const overview = await server.invoke<{ profiles: { id: number; code: string }[] }>('list_profiles');
  const main = overview.profiles.find((p) => p.code === 'default')!;
  await server.invoke('create_profile', {
    request: { name: 'Bayi', catalog_scope: 'main_catalog', main_catalog_profile_id: main.id },
  });
  const created = await server.invoke<{ profiles: { id: number; code: string }[] }>('list_profiles');
  await server.invoke('activate_profile', { request: { profile_id: created.profiles.find((p) => p.code === 'bayi')!.id } });

  const frame = new AppFrame(page);
  const pool = new ProductPoolPage(page);
  await frame.open(server.url);
  await pool.open();
  await expect(pool.readOnlyNotice).toHaveText(
    'Bu profil ana katalogdan ürün kullanıyor. Ürün adı, kategori, marka, varyant, fiyat/stok ana verisi ve silme işlemleri sadece ana katalog profilinde düzenlenebilir.',
  );
  await expect(pool.rows).toHaveCount(2);
  await expect(pool.topButton('Ürün Ekle')).toHaveCount(0);
  await expect(pool.topButton(/Sil$/)).toHaveCount(0);
  await expect(pool.topButton('Yenile')).toBeEnabled();
  for (const label of ['Düzenle', 'Varyant Ekle', 'Sil'] as const) {
    await expect(pool.rowButton('Keten Gömlek', label)).toHaveCount(0);
  }
  await pool.rowButton('Keten Gömlek', 'Varyantlar').click();
  await expect(pool.variantRows()).toHaveCount(1);
  await expect(pool.variantRows().first()).toContainText('Salt okunur');
  await expect(pool.dialog.getByRole('button', { name: 'Düzenle' })).toHaveCount(0);
  await pool.dialogButton('Kapat').click();

  // At the smallest window a 300-letter name clips inside its row.
  await page.setViewportSize({ width: 1120, height: 720 });
  await expect(pool.row(longName)).toBeVisible();
  expect(await page.evaluate(() => document.documentElement.scrollWidth)).toBeLessThanOrEqual(1120);
  await expect(pool.rowButton(longName, 'Varyantlar')).toBeInViewport();
});

test('a cut pool shows its first page, then the totals of every product', async ({ page, server }) => {
  seedCatalogue(server.dataDir);
  // 203 more products, each with one variant of stock 2: 205 products, 204 variants, 413 stock.
  execFileSync('sqlite3', [...sqliteFold,
    path.join(server.dataDir, 'profiles', 'default', 'quorrin.sqlite'),
    `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 203)
     INSERT INTO products (id, supplier_id, xml_source_id, name, status, created_at, updated_at)
       SELECT 100 + i, 1, 1, 'Toplu ' || i, 'active', 'c', 'u' FROM n;
     INSERT INTO product_variants (product_id, external_variant_code, sale_price, currency, stock_quantity, status, created_at, updated_at)
       SELECT id, 'T-' || id, 10, 'TRY', 2, 'active', 'c', 'u' FROM products WHERE id >= 100;`,
  ]);
  const frame = new AppFrame(page);
  const pool = new ProductPoolPage(page);
  await frame.open(server.url);
  await pool.open();
  await expect(pool.rows).toHaveCount(200);
  await expect(pool.totals).toHaveText('ilk 200 / 205 ürün / 204 varyant / 413 stok');

  // A refresh redraws the page whole: a reader at the last row stays where they were.
  const last = pool.rows.last();
  await last.scrollIntoViewIfNeeded();
  const before = (await last.boundingBox())!.y;
  // Clicked from the page: the button is at the top and the reader stays down.
  await pool.topButton('Yenile').evaluate((button: HTMLButtonElement) => button.click());
  await expect(pool.topButton('Yenile')).toBeEnabled();
  await expect(pool.totals).toHaveText('ilk 200 / 205 ürün / 204 varyant / 413 stok');
  expect((await last.boundingBox())!.y).toBe(before);

  // A selected row far down the page is scrolled to again when the pool is opened anew.
  const far = pool.rows.nth(180);
  const farName = (await far.locator('strong.product-name').textContent())!;
  await far.click();
  await frame.navEntry('Genel Bakış').click();
  await pool.open();
  await expect(pool.row(farName)).toBeInViewport();
});

test('the product dialog writes only what the seller changed, on every variant', async ({ page, server }) => {
  seedCatalogue(server.dataDir);
  // The first variant has no code of its own and a price finer than the field shows; a
  // second variant carries the same option name.
  execFileSync('sqlite3', [...sqliteFold,
    path.join(server.dataDir, 'profiles', 'default', 'quorrin.sqlite'),
    `UPDATE product_variants SET external_variant_code = NULL, sale_price = 421.255 WHERE product_id = 1;
     INSERT INTO product_variants (product_id, external_variant_code, sku, option_1_name, option_1_value, option_2_name, option_2_value,
       sale_price, currency, stock_quantity, status, created_at, updated_at) VALUES
       (1, 'KG-1-S-L', 'KG-S-L', 'Renk', 'Siyah', 'Beden', 'L', 520, 'TRY', 2, 'active', 'c', 'u');`,
  ]);
  type Variant = { option_1_name: string | null; external_variant_code: string | null; sale_price: number; hand_edited_fields: string | null };
  const variants = () => server.invoke<Variant[]>('list_product_variants', { productId: 1 });
  const frame = new AppFrame(page);
  const pool = new ProductPoolPage(page);
  await frame.open(server.url);
  await pool.open();

  await pool.rowButton('Keten Gömlek', 'Düzenle').click();
  await expect(pool.field('Satış fiyatı')).toHaveValue('421,26');
  await pool.field('Seçenek 1').fill('Renk Adı');
  await pool.dialogButton('Ürünü Kaydet').click();
  await expect(pool.dialog).toHaveCount(0);
  let rows = await variants();
  expect(rows.map((row) => row.option_1_name)).toEqual(['Renk Adı', 'Renk Adı']);
  // The product code did not become the first variant's code, the price was not rounded,
  // and nothing was recorded as set by hand.
  expect(rows[0]).toMatchObject({ external_variant_code: null, sale_price: 421.255 });
  expect(rows.map((row) => row.hand_edited_fields)).toEqual([null, null]);

  await pool.rowButton('Keten Gömlek', 'Varyantlar').click();
  await expect(pool.variantRows().nth(1)).toContainText('Renk Adı: Siyah / Beden: L');
  await pool.dialogButton('Kapat').click();

  // A changed stock is the one field written by hand.
  await pool.rowButton('Keten Gömlek', 'Düzenle').click();
  await expect(pool.field('Stok')).toHaveValue('7');
  await pool.field('Stok').fill('9');
  await pool.dialogButton('Ürünü Kaydet').click();
  await expect(pool.dialog).toHaveCount(0);
  rows = await variants();
  expect(rows[0]).toMatchObject({ external_variant_code: null, sale_price: 421.255, hand_edited_fields: 'stock_quantity' });
});
