// The catalogue mapping view on a Trendyol-sized catalogue: brands and categories beyond
// the first 500 are found by typing (Turkish letters folded), a typed name is saved as the
// synced entry's id, and a name that no synced entry has is refused.

import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { expect, test } from './fixtures';
import { startTrendyol, type FakeTrendyol } from './fakes/trendyol';
import { largeTrendyolBrands, largeTrendyolCategories } from './fakes/trendyolCatalogue';
import { AppFrame } from './pages/AppFrame';
import { CatalogMappingPage } from './pages/CatalogMappingPage';
import { seedCatalogue } from './seed';
import { sqliteFold } from './sqliteShell';

test.use({ keyring: true });

const SELLER = '895613';
const KEY = 'ty-key-123';
const SECRET = 'ty-secret-456';

let trendyol: FakeTrendyol;

test.beforeEach(async () => {
  trendyol = await startTrendyol({
    supplierId: SELLER,
    apiKey: KEY,
    apiSecret: SECRET,
    categories: largeTrendyolCategories(),
    brands: largeTrendyolBrands(),
    categoryAttributes: { 10500: [{ id: 47, name: 'Renk', required: true, allowCustom: true }] },
  });
});

test.afterEach(async () => {
  await trendyol.close();
});

test('a brand and a category beyond the first 500 are found by typing and saved by id', async ({ page, server }) => {
  seedCatalogue(server.dataDir);
  execFileSync('sqlite3', [...sqliteFold,
    path.join(server.dataDir, 'profiles', 'default', 'quorrin.sqlite'),
    `UPDATE products SET brand = 'Şahin', category_path = 'Bakım';`,
  ]);
  await server.invoke('save_marketplace_account', {
    request: {
      id: null,
      marketplace_id: 1,
      name: 'Trendyol Mağazası',
      credentials: JSON.stringify({ api_key: KEY, api_secret: SECRET }),
      settings: JSON.stringify({ catalog_mode: 'live', base_url: trendyol.baseUrl, supplier_id: SELLER, auth_type: 'basic' }),
      is_active: true,
    },
  });
  const frame = new AppFrame(page);
  const mapping = new CatalogMappingPage(page);
  await frame.open(server.url);
  await frame.navEntry('Katalog Eşleştirme').click();
  await mapping.chooseMarketplace('Trendyol');
  await mapping.syncButton.click();
  await mapping.expectMessage('Trendyol katalog önbelleği güncellendi: 562 kategori, 1205 marka. Adapter: trendyol, hesap #1.');

  // The first 500 brands by name hold none with a Turkish initial; typing asks the whole cache.
  const brands = page.locator('#catalog-brand-targets option');
  await expect(brands).toHaveCount(500);
  await expect(page.locator('#catalog-brand-targets option[value="9001"]')).toHaveCount(0);
  const brand = mapping.form('Marka Eşleştir');
  const brandTarget = brand.getByLabel('Pazaryeri marka ID / adı');
  await brandTarget.pressSequentially('ŞAHİN');
  await expect(brands).toHaveCount(1);
  await expect(brands.first()).toHaveAttribute('value', '9001');
  await expect(brands.first()).toHaveAttribute('label', 'Şahin Örme');

  await brandTarget.fill('Şahin Örme');
  await brand.getByRole('button', { name: 'Kaydet' }).click();
  await mapping.expectMessage('Marka eşleştirmesi kaydedildi.');
  await expect(mapping.table('Marka Eşleşmeleri')).toContainText('Şahin9001Onaylı');

  // A name no synced brand has is refused and nothing is stored.
  await brandTarget.fill('Kuzey Moda');
  await brand.getByRole('button', { name: 'Kaydet' }).click();
  await mapping.expectMessage('Pazaryeri markası bulunamadı: "Kuzey Moda". Katalog cache\'teki bir markayı seçin.');
  await expect(mapping.table('Marka Eşleşmeleri').locator('tr')).toHaveCount(1);

  // A category path past the first 500 paths, typed in lower case without Turkish letters.
  const category = mapping.form('Kategori Eşleştir');
  const categoryTarget = category.getByLabel('Pazaryeri kategori ID / adı');
  await categoryTarget.fill('urun bakim urunu 10500');
  const categories = page.locator('#catalog-category-targets option');
  await expect(categories).toHaveCount(1);
  await expect(categories.first()).toHaveAttribute('label', 'Ürün Bakım > Ürün Bakım Ürünü 10500');
  await category.getByRole('button', { name: 'Kaydet' }).click();
  await mapping.expectMessage('Kategori eşleştirmesi kaydedildi.');
  await expect(mapping.table('Kategori Eşleşmeleri')).toContainText('Bakım10500active');
});
