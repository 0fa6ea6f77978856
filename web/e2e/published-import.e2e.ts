// The listed-product import against a loopback Trendyol: a verified account reads its
// listing counts, imports the listings with the progress bar (matching by SKU, creating
// the missing product, leaving the archived one out) and the pool shows them linked; a
// preview leaves the unmatched listings for a hand match that links them for good.

import { execFileSync } from 'node:child_process';
import path from 'node:path';
import type { Page } from '@playwright/test';
import { expect, test, type TestServer } from './fixtures';
import { startTrendyol, type FakeTrendyol, type TrendyolListing } from './fakes/trendyol';
import { AppFrame } from './pages/AppFrame';
import { MarketplacesPage } from './pages/MarketplacesPage';
import { ProductPoolPage } from './pages/ProductPoolPage';
import { PublishedImportPage } from './pages/PublishedImportPage';
import { seedCatalogue } from './seed';
import { saveTrendyolDraft } from './trendyolSetup';
import { sqliteFold } from './sqliteShell';

test.use({ keyring: true });

const SELLER = '895613';
const KEY = 'ty-key-123';
const SECRET = 'ty-secret-456';

// "Keten Gömlek" matches the seeded variant by its SKU; "Yün Bere" has no local
// counterpart (two variants, one on sale); "Eski Çanta" is archived.
const LISTINGS: TrendyolListing[] = [
  {
    productMainId: 'PM-KG',
    contentId: 7001,
    title: 'Keten Gömlek',
    brand: 'Nike',
    categoryName: 'Giyim > Gömlek',
    variants: [{ id: 9001, barcode: '8690001', stockCode: 'KG-B-M', salePrice: 450, quantity: 7, onSale: true }],
  },
  {
    productMainId: 'PM-BR',
    contentId: 7002,
    title: 'Yün Bere',
    brand: 'Mavi',
    categoryName: 'Aksesuar > Bere',
    images: [{ url: 'https://cdn.example.com/bere.jpg' }],
    variants: [
      {
        id: 9002,
        barcode: '8690002',
        stockCode: 'BR-GRI',
        salePrice: 120,
        quantity: 4,
        onSale: true,
        attributes: [{ attributeName: 'Renk', attributeValue: 'Gri' }],
      },
      {
        id: 9003,
        barcode: '8690003',
        stockCode: 'BR-LAC',
        salePrice: 120,
        quantity: 0,
        onSale: false,
        attributes: [{ attributeName: 'Renk', attributeValue: 'Lacivert' }],
      },
    ],
  },
  {
    productMainId: 'PM-EC',
    contentId: 7003,
    title: 'Eski Çanta',
    variants: [{ id: 9004, barcode: '8690004', stockCode: 'EC-1', salePrice: 80, quantity: 0, onSale: false, archived: true }],
  },
];

let trendyol: FakeTrendyol;

test.beforeEach(async () => {
  trendyol = await startTrendyol({
    supplierId: SELLER,
    apiKey: KEY,
    apiSecret: SECRET,
    categories: [],
    brands: [],
    listings: LISTINGS,
  });
});

test.afterEach(async () => {
  await trendyol.close();
});

/** The seeded catalogue, a Trendyol account pointed at the fake, verified through the view, and the import tab. */
async function openImportTab(
  page: Page,
  server: TestServer,
  counts: { total: number; onSale: number; closed: number } = { total: 3, onSale: 2, closed: 1 },
): Promise<PublishedImportPage> {
  await saveTrendyolDraft(server, trendyol.baseUrl);
  const frame = new AppFrame(page);
  const marketplaces = new MarketplacesPage(page);
  await frame.open(server.url);
  await frame.navEntry('Pazaryerleri').click();
  await marketplaces.openTrendyol();
  await marketplaces.connect({ seller: SELLER, key: KEY, secret: SECRET });
  await marketplaces.expectMessage('API bilgileri doğrulandı. Varsayılan ayarları tamamlayın.');

  await marketplaces.tab('Yayındaki Ürünleri İçeri Al').click();
  const listed = new PublishedImportPage(page);
  // Opening the tab reads the three counts; the status filter splits on-sale and closed listings.
  await listed.expectMessage(
    `Trendyol ürün sayıları okundu. Toplam: ${counts.total}, yayında: ${counts.onSale}, satışa kapalı: ${counts.closed}.`,
  );
  if (counts.total < 1000) {
    await expect(listed.count('Toplam')).toHaveText(String(counts.total));
    await expect(listed.count('Yayında')).toHaveText(String(counts.onSale));
    await expect(listed.count('Satışa kapalı')).toHaveText(String(counts.closed));
  }
  return listed;
}

