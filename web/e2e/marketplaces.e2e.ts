// The marketplace accounts view against a loopback Trendyol: connecting with a bad and
// then a good key, the catalogue cache with its progress, the four mappings, and the
// Trendyol syncs of the local catalogue. The keys go to a real keyring.

import { execFileSync } from 'node:child_process';
import path from 'node:path';
import type { Page } from '@playwright/test';
import { expect, test, type TestServer } from './fixtures';
import { startTrendyol, type FakeTrendyol } from './fakes/trendyol';
import { AppFrame } from './pages/AppFrame';
import { CatalogMappingPage } from './pages/CatalogMappingPage';
import { MarketplacesPage } from './pages/MarketplacesPage';
import { seedCatalogue } from './seed';
import { saveTrendyolDraft } from './trendyolSetup';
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
    categories: [
      {
        id: 100,
        name: 'Giyim',
        subCategories: [
          { id: 101, name: 'Kadın Giyim', subCategories: [] },
          { id: 102, name: 'Erkek Giyim', subCategories: [] },
        ],
      },
    ],
    brands: [
      { id: 5001, name: 'Nike' },
      { id: 5002, name: 'Mavi' },
    ],
    categoryAttributes: {
      101: [
        {
          id: 338,
          name: 'Beden',
          required: true,
          varianter: true,
          valuesOnOwnPath: true,
          values: [
            { id: 6980, name: 'S' },
            { id: 6981, name: 'M' },
          ],
        },
        { id: 47, name: 'Renk', required: true, allowCustom: true },
      ],
      102: [{ id: 343, name: 'Cinsiyet', required: true, values: [{ id: 4294, name: 'Erkek' }] }],
    },
  });
});

test.afterEach(async () => {
  await trendyol.close();
});

async function expectNoSidewaysScroll(page: Page) {
  for (const size of [
    { width: 1120, height: 720 },
    { width: 1280, height: 820 },
  ]) {
    await page.setViewportSize(size);
    const overflow = await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
    expect(overflow, `no sideways scroll at ${size.width}px`).toBeLessThanOrEqual(0);
  }
}

async function connect(page: Page, marketplaces: MarketplacesPage) {
  await marketplaces.openTrendyol();
  await marketplaces.connect({ seller: SELLER, key: KEY, secret: SECRET });
  await marketplaces.expectMessage('API bilgileri doğrulandı. Varsayılan ayarları tamamlayın.');
  await expect(page.getByRole('form', { name: 'Trendyol Varsayılanları' })).toBeVisible();
}

/** The app opened on a Trendyol draft the seller then connects with the right key. */
async function openConnected(page: Page, server: TestServer) {
  await saveTrendyolDraft(server, trendyol.baseUrl);
  const frame = new AppFrame(page);
  const marketplaces = new MarketplacesPage(page);
  await frame.open(server.url);
  await frame.navEntry('Pazaryerleri').click();
  await connect(page, marketplaces);
  return { frame, marketplaces, mapping: new CatalogMappingPage(page) };
}

test('without an account the Trendyol card connects from the Trendyol draft', async ({ page, server }) => {
  const frame = new AppFrame(page);
  const marketplaces = new MarketplacesPage(page);
  await frame.open(server.url);
  await frame.navEntry('Pazaryerleri').click();
  await expect(marketplaces.channel('trendyol')).toContainText('Bağlı değil');
  await expect(marketplaces.channel('trendyol')).toContainText('0/5');

  await marketplaces.channel('trendyol').getByRole('button', { name: 'Bağlan' }).click();
  await expect(marketplaces.connectionForm.getByRole('status')).toHaveText(
    'Trendyol canlı ürün, fiyat/stok ve toplu işlem ayar taslağı uygulandı.',
  );
  await expect(marketplaces.connectionForm.getByLabel('Hesap adı')).toHaveValue('Trendyol Mağazası');
  await expect(marketplaces.connectionForm.getByLabel('Trendyol API anahtarı')).toHaveAttribute('placeholder', 'API Key');
  await expect(marketplaces.tab('Bağlantı Bilgileri')).toBeEnabled();
  for (const label of ['Varsayılanlar', 'Gönderim Hazırlığı', 'Yayındaki Ürünleri İçeri Al', 'Eşleştirmeler', 'Loglar'])
    await expect(marketplaces.tab(label)).toBeDisabled();
});

