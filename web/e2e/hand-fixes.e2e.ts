// A seller's session with a supplier's nested Turkish feed (ParaBirimi TL, one barcode on
// two variants): the lira comes in as TRY and the variant form shows and saves it; the
// duplicated barcode fixed by hand survives two re-imports with the feed's value shown
// beside it; and after the product is on Trendyol, a later barcode change leaves the
// price/stock send under the barcode the listing was created with, against a Trendyol fake
// that refuses updates for barcodes it does not hold.

import { expect, test, type TestServer } from './fixtures';
import { createFeedSource, reportOnly } from './feedSource';
import { startTrendyol, type FakeTrendyol } from './fakes/trendyol';
import { startXmlFeed } from './fakes/xmlFeed';
import { AppFrame } from './pages/AppFrame';
import { JobPanelPage } from './pages/JobPanelPage';
import { MarketplacesPage } from './pages/MarketplacesPage';
import { ProductPoolPage } from './pages/ProductPoolPage';
import { ReadinessPage } from './pages/ReadinessPage';
import { XmlSourcesPage } from './pages/XmlSourcesPage';
import { runQueue } from './marketplaceSteps';
import { KADIN_GIYIM_ATTRIBUTES, mapTrendyolAttributes, saveTrendyolDraft } from './trendyolSetup';

test.use({ keyring: true });

const SELLER = '895613';
const KEY = 'ty-key-123';
const SECRET = 'ty-secret-456';

const FIRST = '8690000000011';
const FIXED = '8690000000028';
const LATER = '8690000000042';

/** The supplier's feed: both variants carry the first variant's barcode. */
const FEED = `<?xml version="1.0" encoding="UTF-8"?>
<Urunler><Urun><UrunKodu>B-2001</UrunKodu><UrunAdi>Keten Gömlek</UrunAdi><Marka>Nike</Marka>
<Kategori>Giyim &gt; Kadın Giyim</Kategori><ParaBirimi>TL</ParaBirimi><Resim>https://cdn.example.com/b-2001.jpg</Resim>
<Varyantlar>
<Varyant><VaryantKodu>B-2001-S</VaryantKodu><StokKodu>KG-S</StokKodu><Barkod>${FIRST}</Barkod><Renk>Beyaz</Renk><Beden>S</Beden><Fiyat>549,90</Fiyat><Stok>5</Stok></Varyant>
<Varyant><VaryantKodu>B-2001-M</VaryantKodu><StokKodu>KG-M</StokKodu><Barkod>${FIRST}</Barkod><Renk>Beyaz</Renk><Beden>M</Beden><Fiyat>549,90</Fiyat><Stok>3</Stok></Varyant>
</Varyantlar></Urun></Urunler>`;

const FIELDS: [string, string][] = [
  ['UrunKodu', 'external_product_code'],
  ['UrunAdi', 'name'],
  ['Marka', 'brand'],
  ['Kategori', 'category_path'],
  ['ParaBirimi', 'currency'],
  ['Resim', 'image_url'],
  ['Varyantlar/Varyant/VaryantKodu', 'external_variant_code'],
  ['Varyantlar/Varyant/StokKodu', 'sku'],
  ['Varyantlar/Varyant/Barkod', 'barcode'],
  ['Varyantlar/Varyant/Renk', 'option_1_value'],
  ['Varyantlar/Varyant/Beden', 'option_2_value'],
  ['Varyantlar/Varyant/Fiyat', 'sale_price'],
  ['Varyantlar/Varyant/Stok', 'stock_quantity'],
];

/** The category with Trendyol's own attributes, the brand, and the colour and both sizes mapped to Trendyol's. */
async function mapCatalogue(server: TestServer) {
  await mapTrendyolAttributes(server, ['S', 'M']);
  await server.invoke('save_brand_mapping', { request: { marketplace_id: 1, source_brand: 'Nike', marketplace_brand_id: '5001' } });
}

let trendyol: FakeTrendyol;

test.beforeEach(async () => {
  trendyol = await startTrendyol({
    supplierId: SELLER,
    apiKey: KEY,
    apiSecret: SECRET,
    categories: [{ id: 100, name: 'Giyim', subCategories: [{ id: 101, name: 'Kadın Giyim', subCategories: [] }] }],
    brands: [{ id: 5001, name: 'Nike' }],
    categoryAttributes: KADIN_GIYIM_ATTRIBUTES,
    refuseUnknownBarcodes: true,
  });
});

test.afterEach(async () => {
  await trendyol.close();
});