test('listed products import with their progress and show in the pool linked to their listing', async ({
  page,
  server,
}) => {
  seedCatalogue(server.dataDir);
  const listed = await openImportTab(page, server);

  const release = trendyol.holdListings();
  await listed.button('Ürünleri İçeri Al').click();
  await expect(listed.progress).toContainText('Trendyol ürün sayıları okundu, ürün sayfaları çekiliyor.');
  await expect(listed.progressLine).toHaveText('0% · 0 / 3');
  await expect(listed.progressBar).toHaveAttribute('aria-valuenow', '0');
  await expect(listed.button('Önizle')).toBeDisabled();
  await expect(listed.button('Ürünleri İçeri Al')).toBeDisabled();
  release();

  await listed.expectMessage(
    '4 Trendyol kaydı okundu; 1 kayıt eşleşti, 1 yeni ürün kartı ve 2 yeni varyant/kayıt açıldı, 1 kayıt yönetim dışı bırakıldı.',
  );
  await expect(listed.progress).toHaveCount(0);
  await expect(listed.button('Ürünleri İçeri Al')).toBeEnabled();
  await expect(listed.reconciliation).toContainText('Aktarım mutabakatı tamam');
  await expect(listed.reconciliation).toContainText('İşlenen kayıt: 4 / Okunan kayıt: 4.');
  for (const [label, value] of [
    ['Otomatik eşleşen', '1'],
    ['Yeni açılan kayıt', '2'],
    ['Yeni ürün kartı', '1'],
    ['Yönetim dışı', '1'],
    ['Geri alınan', '0'],
  ] as const)
    await expect(listed.figure(label), label).toHaveText(value);
  await expect(listed.item('Keten Gömlek')).toContainText('Eşleşti');
  await expect(listed.item('Keten Gömlek')).toContainText('Yerel ürün #1');
  await expect(listed.item('Yün Bere')).toHaveCount(2);
  await expect(listed.item('Yün Bere').first()).toContainText('Yeni açıldı');
  await expect(listed.item('Eski Çanta')).toContainText('Yönetim dışı');
  await expect(listed.item('Eski Çanta')).toContainText('Yerel eşleşme yok');
  await expect(listed.manualQueue).toHaveCount(0);

  // A second run finds the created product again instead of copying it.
  await listed.button('Ürünleri İçeri Al').click();
  await listed.expectMessage(/^4 Trendyol kaydı okundu; 1 kayıt eşleşti, 0 yeni ürün kartı/);

  const pool = new ProductPoolPage(page);
  await pool.open();
  await expect(pool.rows).toHaveCount(3);
  await expect(pool.totals).toHaveText('3 ürün / 3 varyant / 11 stok');
  // The matched product carries the listing's price and stock beside its own.
  const shirt = pool.row('Keten Gömlek');
  await expect(shirt.locator('.marketplace-badge')).toHaveText('TY');
  await expect(shirt.locator('.product-marketplace-summary')).toContainText('Eşleşti');
  // Trendyol's own onSale listing counts as on sale.
  await expect(shirt.locator('.marketplace-health')).toContainText('1 yayında');
  await expect(shirt.locator('.marketplace-line')).toContainText('450,00 TL');
  await expect(shirt.locator('.marketplace-line')).toContainText('Fiyat farkı');
  const beret = pool.row('Yün Bere');
  await expect(beret).toContainText('Mavi');
  await expect(beret.locator('.marketplace-badge')).toHaveText('TY');
  await expect(beret.locator('.product-marketplace-summary')).toContainText('İçeri alındı');
  await expect(pool.row('Yün Atkı')).toContainText('Pazaryerine çıkmadı');
  await expect(pool.row('Eski Çanta')).toHaveCount(0);

  // The pool's marketplace filter counts the imported and the matched products as linked.
  await page.getByRole('combobox', { name: 'Pazaryeri' }).selectOption({ label: 'Yayında / bağlı' });
  await page.locator('.product-pool-toolbar').getByRole('button', { name: 'Uygula' }).click();
  await expect(pool.rows).toHaveCount(2);
  await expect(pool.row('Yün Atkı')).toHaveCount(0);
});