test('a bad key keeps the tabs locked; the right one verifies and opens the defaults', async ({ page, server }) => {
  await saveTrendyolDraft(server, trendyol.baseUrl);
  const frame = new AppFrame(page);
  const marketplaces = new MarketplacesPage(page);
  await frame.open(server.url);
  await frame.navEntry('Pazaryerleri').click();

  await expect(marketplaces.channel('trendyol')).toContainText('API eksik');
  await expect(marketplaces.channel('pazarama')).toContainText('Yakında');
  await expect(marketplaces.channel('pazarama').getByRole('button')).toBeDisabled();
  await expectNoSidewaysScroll(page);

  await marketplaces.openTrendyol();
  await expect(marketplaces.connectionForm.getByLabel('Hesap adı')).toHaveValue('Trendyol Mağazası');
  await marketplaces.connect({ seller: SELLER, key: 'wrong-key', secret: SECRET });
  const refusal = marketplaces.connectionForm.getByRole('alert');
  // The refused key is not kept, and the form says so.
  await expect(refusal).toHaveText(
    'API bilgileri kaydedilmedi: Trendyol API bilgileri doğrulanamadı: satıcı numarası, API anahtarı veya API şifresi hatalı.',
  );
  expect((await server.invoke<{ credentials_encrypted: string | null }[]>('list_marketplace_accounts'))[0]!.credentials_encrypted).toBeNull();
  for (const label of ['Varsayılanlar', 'Gönderim Hazırlığı', 'Yayındaki Ürünleri İçeri Al', 'Eşleştirmeler', 'Loglar'])
    await expect(marketplaces.tab(label)).toBeDisabled();
  await expect(marketplaces.accountState).toHaveText('API doğrulaması bekliyor');
  // The failed key is never shown again: the key fields start empty for the stored account.
  await expect(marketplaces.connectionForm.getByLabel('Trendyol API anahtarı')).toHaveAttribute('type', 'password');

  await marketplaces.connect({ key: KEY, secret: SECRET });
  await marketplaces.expectMessage('API bilgileri doğrulandı. Varsayılan ayarları tamamlayın.');
  await expect(marketplaces.accountState).toHaveText('API doğrulandı');
  // A verified account is never said to be locked beside it.
  await expect(marketplaces.accountState.locator('..')).not.toContainText('kilitli');
  await expect(marketplaces.tab('Varsayılanlar')).toHaveClass(/\bactive\b/);
  await expect(marketplaces.tab('Eşleştirmeler')).toBeEnabled();

  // The defaults are saved into the account's settings; the kept gateway stays the fake.
  await marketplaces.defaultsForm.getByLabel('Varsayılan kargo şirketi ID').fill('10');
  await marketplaces.defaultsForm.getByRole('button', { name: 'Varsayılanları Kaydet' }).click();
  await marketplaces.expectMessage('Pazaryeri hesabı güncellendi.');
  await expectNoSidewaysScroll(page);
  const [account] = await server.invoke<{ settings: string; is_active: number; credentials_encrypted: string }[]>(
    'list_marketplace_accounts',
  );
  expect(account!.is_active).toBe(1);
  expect(account!.credentials_encrypted).toBe('local-db');
  expect(account!.settings).not.toContain(KEY);
  expect(JSON.parse(account!.settings)).toMatchObject({
    supplier_id: SELLER,
    default_cargo_company_id: '10',
    base_url: trendyol.baseUrl,
  });

  // A second verification of the stored account needs no keys.
  await marketplaces.tab('Bağlantı Bilgileri').click();
  await expect(marketplaces.connectionForm).toContainText('API bilgileri bu bilgisayarın anahtarlığında kayıtlı.');
  // The saved seller number stands in its field.
  await expect(marketplaces.connectionForm.getByLabel('Trendyol satıcı numarası')).toHaveValue(SELLER);
  await expect(marketplaces.connectionForm.getByLabel('Trendyol API anahtarı')).toHaveValue('');
  await marketplaces.connectionForm.getByRole('button', { name: 'API Bilgilerini Güncelle ve Doğrula' }).click();
  await marketplaces.expectMessage('API bilgileri doğrulandı. Varsayılan ayarları tamamlayın.');
  await expect(marketplaces.tab('Varsayılanlar')).toHaveClass(/\bactive\b/);

  await marketplaces.tab('Eşleştirmeler').click();
  await expect(page.getByRole('region', { name: 'Pazaryeri Eşleştirmeleri' })).toBeVisible();
  await page.getByRole('button', { name: 'Pazaryerlerine Dön' }).click();
  await expect(marketplaces.channel('trendyol')).toContainText('Aktif');
});

