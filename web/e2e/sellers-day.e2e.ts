// A new seller's day on a loopback Trendyol that answers as the marketplace does: a
// supplier feed imported, the account verified, the catalogue synced and mapped by typing,
// the ready products published with one variant rejected, a price changed and sent, the
// seller's listings read back with one matched by hand, the orders read live, one invoiced
// and its link sent.

import { execFileSync } from 'node:child_process';
import { expect, test } from './fixtures';
import { dressAndShirtAttributes, largeTrendyolBrands, largeTrendyolCategories } from './fakes/trendyolCatalogue';
import { startTrendyol, type FakeTrendyol, type TrendyolListing } from './fakes/trendyol';
import { startXmlFeed } from './fakes/xmlFeed';
import { AppFrame } from './pages/AppFrame';
import { CatalogMappingPage } from './pages/CatalogMappingPage';
import { JobPanelPage } from './pages/JobPanelPage';
import { MarketplacesPage } from './pages/MarketplacesPage';
import { OrdersPage } from './pages/OrdersPage';
import { ProductPoolPage } from './pages/ProductPoolPage';
import { PublicationsPage } from './pages/PublicationsPage';
import { PublishedImportPage } from './pages/PublishedImportPage';
import { ReadinessPage } from './pages/ReadinessPage';
import { XmlSourcesPage } from './pages/XmlSourcesPage';
import { openManagementTab, runQueue } from './marketplaceSteps';
import { createKetenSource, saveTrendyolDraft } from './trendyolSetup';
import { sqliteFold } from './sqliteShell';

test.use({ keyring: true, timezoneId: 'Europe/Istanbul' });

const SELLER = '895613';
const KEY = 'ty-key-123';
const SECRET = 'ty-secret-456';

interface FeedProduct {
  code: string;
  name: string;
  barcode: string;
  price: string;
}

/** Twelve knitted dresses of the supplier, white size M, each with an image. */
const DRESSES: FeedProduct[] = Array.from({ length: 12 }, (_, i) => {
  const n = String(i + 1).padStart(2, '0');
  return { code: `E${n}`, name: `Örme Elbise ${n}`, barcode: `86900000100${n}`, price: `${400 + i * 10}.00` };
});
/** The dress Trendyol rejects: the seller listed it long ago under another barcode. */
const REJECTED = DRESSES[2]!;
const REJECTION = 'Bu ürün başka bir barkodla zaten satışta.';

function feedOf(products: FeedProduct[]): string {
  const items = products
    .map(
      (p) =>
        `<Urun><UrunKodu>${p.code}</UrunKodu><UrunAdi>${p.name}</UrunAdi><Fiyat>${p.price}</Fiyat><Stok>6</Stok>` +
        `<Marka>Şahin</Marka><Kategori>Kadın &gt; Elbise</Kategori><StokKodu>${p.code}-SKU</StokKodu>` +
        `<Barkod>${p.barcode}</Barkod><Renk>Beyaz</Renk><Beden>M</Beden>` +
        `<Resim>https://cdn.example.com/${p.code}.jpg</Resim></Urun>`,
    )
    .join('');
  return `<?xml version="1.0" encoding="UTF-8"?><Urunler>${items}</Urunler>`;
}

/** Trendyol's listing of a sent dress, at the price it was sent with. */
function listingOf(p: FeedProduct, contentId: number, barcode = p.barcode, stockCode = `${p.code}-SKU`): TrendyolListing {
  return {
    productMainId: `PM-${p.code}`,
    contentId,
    title: p.name,
    brand: 'Şahin Örme',
    categoryName: 'Elbise',
    variants: [{ id: contentId + 1000, barcode, stockCode, salePrice: Number(p.price), quantity: 6, onSale: true }],
  };
}

// 2026-12-16T05:24:16.766Z, 08:24 in Istanbul.
const ORDER_DATE = 1797398656766;

let trendyol: FakeTrendyol;

test.beforeEach(async () => {
  const listings = DRESSES.filter((p) => p !== REJECTED).map((p, i) => listingOf(p, 7001 + i));
  // The old listing of the rejected dress carries codes the pool does not know.
  listings.push(listingOf(REJECTED, 7100, '8680000009991', 'ESKI-E03'));
  trendyol = await startTrendyol({
    supplierId: SELLER,
    apiKey: KEY,
    apiSecret: SECRET,
    categories: largeTrendyolCategories(),
    brands: largeTrendyolBrands(),
    categoryAttributes: dressAndShirtAttributes(),
    listings,
    orders: [
      {
        shipmentPackageId: 3300001,
        orderNumber: '10458812',
        orderDate: ORDER_DATE,
        customerFirstName: 'Zeynep',
        customerLastName: 'Kaya',
        shipmentAddress: { fullAddress: 'Moda Cad. 5', city: 'İstanbul' },
        status: 'Created',
        lines: [{ productName: 'Örme Elbise 01 Beyaz M', quantity: 1, price: 400, barcode: DRESSES[0]!.barcode }],
      },
    ],
  });
  trendyol.rejectedBarcodes.set(REJECTED.barcode, REJECTION);
});