test('a preview leaves the unmatched listings for a hand match that links them for good', async ({ page, server }) => {
  seedCatalogue(server.dataDir);
  execFileSync('sqlite3', [...sqliteFold,
    path.join(server.dataDir, 'profiles', 'default', 'quorrin.sqlite'),
    `INSERT INTO product_variants (product_id, sku, option_1_name, option_1_value, sale_price, currency, stock_quantity,
       status, created_at, updated_at) VALUES
       (2, 'YA-GRI', 'Renk', 'Gri', 150, 'TRY', 2, 'active', 'c', 'u'),
       (2, 'YA-LAC', 'Renk', 'Lacivert', 150, 'TRY', 3, 'active', 'c', 'u');`,
  ]);
  const listed = await openImportTab(page, server);

  await listed.button('Önizle').click();
  await listed.expectMessage(
    '4 Trendyol kaydı analiz edildi; 1 kayıt eşleşti, 2 kayıt manuel kontrol bekliyor, 1 kayıt yönetim dışı bırakıldı.',
  );
  await expect(listed.manualQueue).toContainText('2 Trendyol ürünü barkod/SKU ile otomatik bağlanamadı.');
  await expect(listed.manualRows).toHaveCount(2);

  const row = listed.manualRow('8690002');
  await expect(row).toContainText('Bekliyor');
  await row.getByLabel('Velmora ürün adayı').fill('#2 · Yün Atkı · YA-GRP');
  await expect(row).toContainText('Ürün seçildi');
  const variant = row.getByLabel('Local varyant');
  await expect(variant).toBeEnabled();
  // A product of several variants is not linked until one of them is chosen.
  await row.getByRole('button', { name: 'Kaydet' }).click();
  await expect(listed.manualMessage).toHaveText('Bu ürün birden fazla varyantlı. Lütfen bağlanacak local varyantı seçin.');
  await expect(listed.manualMessage).toHaveAttribute('role', 'alert');
  await variant.selectOption({ label: '#2 · Renk: Gri · YA-GRI' });
  await row.getByRole('button', { name: 'Kaydet' }).click();
  await expect(listed.manualMessage).toHaveText('Kaydedildi: Trendyol ürünü local ürün #2 / varyant #2 ile bağlandı.');
  await expect(row).toContainText('Bağlandı #2/2');
  await expect(row.getByRole('button', { name: 'Kaydedildi' })).toBeDisabled();
  // The link belongs to the listing (its content id), so its other variant's row reads as linked too.
  await expect(listed.manualRow('8690003')).toContainText('Bağlandı #2/2');

  // The link lasts: the mappings tab lists it as a manual one.
  const marketplaces = new MarketplacesPage(page);
  await marketplaces.tab('Eşleştirmeler').click();
  const mappings = page.getByRole('region', { name: 'Pazaryeri Eşleştirmeleri' });
  await expect(mappings.locator('.marketplace-link-row')).toHaveCount(1);
  await expect(mappings.locator('.marketplace-link-row')).toContainText('Yün Atkı');
  await expect(mappings.locator('.metric-card').filter({ hasText: 'Manuel bağ' })).toContainText('1');

  // Every later import resolves the hand-matched listing to its product: nothing is copied
  // into a new product. The variant matched by hand lands on the chosen local variant; the
  // listing's other variant, whose codes no local variant holds, becomes a new variant of
  // that product rather than a second record on the same one.
  await marketplaces.tab('Yayındaki Ürünleri İçeri Al').click();
  await listed.button('Ürünleri İçeri Al').click();
  await listed.expectMessage(
    '4 Trendyol kaydı okundu; 2 kayıt eşleşti, 0 yeni ürün kartı ve 1 yeni varyant/kayıt açıldı, 1 kayıt yönetim dışı bırakıldı.',
  );
  await expect(listed.item('Yün Bere')).toHaveCount(2);
  await expect(listed.item('Yün Bere').first()).toContainText('Eşleşti');
  await expect(listed.item('Yün Bere').first()).toContainText('Yerel ürün #2');
  await expect(listed.item('Yün Bere').first()).toContainText('Manuel eşleştirmeyle bağlanan ürün bulundu.');
  await expect(listed.item('Yün Bere').nth(1)).toContainText('Yerel ürün #2');
  await expect(listed.item('Yün Bere').nth(1)).toContainText('Manuel eşleştirilen ürüne yeni varyant olarak eklendi.');

  // The matched and the hand-matched products show their link; no listing became a product.
  const pool = new ProductPoolPage(page);
  await pool.open();
  await expect(pool.rows).toHaveCount(2);
  await expect(pool.row('Keten Gömlek').locator('.product-marketplace-summary')).toContainText('Eşleşti');
  await expect(pool.row('Keten Gömlek').locator('.marketplace-line')).toContainText('450,00 TL');
  const scarf = pool.row('Yün Atkı');
  await expect(scarf.locator('.marketplace-badge')).toHaveText('TY');
  await expect(scarf.locator('.product-marketplace-summary')).toContainText('Elle eşleşti');
});