test('the catalogue cache syncs with its progress and takes the four mappings', async ({ page, server }) => {
  seedCatalogue(server.dataDir);
  execFileSync('sqlite3', [...sqliteFold,
    path.join(server.dataDir, 'profiles', 'default', 'quorrin.sqlite'),
    `UPDATE products SET brand = 'Nike', category_path = 'Giyim > Kadın Giyim';`,
  ]);
  const { frame, mapping } = await openConnected(page, server);

  await frame.navEntry('Katalog Eşleştirme').click();
  // The view opens on the marketplace the seller has an account on.
  const chosen = page.getByRole('region', { name: 'Pazaryeri seçimi' }).getByLabel('Pazaryeri').locator('option:checked');
  await expect(chosen).toHaveText('Trendyol');
  await mapping.chooseMarketplace('Trendyol');
  const release = trendyol.holdBrands();
  await mapping.syncButton.click();
  await expect(mapping.syncButton).toHaveText('Güncelleniyor');
  await expect(mapping.syncButton).toBeDisabled();
  await expect(mapping.syncProgress).toBeVisible();
  release();
  await mapping.expectMessage('Trendyol katalog önbelleği güncellendi: 3 kategori, 2 marka. Adapter: trendyol, hesap #1.');
  await expect(mapping.syncProgress).toHaveCount(0);
  await expect(page.getByRole('region', { name: 'Katalog eşleştirme metrikleri' })).toContainText('5');

  const category = mapping.form('Kategori Eşleştir');
  await expect(category.getByLabel('Kaynak kategori')).toHaveValue('Giyim > Kadın Giyim');
  await category.getByLabel('Pazaryeri kategori ID / adı').fill('101');
  await category.getByRole('button', { name: 'Kaydet' }).click();
  await mapping.expectMessage('Kategori eşleştirmesi kaydedildi.');
  await expect(mapping.table('Kategori Eşleşmeleri')).toContainText('Giyim > Kadın Giyim101active');

  const brand = mapping.form('Marka Eşleştir');
  await brand.getByLabel('Pazaryeri marka ID / adı').fill('5001');
  await brand.getByRole('button', { name: 'Kaydet' }).click();
  await mapping.expectMessage('Marka eşleştirmesi kaydedildi.');
  await expect(mapping.table('Marka Eşleşmeleri')).toContainText('Nike5001');

  // The attribute form opens on the first leaf category (by path), not on its parent; the
  // mapped category's attributes are Trendyol's own, read when it was mapped.
  const attribute = mapping.form('Özellik Eşleştir');
  await expect(attribute.getByLabel('Pazaryeri kategori')).toHaveValue('102');
  await attribute.getByLabel('Pazaryeri kategori').selectOption('101');
  await expect(attribute.getByLabel('Pazaryeri özelliği').locator('option')).toHaveText([
    'Beden * / varyant',
    'Renk * / serbest değer',
  ]);
  await expect(attribute).toContainText(/Özellikler pazaryerinden okundu: \d\d\.\d\d\.\d{4} \d\d:\d\d/);
  await attribute.getByLabel('Pazaryeri özelliği').selectOption({ label: 'Beden * / varyant' });
  await attribute.getByRole('button', { name: 'Kaydet' }).click();
  await mapping.expectMessage('Özellik eşleştirmesi kaydedildi.');
  await expect(mapping.table('Özellik Eşleşmeleri')).toContainText('Seçenek 1Bedenzorunlu / varyant');

  const values = mapping.form('Özellik Değerleri');
  await values.getByLabel('Kaynak değer').fill('Medium');
  await values.getByLabel('Pazaryeri değeri').selectOption({ label: 'M' });
  await values.getByRole('button', { name: 'Değeri Kaydet' }).click();
  await mapping.expectMessage('Özellik değeri eşleştirmesi kaydedildi.');
  await expect(mapping.table('Değer Eşleşmeleri')).toContainText('MediumMBeden');
  await expectNoSidewaysScroll(page);
});

