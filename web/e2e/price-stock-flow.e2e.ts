// A supplier's price change travels to Trendyol: a feed imported, its products made ready,
// published and linked to the seller's listings on a loopback Trendyol, the feed run again
// with a new price, the pool's "Farkları Güncelle", the queue run against the fake, and the
// publication matrix, the logs and the price/stock report after it.

import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { expect, test, type TestServer } from './fixtures';
import { startTrendyol, type FakeTrendyol } from './fakes/trendyol';
import { startXmlFeed } from './fakes/xmlFeed';
import { AppFrame } from './pages/AppFrame';
import { JobPanelPage } from './pages/JobPanelPage';
import { MarketplacesPage } from './pages/MarketplacesPage';
import { PriceStockReportPage } from './pages/PriceStockReportPage';
import { ProductPoolPage } from './pages/ProductPoolPage';
import { PublicationsPage } from './pages/PublicationsPage';
import { PublishedImportPage } from './pages/PublishedImportPage';
import { ReadinessPage } from './pages/ReadinessPage';
import { XmlSourcesPage } from './pages/XmlSourcesPage';
import { openManagementTab, runQueue } from './marketplaceSteps';
import { sqliteFold } from './sqliteShell';
import { reportOnly } from './feedSource';
import { createKetenSource, KADIN_GIYIM_ATTRIBUTES, mapTrendyolAttributes, saveTrendyolDraft } from './trendyolSetup';

test.use({ keyring: true });

const SELLER = '895613';
const KEY = 'ty-key-123';
const SECRET = 'ty-secret-456';

interface FeedProduct {
  code: string;
  name: string;
  barcode: string;
  price: string;
  stock: number;
}

const SHIRT: FeedProduct = { code: 'K1', name: 'Keten Gömlek', barcode: '8690000000011', price: '100.00', stock: 5 };
const SKIRT: FeedProduct = { code: 'K2', name: 'Keten Etek', barcode: '8690000000028', price: '250.00', stock: 3 };

/** White size M products of one brand and category, each with an image. */
function feedOf(products: FeedProduct[]): string {
  const items = products
    .map(
      (p) =>
        `<Urun><UrunKodu>${p.code}</UrunKodu><UrunAdi>${p.name}</UrunAdi><Fiyat>${p.price}</Fiyat>` +
        `<Stok>${p.stock}</Stok><Marka>Nike</Marka><Kategori>Giyim &gt; Kadın Giyim</Kategori>` +
        `<StokKodu>${p.code}-SKU</StokKodu><Barkod>${p.barcode}</Barkod><Renk>Beyaz</Renk><Beden>M</Beden>` +
        `<Resim>https://cdn.example.com/${p.code}.jpg</Resim></Urun>`,
    )
    .join('');
  return `<?xml version="1.0" encoding="UTF-8"?><Urunler>${items}</Urunler>`;
}

/** The seller's approved listing of a published feed product, at its first price and stock. */
function listingOf(p: FeedProduct, contentId: number) {
  return {
    productMainId: `PM-${p.code}`,
    contentId,
    title: p.name,
    brand: 'Nike',
    categoryName: 'Kadın Giyim',
    variants: [
      {
        id: contentId + 1000,
        barcode: p.barcode,
        stockCode: `${p.code}-SKU`,
        salePrice: Number(p.price),
        quantity: p.stock,
        onSale: true,
      },
    ],
  };
}

/** The source of the feed; an import's price/stock changes are only reported, not sent. */
async function sourceOf(server: TestServer, url: string) {
  const source = await createKetenSource(server, url);
  await reportOnly(server, source.id);
}

/** The leaf category, the brand and the colour and size values mapped to Trendyol's. */
async function mapCatalogue(server: TestServer) {
  // Trendyol's own attributes of the leaf: size M mapped to its value, colour sent as text.
  await mapTrendyolAttributes(server, ['M']);
  await server.invoke('save_brand_mapping', {
    request: { marketplace_id: 1, source_brand: 'Nike', marketplace_brand_id: '5001' },
  });
}

let trendyol: FakeTrendyol;