test('listings with padded barcodes import again without copies', async ({ page, server }) => {
  await trendyol.close();
  trendyol = await startTrendyol({
    supplierId: SELLER,
    apiKey: KEY,
    apiSecret: SECRET,
    categories: [],
    brands: [],
    listings: LISTINGS,
    padCodes: true,
  });
  seedCatalogue(server.dataDir);
  const listed = await openImportTab(page, server);
  for (let run = 0; run < 2; run += 1) {
    await listed.button('Ürünleri İçeri Al').click();
    await listed.expectMessage(/^4 Trendyol kaydı okundu; 1 kayıt eşleşti, /);
  }
  const pool = new ProductPoolPage(page);
  await pool.open();
  await expect(pool.rows).toHaveCount(3);
  await expect(pool.totals).toHaveText('3 ürün / 3 varyant / 11 stok');
});

// Listing `i` of a large seller: one variant, nothing to match locally.
const many = (count: number): TrendyolListing[] =>
  Array.from({ length: count }, (_, i) => ({
    productMainId: `PM-${i}`,
    contentId: 10000 + i,
    title: `Ürün ${i}`,
    variants: [{ id: 20000 + i, barcode: `BC-${i}`, stockCode: `SKU-${i}`, salePrice: 10, quantity: 1, onSale: true }],
  }));

test('a large preview lists a bounded share of its listings and still accounts for every one', async ({ page, server }) => {
  await trendyol.close();
  trendyol = await startTrendyol({ supplierId: SELLER, apiKey: KEY, apiSecret: SECRET, categories: [], brands: [], listings: many(2500) });
  const listed = await openImportTab(page, server, { total: 2500, onSale: 2500, closed: 0 });
  await listed.button('Önizle').click();
  await listed.expectMessage(
    '2500 Trendyol kaydı analiz edildi; 0 kayıt eşleşti, 2500 kayıt manuel kontrol bekliyor, 0 kayıt yönetim dışı bırakıldı.',
  );
  await expect(listed.reconciliation).toContainText('Aktarım mutabakatı tamam');
  await expect(listed.reconciliation).toContainText('İşlenen kayıt: 2500 / Okunan kayıt: 2500.');
  await expect(listed.manualQueue).toContainText('2500 Trendyol ürünü barkod/SKU ile otomatik bağlanamadı.');
  await expect(listed.figure('Açıklanamayan')).toHaveText('0');
});

test('a listing page far larger than asked for is refused with its reason', async ({ page, server }) => {
  await trendyol.close();
  trendyol = await startTrendyol({
    supplierId: SELLER,
    apiKey: KEY,
    apiSecret: SECRET,
    categories: [],
    brands: [],
    listings: many(1200),
    ignorePageSize: true,
  });
  const listed = await openImportTab(page, server, { total: 1200, onSale: 1200, closed: 0 });
  await listed.button('Ürünleri İçeri Al').click();
  await listed.expectMessage(
    'Trendyol ürün sayfası 1200 ürün döndürdü; bir sayfada en çok 1000 ürün kabul edilir (istenen 100). Sayfa okunmadı.',
  );
});