test('a verification while Trendyol does not answer leaves the working account as it was', async ({ page, server }) => {
  const { marketplaces } = await openConnected(page, server);
  const account = async () =>
    (await server.invoke<{ is_active: number; key_refused_at: string | null }[]>('list_marketplace_accounts'))[0]!;
  const verifyButton = marketplaces.connectionForm.getByRole('button', { name: 'API Bilgilerini Güncelle ve Doğrula' });

  for (const outage of [429, 500] as const) {
    trendyol.outage = outage;
    await marketplaces.tab('Bağlantı Bilgileri').click();
    // New keys while Trendyol is down, and the stored ones: neither turns the account off.
    await marketplaces.connect({ key: 'ty-key-typo', secret: SECRET });
    const refusal = marketplaces.connectionForm.getByRole('alert');
    await expect(refusal).toContainText('Trendyol cevap vermedi');
    await expect(refusal).toContainText(`HTTP ${outage}`);
    await expect(refusal).toContainText('hesap olduğu gibi bırakıldı. Birkaç dakika sonra yeniden deneyin.');
    await expect(refusal).not.toContainText('hatalı');
    await verifyButton.click();
    await expect(refusal).toContainText(`Trendyol cevap vermedi: Trendyol`);
    expect(await account()).toMatchObject({ is_active: 1, key_refused_at: null });
  }
  // No answer at all: the check gives up after its time-out and says so; the typed keys are not saved.
  trendyol.outage = 'hang';
  await verifyButton.click();
  await expect(marketplaces.connectionForm.getByRole('alert')).toHaveText(
    'API bilgileri kaydedilmedi: Trendyol cevap vermedi: istek zaman aşımına uğradı. API bilgileri doğrulanamadı; hesap olduğu gibi bırakıldı. Biraz sonra yeniden deneyin.',
    { timeout: 20_000 },
  );
  expect(await account()).toMatchObject({ is_active: 1, key_refused_at: null });
  await expectNoSidewaysScroll(page);

  // Trendyol back: the stored key still works, so the typo above never replaced it.
  trendyol.outage = null;
  await marketplaces.connectionForm.getByLabel('Trendyol API anahtarı').fill('');
  await marketplaces.connectionForm.getByLabel('Trendyol API şifresi').fill('');
  await verifyButton.click();
  await marketplaces.expectMessage('API bilgileri doğrulandı. Varsayılan ayarları tamamlayın.');
  expect((await account()).is_active).toBe(1);
});

test('a key Trendyol refuses shows on its card until a call is taken again', async ({ page, server }) => {
  const { frame, marketplaces, mapping } = await openConnected(page, server);

  // The seller renews the key in Trendyol's panel: the next call is refused.
  trendyol.rotateKey('ty-key-new', SECRET);
  await frame.navEntry('Katalog Eşleştirme').click();
  await mapping.chooseMarketplace('Trendyol');
  await mapping.syncButton.click();
  await expect(page.getByRole('alert')).toContainText('401');

  await frame.navEntry('Pazaryerleri').click();
  const card = marketplaces.channel('trendyol');
  await expect(card.locator('.marketplace-card-status')).toHaveText('Anahtar reddedildi');
  await expect(card.getByTestId('channel-trendyol-refusal')).toContainText(
    /^Trendyol API anahtarını reddetti \(Katalog eşitleme, \d\d\.\d\d\.\d{4} \d\d:\d\d\)\. /,
  );
  await expect(card.getByTestId('channel-trendyol-refusal')).toContainText('Bağlantı sekmesinde yeni API bilgilerini kaydedin');
  await expectNoSidewaysScroll(page);

  // The new key saved and verified: the card is active again.
  await marketplaces.openTrendyol();
  await expect(marketplaces.accountState).toHaveText('API anahtarı reddedildi');
  await marketplaces.tab('Bağlantı Bilgileri').click();
  await marketplaces.connect({ key: 'ty-key-new', secret: SECRET });
  await marketplaces.expectMessage('API bilgileri doğrulandı. Varsayılan ayarları tamamlayın.');
  await expect(marketplaces.accountState).toHaveText('API doğrulandı');
  await page.getByRole('button', { name: 'Pazaryerlerine Dön' }).click();
  await expect(card.locator('.marketplace-card-status')).toHaveText('Aktif');
  await expect(card.getByTestId('channel-trendyol-refusal')).toHaveCount(0);
});