test('a barcode fixed by hand survives re-imports and price/stock goes out under the listing barcode', async ({
  page,
  server,
}) => {
  // A long session: two re-imports, a publish and a send.
  test.setTimeout(150_000);
  const feed = await startXmlFeed(FEED);
  try {
    const source = await createFeedSource(server, { supplier: 'Kuzey Tekstil', name: 'Kuzey XML', url: feed.url, fields: FIELDS });
    await reportOnly(server, source.id);
    const frame = new AppFrame(page);
    const xml = new XmlSourcesPage(page);
    const pool = new ProductPoolPage(page);
    const marketplaces = new MarketplacesPage(page);
    const readiness = new ReadinessPage(page);
    const jobs = new JobPanelPage(page);
    const variantList = page.getByRole('dialog', { name: 'Varyantlar' });
    const variantForm = page.getByRole('dialog', { name: 'Varyant Düzenle' });
    const variantRow = (sku: string) => variantList.locator('.variant-table tbody tr').filter({ hasText: sku });
    await frame.open(server.url);

    // The feed comes in; the lira is stored as its code.
    await xml.open();
    await xml.importSource('Kuzey XML', { approveTemplate: true });
    await xml.expectMessage('1/1 ürün, 2 varyant içe aktarıldı.');
    const stored = await server.invoke<{ currency: string }[]>('list_product_variants', { productId: 1 });
    expect(stored.map((row) => row.currency)).toEqual(['TRY', 'TRY']);

    // The seller fixes the second variant's barcode in Ürün Havuzu → Varyantlar → Düzenle.
    await pool.open();
    await pool.rowButton('Keten Gömlek', 'Varyantlar').click();
    await variantRow('KG-M').getByRole('button', { name: 'Düzenle' }).click();
    await expect(variantForm.getByLabel('Para birimi')).toHaveValue('TRY');
    await variantForm.getByLabel('Barkod', { exact: true }).fill(FIXED);
    await variantForm.getByRole('button', { name: 'Değişiklikleri Kaydet' }).click();
    await expect(variantForm).toHaveCount(0);
    await expect(variantRow('KG-M')).toContainText(FIXED);
    await expect(variantRow('KG-M')).toContainText(`Feed: ${FIRST}`);
    await variantList.getByRole('button', { name: 'Kapat' }).click();

    // Two re-imports keep the fix and say so.
    await xml.open();
    for (let run = 0; run < 2; run += 1) {
      await xml.state('Kuzey XML').getByRole('button', { name: 'Şimdi Kontrol Et' }).click();
      await jobs.button('Sıradaki İşi Çalıştır').click();
      await expect(jobs.message).toContainText('Elle girilen 1 SKU/barkod korundu');
    }
    await pool.open();
    await pool.rowButton('Keten Gömlek', 'Varyantlar').click();
    await expect(variantRow('KG-M')).toContainText(FIXED);
    await variantList.getByRole('button', { name: 'Kapat' }).click();

    // The product goes to Trendyol with the fixed barcodes.
    await saveTrendyolDraft(server, trendyol.baseUrl);
    await frame.navEntry('Pazaryerleri').click();
    await marketplaces.openTrendyol();
    await marketplaces.connect({ seller: SELLER, key: KEY, secret: SECRET });
    await marketplaces.expectMessage('API bilgileri doğrulandı. Varsayılan ayarları tamamlayın.');
    await marketplaces.saveDefaults({ cargo: '10', desi: '2', vat: '20' });
    await mapCatalogue(server);
    await marketplaces.tab('Gönderim Hazırlığı').click();
    await readiness.recheck();
    await expect(readiness.message).toHaveText('1 ürün kontrol edildi; 1 ürün gönderime hazır. Filtrede 1 kayıt var.');
    await readiness.queueReady();
    await runQueue(page, jobs);
    await expect.poll(() => trendyol.createdItems.map((item) => item.barcode)).toEqual([FIRST, FIXED]);

    // Later the seller changes that barcode again; the form tells what the listing and the feed hold.
    await pool.open();
    await pool.rowButton('Keten Gömlek', 'Varyantlar').click();
    await variantRow('KG-M').getByRole('button', { name: 'Düzenle' }).click();
    await expect(variantForm.getByRole('note', { name: 'Kod farkları' })).toContainText(`Feed'deki barkod: ${FIRST}`);
    await variantForm.getByLabel('Barkod', { exact: true }).fill(LATER);
    await variantForm.getByRole('button', { name: 'Değişiklikleri Kaydet' }).click();
    await expect(variantRow('KG-M')).toContainText(`İlan: Trendyol: ${FIXED}`);
    await variantRow('KG-M').getByRole('button', { name: 'Düzenle' }).click();
    await expect(variantForm.getByRole('note', { name: 'Kod farkları' })).toContainText(
      `Pazaryeri ilanı bu varyantı başka barkodla tanıyor (Trendyol: ${FIXED})`,
    );
    await variantForm.getByRole('button', { name: 'Vazgeç' }).click();
    await variantList.getByRole('button', { name: 'Kapat' }).click();

    // The price/stock send names each variant by its listing's barcode, which Trendyol holds.
    await server.invoke('enqueue_sync_price_stock', { productId: 1, marketplaceId: 1 });
    await runQueue(page, jobs);
    await expect.poll(() => trendyol.priceStockItems.map((item) => item.barcode)).toEqual([FIRST, FIXED]);
  } finally {
    await feed.close();
  }
});