function sql(dataDir: string, statements: string) {
  execFileSync('sqlite3', [...sqliteFold, path.join(dataDir, 'profiles', 'default', 'quorrin.sqlite'), statements]);
}

test.beforeEach(async () => {
  trendyol = await startTrendyol({
    supplierId: SELLER,
    apiKey: KEY,
    apiSecret: SECRET,
    categories: [{ id: 100, name: 'Giyim', subCategories: [{ id: 101, name: 'Kadın Giyim', subCategories: [] }] }],
    brands: [{ id: 5001, name: 'Nike' }],
    categoryAttributes: KADIN_GIYIM_ATTRIBUTES,
    listings: [listingOf(SHIRT, 7001), listingOf(SKIRT, 7002)],
  });
});

test.afterEach(async () => {
  await trendyol.close();
});

test('a re-imported price is queued from the pool, sent to Trendyol and shown in the matrix and logs', async ({
  page,
  server,
}) => {
  const feed = await startXmlFeed(feedOf([SHIRT, SKIRT]));
  try {
    await sourceOf(server, feed.url);
    await saveTrendyolDraft(server, trendyol.baseUrl);
    const frame = new AppFrame(page);
    const xml = new XmlSourcesPage(page);
    const marketplaces = new MarketplacesPage(page);
    const readiness = new ReadinessPage(page);
    const listed = new PublishedImportPage(page);
    const pool = new ProductPoolPage(page);
    const matrix = new PublicationsPage(page);
    const report = new PriceStockReportPage(page);
    const jobs = new JobPanelPage(page);
    await frame.open(server.url);

    // The feed comes in; the account is verified, given its defaults and its mappings.
    await xml.open();
    await xml.importSource('Keten XML', { approveTemplate: true });
    await xml.expectMessage('2/2 ürün, 2 varyant içe aktarıldı.');
    await frame.navEntry('Pazaryerleri').click();
    await marketplaces.openTrendyol();
    await marketplaces.connect({ seller: SELLER, key: KEY, secret: SECRET });
    await marketplaces.expectMessage('API bilgileri doğrulandı. Varsayılan ayarları tamamlayın.');
    await marketplaces.saveDefaults({ cargo: '10', desi: '2', vat: '20' });
    await mapCatalogue(server);

    // Both products are ready, queued and published to Trendyol.
    await marketplaces.tab('Gönderim Hazırlığı').click();
    await readiness.recheck();
    await expect(readiness.message).toHaveText('2 ürün kontrol edildi; 2 ürün gönderime hazır. Filtrede 2 kayıt var.');
    await readiness.queueReady();
    await expect(readiness.bulkResult).toContainText('2 ürün kuyruğa alındı');
    await runQueue(page, jobs);
    await expect.poll(() => trendyol.createdItems.map((item) => item.barcode)).toEqual([SHIRT.barcode, SKIRT.barcode]);

    // The seller's listings are read back: both link to their products with Trendyol's price.
    await openManagementTab(frame, marketplaces, 'Yayındaki Ürünleri İçeri Al');
    await listed.button('Ürünleri İçeri Al').click();
    await listed.expectMessage(/^2 Trendyol kaydı okundu; 2 kayıt eşleşti/);
    await matrix.open();
    await expect(matrix.cell(1, 1)).toHaveClass(/(^|\s)success(\s|$)/);
    await expect(matrix.cellFigure(1, 1, 'Pazaryeri fiyatı')).toHaveText('100,00 TL');

    // The supplier raises the shirt's price; the source's next run brings it into the pool.
    feed.body = feedOf([{ ...SHIRT, price: '120.00' }, SKIRT]);
    await xml.open();
    await xml.state('Keten XML').getByRole('button', { name: 'Şimdi Kontrol Et' }).click();
    await jobs.runDue();
    await expect(jobs.items().filter({ hasText: 'XML Aktarımı' }).first()).toContainText('Tamamlandı');
    await matrix.open();
    await expect(matrix.cell(1, 1)).toHaveClass(/(^|\s)danger(\s|$)/);
    await expect(matrix.cell(1, 1)).toContainText('Fiyat farklı');
    await expect(matrix.cell(2, 1)).toHaveClass(/(^|\s)success(\s|$)/);

    // "Farkları Güncelle" queues the one differing listing; the queue sends the new price.
    await pool.open();
    await pool.updateDifferences();
    await expect(pool.diffMessage).toHaveText('1 fiyat/stok güncellemesi kuyruğa alındı. 1 üründe yönetilen fark bulunmadı.');

    // Trendyol asks to wait (429 with Retry-After): a wait with the local time of its retry,
    // in the waiting tone, never a refusal that asks for a retry by hand.
    trendyol.outage = 429;
    await runQueue(page, jobs);
    const retry = /\d\d:\d\d'(de|da|te|ta) yeniden denenecek/;
    await expect(jobs.message).toContainText(retry);
    const waiting = jobs.items().filter({ hasText: 'Fiyat/Stok' }).first();
    await expect(waiting.locator('.job-detail-cell.waits')).toContainText(retry);
    await expect(waiting).not.toContainText('yeniden deneyin');
    await matrix.open();
    await expect(matrix.cell(1, 1).getByTestId('price-stock-wait')).toHaveText(
      new RegExp(`^Fiyat/stok güncellemesi bekliyor: pazaryeri isteği şimdilik karşılamadı; ${retry.source}\\.$`),
    );
    await expect(matrix.cell(1, 1)).not.toContainText('kabul edilmedi');
    await expect(matrix.cell(1, 1)).not.toContainText('yeniden deneyin');
    // The report's change waits too, with the same local time, never "Hatalı".
    await report.open();
    const waitingChange = report.result(report.rows().first());
    await expect(waitingChange).toContainText(new RegExp(`^Bekliyor\\s*Pazaryeri isteği şimdilik karşılamadı; ${retry.source}\\.`));
    await expect(waitingChange).not.toContainText('Hatalı');
    await expect(waitingChange).not.toContainText('failed');
    // The wait ends: the retry goes out as planned.
    trendyol.outage = null;
    sql(
      server.dataDir,
      `UPDATE jobs SET next_run_at = '2000-01-01T00:00:00+00:00' WHERE job_type = 'sync_price_stock';
       UPDATE marketplace_accounts SET requests_held_until = NULL;`,
    );
    await runQueue(page, jobs);
    await expect.poll(() => trendyol.priceStockItems.length).toBe(1);
    expect(trendyol.priceStockItems[0]).toMatchObject({ barcode: SHIRT.barcode, salePrice: 120, quantity: 5 });

    // Until its batch answers, the matrix shows the price Trendyol took last; the logs list
    // both linked publish records.
    await matrix.open();
    await expect(matrix.cellFigure(1, 1, 'Pazaryeri fiyatı')).toHaveText('100,00 TL');
    await openManagementTab(frame, marketplaces, 'Loglar');
    await expect(marketplaces.logRow(SHIRT.name)).toContainText('Trendyol kayıt 7001');
    await expect(marketplaces.logRow(SKIRT.name)).toContainText('Trendyol kayıt 7002');
    // The link's message is no barcode problem.
    await expect(marketplaces.logRow(SHIRT.name).locator('.publish-issue-card')).toHaveText([/^Toplu işlem takibi/]);

    // The report's change carries the send's outcome on Trendyol.
    await report.open();
    await expect(report.rows()).toHaveCount(1);
    const change = report.rows().first();
    await expect(change).toContainText(SHIRT.name);
    await expect(change).toContainText('Trendyol: pending / batch submitted');
    await expect(change).toContainText('batchRequestId=batch-3');

    // Trendyol's batch takes the update: the matrix shows the price Trendyol now has.
    trendyol.batchStatus = 'COMPLETED';
    sql(server.dataDir, `UPDATE jobs SET next_run_at = '2000-01-01T00:00:00+00:00' WHERE job_type = 'check_marketplace_batch'`);
    await runQueue(page, jobs);
    await matrix.open();
    await expect(matrix.cellFigure(1, 1, 'Pazaryeri fiyatı')).toHaveText('120,00 TL');
    await expect(matrix.cell(1, 1)).not.toContainText('Fiyat farklı');
    await expect(matrix.cell(1, 1)).toHaveClass(/(^|\s)success(\s|$)/);
  } finally {
    await feed.close();
  }
});