test('the local brands and categories fill from the Trendyol catalogue', async ({ page, server }) => {
  await saveTrendyolDraft(server, trendyol.baseUrl);
  const frame = new AppFrame(page);
  await frame.open(server.url);
  await frame.navEntry('Pazaryerleri').click();
  await connect(page, new MarketplacesPage(page));

  await frame.navEntry('Markalar').click();
  await page.getByRole('button', { name: 'Trendyol Markalarını Güncelle' }).click();
  await expect(page.getByTestId('local-catalog-message')).toHaveText('Trendyol üzerinden 2 marka güncellendi.');
  await expect(page.locator('.local-catalog-table')).toContainText('Mavi');

  await frame.navEntry('Kategoriler').click();
  await page.getByRole('button', { name: 'Trendyol Kategorilerini Güncelle' }).click();
  await expect(page.getByTestId('local-catalog-message')).toHaveText('Trendyol üzerinden 3 kategori güncellendi.');
  await expect(page.locator('.local-catalog-table')).toContainText('Giyim > Kadın Giyim');
});

test('the logs tab lists the publish records with their fix cards', async ({ page, server }) => {
  seedCatalogue(server.dataDir);
  execFileSync('sqlite3', [...sqliteFold,
    path.join(server.dataDir, 'profiles', 'default', 'quorrin.sqlite'),
    `INSERT INTO product_marketplace_syncs (product_id, marketplace_id, marketplace_code, last_publish_status,
       last_publish_message, last_published_at, created_at, updated_at) VALUES
       (1, 1, 'trendyol', 'failed', 'Kalem sonucu: barkod=869001, durum=FAILED, hata=Barkod daha önce kullanılmış',
        '2026-03-01T09:00:00+00:00', 't', '2026-03-01T09:00:00+00:00'),
       (2, 1, 'trendyol', 'success', 'batchRequestId=abc; status=SUCCESS', '2026-03-01T08:00:00+00:00', 't',
        '2026-03-01T08:00:00+00:00');`,
  ]);
  const { marketplaces } = await openConnected(page, server);

  await marketplaces.tab('Loglar').click();
  const logs = page.getByRole('region', { name: 'Pazaryeri Logları' });
  await expect(page.getByTestId('log-message')).toHaveText(
    '2 gönderim kaydı okundu. Filtreyi üstten değiştirebilirsiniz.',
  );
  const failed = logs.locator('.marketplace-publish-sync-row').filter({ hasText: 'Keten Gömlek' });
  await expect(failed.locator('.publish-issue-card')).toHaveCount(1);
  await expect(failed.locator('.publish-issue-card')).toContainText('Barkod / GTIN');
  await expect(failed.locator('.publish-issue-card')).toContainText('Barkod: 869001');

  await logs.getByLabel('Gönderim filtresi').selectOption('action_required');
  await expect(logs.locator('.marketplace-publish-sync-row')).toHaveCount(1);

  // The card leads to the product, opened for editing in the pool.
  await failed.getByRole('button', { name: 'Ürün Havuzunda Aç' }).click();
  await expect(page.getByRole('heading', { name: 'Ürün Havuzu', level: 1 })).toBeVisible();
  await expect(page.getByRole('dialog')).toBeVisible();
});