test.afterEach(async () => {
  await trendyol.close();
});

test("a seller's day: feed, account, mappings, publish, price, listings, orders and an invoice link", async ({
  page,
  server,
}) => {
  test.setTimeout(180_000);
  const feed = await startXmlFeed(feedOf(DRESSES));
  try {
    await createKetenSource(server, feed.url);
    // Invoice links go to the marketplace for this seller.
    await saveTrendyolDraft(server, trendyol.baseUrl, { invoice_submission_mode: 'live' });
    const frame = new AppFrame(page);
    const xml = new XmlSourcesPage(page);
    const marketplaces = new MarketplacesPage(page);
    const mapping = new CatalogMappingPage(page);
    const readiness = new ReadinessPage(page);
    const matrix = new PublicationsPage(page);
    const jobs = new JobPanelPage(page);
    await frame.open(server.url);

    // The supplier's feed comes in.
    await xml.open();
    await xml.importSource('Keten XML', { approveTemplate: true });
    await xml.expectMessage('12/12 ürün, 12 varyant içe aktarıldı.');

    // The account is verified and given its defaults.
    await frame.navEntry('Pazaryerleri').click();
    await marketplaces.openTrendyol();
    await marketplaces.connect({ seller: SELLER, key: KEY, secret: SECRET });
    await marketplaces.expectMessage('API bilgileri doğrulandı. Varsayılan ayarları tamamlayın.');
    await marketplaces.saveDefaults({ cargo: '10', desi: '2', vat: '20' });

    // The catalogue is synced and mapped by typing: the brand and the category are found
    // beyond the first 500 entries and stored by their ids.
    await frame.navEntry('Katalog Eşleştirme').click();
    await mapping.chooseMarketplace('Trendyol');
    await mapping.syncButton.click();
    await mapping.expectMessage('Trendyol katalog önbelleği güncellendi: 562 kategori, 1205 marka. Adapter: trendyol, hesap #1.');
    const brand = mapping.form('Marka Eşleştir');
    const brandTarget = brand.getByLabel('Pazaryeri marka ID / adı');
    await brandTarget.pressSequentially('şahin');
    const brandOptions = page.locator('#catalog-brand-targets option');
    await expect(brandOptions).toHaveCount(1);
    await expect(brandOptions.first()).toHaveAttribute('label', 'Şahin Örme');
    await brandTarget.fill('Şahin Örme');
    await brand.getByRole('button', { name: 'Kaydet' }).click();
    await mapping.expectMessage('Marka eşleştirmesi kaydedildi.');
    await expect(mapping.table('Marka Eşleşmeleri')).toContainText('Şahin9001Onaylı');
    const category = mapping.form('Kategori Eşleştir');
    await expect(category.getByLabel('Kaynak kategori')).toHaveValue('Kadın > Elbise');
    const categoryTarget = category.getByLabel('Pazaryeri kategori ID / adı');
    await categoryTarget.pressSequentially('elbise');
    await expect(page.locator('#catalog-category-targets option[value="9101"]')).toHaveAttribute(
      'label',
      'Kadın Giyim > Elbise',
    );
    await categoryTarget.fill('Elbise');
    await category.getByRole('button', { name: 'Kaydet' }).click();
    await mapping.expectMessage('Kategori eşleştirmesi kaydedildi.');
    await expect(mapping.table('Kategori Eşleşmeleri')).toContainText('Kadın > Elbise9101active');

    // The dress category's own Trendyol attributes, read when it was mapped: its size from the
    // variants' second option onto Trendyol's values, its colour as free text from the first.
    const attribute = mapping.form('Özellik Eşleştir');
    const values = mapping.form('Özellik Değerleri');
    await attribute.getByLabel('Pazaryeri kategori').selectOption({ label: 'Kadın Giyim > Elbise' });
    await expect(attribute.getByLabel('Pazaryeri özelliği').locator('option')).toHaveText([
      'Beden * / varyant',
      'Renk * / serbest değer',
      'Materyal',
      'Yaş Grubu',
    ]);
    for (const [name, field, value] of [
      ['Renk * / serbest değer', 'Seçenek 1', null],
      ['Beden * / varyant', 'Seçenek 2', 'M'],
    ] as const) {
      await attribute.getByLabel('Kaynak alan').selectOption({ label: field });
      await attribute.getByLabel('Pazaryeri özelliği').selectOption({ label: name });
      await attribute.getByRole('button', { name: 'Kaydet' }).click();
      await mapping.expectMessage('Özellik eşleştirmesi kaydedildi.');
      if (value === null) continue;
      await values.getByLabel('Kaynak değer').fill(value);
      await values.getByLabel('Pazaryeri değeri').selectOption({ label: value });
      await values.getByRole('button', { name: 'Değeri Kaydet' }).click();
      await mapping.expectMessage('Özellik değeri eşleştirmesi kaydedildi.');
    }

    // Every dress is ready; all are queued and sent.
    await openManagementTab(frame, marketplaces, 'Gönderim Hazırlığı');
    await readiness.recheck();
    await expect(readiness.message).toHaveText('12 ürün kontrol edildi; 12 ürün gönderime hazır. Filtrede 12 kayıt var.');
    await readiness.queueReady();
    await expect(readiness.bulkResult).toContainText('12 ürün kuyruğa alındı');
    // A run takes ten jobs; the second takes the rest.
    await runQueue(page, jobs);
    await expect(jobs.message).toHaveText(/^10 job çalıştırıldı\./);
    await expect.poll(() => trendyol.createdItems.length).toBe(10);
    await jobs.runDue();
    await expect(jobs.message).toHaveText(/^2 job çalıştırıldı\./);
    await expect.poll(() => trendyol.createdItems.length).toBe(12);
    expect(trendyol.createdItems[0]).toMatchObject({
      barcode: DRESSES[0]!.barcode,
      brandId: 9001,
      categoryId: 9101,
      attributes: [
        { attributeId: 338, attributeValueIds: [6981] },
        { attributeId: 47, attributeValue: 'Beyaz' },
      ],
    });
    expect(trendyol.createdItems.map((item) => item.brandId)).toEqual(Array(12).fill(9001));

    // Trendyol completes the batches; the rejected dress's check records the failure with its barcode.
    trendyol.batchStatus = 'COMPLETED';
    await openManagementTab(frame, marketplaces, 'Loglar');
    const rejected = marketplaces.logRow(REJECTED.name);
    await rejected.getByRole('button', { name: 'Toplu Sonucu Kontrol Et' }).first().click();
    await runQueue(page, jobs);
    await openManagementTab(frame, marketplaces, 'Loglar');
    await expect(rejected.locator('.publish-sync-status')).not.toHaveText('Başarılı');
    await expect(rejected).toContainText(REJECTED.barcode);
    await expect(rejected).toContainText(REJECTION);
    await matrix.open();
    await expect(matrix.cell(3, 1)).toHaveClass(/(^|\s)danger(\s|$)/);
    await expect(matrix.cell(3, 1)).toContainText('Hatalı');
    await openManagementTab(frame, marketplaces, 'Loglar');
    await expect(rejected).not.toContainText('Kalem pazaryerinde başarılı görünüyor.');

    // The seller lowers a price in the pool and sends it from the matrix; the queue sends the new value.
    const pool = new ProductPoolPage(page);
    const first = DRESSES[0]!;
    await pool.open();
    await pool.rowButton(first.name, 'Düzenle').click();
    await pool.field('Satış fiyatı').fill('379,90');
    await pool.dialogButton('Ürünü Kaydet').click();
    await expect(pool.message).toHaveText('Ürün kaydedildi.');
    await matrix.open();
    await matrix.cell(1, 1).getByRole('button', { name: 'Fiyat/Stok', exact: true }).click();
    await expect(matrix.cell(1, 1).getByTestId('cell-answer')).toHaveText(/^Fiyat\/stok güncellemesi kuyruğa alındı\. Job #\d+\.$/);
    await xml.open();
    const priceJob = jobs.items().filter({ hasText: 'Fiyat/Stok' }).filter({ hasText: first.name });
    await expect(priceJob).toContainText('Bekliyor');
    await jobs.runDue();
    await expect.poll(() => trendyol.priceStockItems.length).toBe(1);
    expect(trendyol.priceStockItems[0]).toMatchObject({ barcode: first.barcode, salePrice: 379.9, quantity: 6 });
    await expect(priceJob).toContainText('Tamamlandı');

    // The seller's listings are read back: the old listing of the rejected dress is matched by
    // hand, and the import that follows links every listing without copying any.
    const listed = new PublishedImportPage(page);
    await openManagementTab(frame, marketplaces, 'Yayındaki Ürünleri İçeri Al');
    await listed.expectMessage('Trendyol ürün sayıları okundu. Toplam: 12, yayında: 12, satışa kapalı: 0.');
    await listed.button('Önizle').click();
    await listed.expectMessage(
      '12 Trendyol kaydı analiz edildi; 11 kayıt eşleşti, 1 kayıt manuel kontrol bekliyor, 0 kayıt yönetim dışı bırakıldı.',
    );
    const old = listed.manualRow('8680000009991');
    await old.getByLabel('Velmora ürün adayı').fill(`#3 · ${REJECTED.name} · ${REJECTED.code}`);
    await expect(old).toContainText('Ürün seçildi');
    await old.getByRole('button', { name: 'Kaydet' }).click();
    await expect(listed.manualMessage).toHaveText('Kaydedildi: Trendyol ürünü local ürün #3 / varyant #3 ile bağlandı.');
    await expect(old).toContainText('Bağlandı #3/3');
    await listed.button('Ürünleri İçeri Al').click();
    await listed.expectMessage(
      '12 Trendyol kaydı okundu; 12 kayıt eşleşti, 0 yeni ürün kartı ve 0 yeni varyant/kayıt açıldı, 0 kayıt yönetim dışı bırakıldı.',
    );
    await expect(listed.item(REJECTED.name)).toContainText('Manuel eşleştirmeyle bağlanan ürün bulundu.');
    await pool.open();
    await expect(pool.rows).toHaveCount(12);
    await expect(pool.totals).toHaveText('12 ürün / 12 varyant / 72 stok');

    // The orders are read live from Trendyol: no demo order, the marketplace's date as a date.
    const orders = new OrdersPage(page);
    await orders.open();
    await orders.importOrders({});
    await expect(orders.message).toHaveText('1 aktif pazaryeri hesabından 1 sipariş ve 1 kalem içeri alındı. Pazaryeri: 1');
    await expect(orders.orders).toHaveCount(1);
    const order = orders.orders.nth(0);
    await expect(order).toContainText('10458812');
    await expect(order).toContainText('Trendyol · 16.12 08:24 · 1 kalem');
    await expect(order).toContainText('Fatura bekliyor · 1/1 eşleşti');
    for (const text of ['TY-LOCAL-1001', 'Demo Alici', String(ORDER_DATE)]) await expect(page.getByText(text)).toHaveCount(0);
    await expect(orders.lines.nth(0)).toContainText(`Yerel ürün: ${first.name} / ${first.code}-SKU`);

    // The order is invoiced; its local document link is never sent, a web link is sent once.
    await orders.detail.getByRole('button', { name: 'Fatura Taslağı Oluştur' }).click();
    await expect(orders.message).toHaveText('Fatura taslağı oluşturuldu.');
    const invoice = orders.invoices.nth(0);
    await invoice.getByRole('button', { name: 'Belge' }).click();
    await expect(orders.message).toHaveText('Fatura belgeye çevrildi.');
    await invoice.getByRole('button', { name: 'Gönder' }).click();
    await expect(orders.message).toHaveText(/^Fatura belge linki gönderilemez: quorrin:\/\/invoices\/\d+ bir web adresi değil; /);
    expect(trendyol.invoiceLinks).toEqual([]);
    // As an e-invoice provider's web link.
    const { path: databasePath } = await server.invoke<{ path: string }>('database_status');
    execFileSync('sqlite3', [...sqliteFold, databasePath, `UPDATE invoices SET document_url = 'https://fatura.example/ty-1'`]);
    await page.getByRole('button', { name: 'Yenile', exact: true }).first().click();
    await invoice.getByRole('button', { name: 'Gönder' }).click();
    await expect(orders.message).toHaveText('Fatura linki pazaryerine gönderildi.');
    await expect(orders.invoiceCells(invoice).nth(4)).toHaveText('Gönderildi');
    await expect(invoice.getByRole('button', { name: 'Gönder' })).toBeDisabled();
    expect(trendyol.invoiceLinks).toHaveLength(1);
    expect(trendyol.invoiceLinks[0]).toEqual({
      invoiceLink: 'https://fatura.example/ty-1',
      shipmentPackageId: 3300001,
    });
  } finally {
    await feed.close();
  }
});
