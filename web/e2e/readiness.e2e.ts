// From a fresh XML import to a Trendyol publish: the readiness list with its reasons, a
// reason followed to its catalogue mapping, where the category's own Trendyol attributes
// are mapped, the product turning ready, a bulk queue run from the job panel against a
// loopback Trendyol that takes only the ids it gave, and the send's batch status.

import type { Page } from '@playwright/test';
import { expect, test } from './fixtures';
import { startTrendyol, type FakeTrendyol } from './fakes/trendyol';
import { startXmlFeed } from './fakes/xmlFeed';
import { AppFrame } from './pages/AppFrame';
import { CatalogMappingPage } from './pages/CatalogMappingPage';
import { JobPanelPage } from './pages/JobPanelPage';
import { MarketplacesPage } from './pages/MarketplacesPage';
import { ReadinessPage } from './pages/ReadinessPage';
import { XmlSourcesPage } from './pages/XmlSourcesPage';
import { createKetenSource, saveTrendyolDraft } from './trendyolSetup';

test.use({ keyring: true });

const SELLER = '895613';
const KEY = 'ty-key-123';
const SECRET = 'ty-secret-456';

interface FeedProduct {
  code: string;
  name: string;
  barcode: string;
  image: string | null;
}

/** White size M products of one brand and category; a product without an image leaves its tag out. */
function feedOf(products: FeedProduct[]): string {
  const items = products
    .map(
      (p) =>
        `<Urun><UrunKodu>${p.code}</UrunKodu><UrunAdi>${p.name}</UrunAdi><Fiyat>499.90</Fiyat><Stok>7</Stok>` +
        `<Marka>Nike</Marka><Kategori>Giyim &gt; Kadın Giyim</Kategori><StokKodu>${p.code}-SKU</StokKodu>` +
        `<Barkod>${p.barcode}</Barkod><Renk>Beyaz</Renk><Beden>M</Beden>${p.image ? `<Resim>${p.image}</Resim>` : ''}</Urun>`,
    )
    .join('');
  return `<?xml version="1.0" encoding="UTF-8"?><Urunler>${items}</Urunler>`;
}

let trendyol: FakeTrendyol;

test.beforeEach(async () => {
  trendyol = await startTrendyol({
    supplierId: SELLER,
    apiKey: KEY,
    apiSecret: SECRET,
    categories: [{ id: 100, name: 'Giyim', subCategories: [{ id: 101, name: 'Kadın Giyim', subCategories: [] }] }],
    brands: [{ id: 5001, name: 'Nike' }],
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
        { id: 47, name: 'Renk', required: true, slicer: true, allowCustom: true },
        { id: 14, name: 'Materyal', values: [{ id: 82, name: 'Pamuk' }] },
      ],
    },
  });
});

test.afterEach(async () => {
  await trendyol.close();
});

async function openReadiness(frame: AppFrame, marketplaces: MarketplacesPage) {
  await frame.navEntry('Pazaryerleri').click();
  await marketplaces.openTrendyol();
  await marketplaces.tab('Gönderim Hazırlığı').click();
}

/** Runs the due jobs from the job panel of the XML sources view. */
async function runQueue(page: Page, jobs: JobPanelPage) {
  await new XmlSourcesPage(page).open();
  await jobs.button('Sıradaki İşleri Çalıştır').click();
  await expect(jobs.message).not.toBeEmpty();
}

test('an imported product is fixed in the catalogue mapping, queued, sent and its batch checked', async ({
  page,
  server,
}) => {
  const feed = await startXmlFeed(
    feedOf([
      { code: 'K1', name: 'Keten Gömlek', barcode: '8690000000012', image: 'https://cdn.example.com/k1.jpg' },
      { code: 'K2', name: 'Yün Kazak', barcode: '8690000000029', image: null },
    ]),
  );
  try {
    await createKetenSource(server, feed.url);
    await saveTrendyolDraft(server, trendyol.baseUrl);
    const frame = new AppFrame(page);
    const xml = new XmlSourcesPage(page);
    const marketplaces = new MarketplacesPage(page);
    const readiness = new ReadinessPage(page);
    const mapping = new CatalogMappingPage(page);
    const jobs = new JobPanelPage(page);
    await frame.open(server.url);

    // A fresh import of the supplier's feed.
    await xml.open();
    await xml.state('Keten XML').getByRole('button', { name: 'Ürünleri Aktar' }).click();
    // The feed's new category, brand and option values are approved as new local records first.
    const template = page.getByRole('dialog', { name: 'XML ürün şablonu' });
    await template.getByRole('button', { name: 'Tümünü Onayla' }).click();
    await template.getByRole('button', { name: 'Onayla ve marka eşleşmeye geç' }).click();
    await template.getByRole('button', { name: 'Tümünü Onayla' }).click();
    await template.getByRole('button', { name: 'Onayla ve seçenek eşleşmeye geç' }).click();
    await template.getByRole('button', { name: 'Tümünü Onayla' }).click();
    await template.getByRole('button', { name: 'Eşleştirmeleri Onayla ve Kaydet' }).click();
    await expect(xml.importModal).toContainText('Aktarım tamamlandı.');
    await xml.importModal.getByRole('button', { name: 'Kapat', exact: true }).last().click();
    await xml.expectMessage('2/2 ürün, 2 varyant içe aktarıldı.');

    // The account is verified and given its defaults: cargo company, desi and VAT.
    await frame.navEntry('Pazaryerleri').click();
    await marketplaces.openTrendyol();
    await marketplaces.connect({ seller: SELLER, key: KEY, secret: SECRET });
    await marketplaces.expectMessage('API bilgileri doğrulandı. Varsayılan ayarları tamamlayın.');
    await marketplaces.defaultsForm.getByLabel('Varsayılan kargo şirketi ID').fill('10');
    await marketplaces.defaultsForm.getByLabel('Varsayılan desi').fill('2');
    await marketplaces.defaultsForm.getByLabel('Varsayılan KDV %').fill('20');
    await marketplaces.defaultsForm.getByRole('button', { name: 'Varsayılanları Kaydet' }).click();
    await marketplaces.expectMessage('Pazaryeri hesabı güncellendi.');

    // Both products wait for their mappings; the one without an image also for that.
    await marketplaces.tab('Gönderim Hazırlığı').click();
    await expect(readiness.message).toHaveText('2 ürün kontrol edildi; 0 ürün gönderime hazır. Filtrede 2 kayıt var.');
    const shirt = readiness.row('Keten Gömlek');
    const sweater = readiness.row('Yün Kazak');
    for (const row of [shirt, sweater]) {
      await expect(row).toContainText('Eksik var');
      await expect(row).toContainText('Pazaryeri kategori eşleşmesi eksik.');
      await expect(row).toContainText('Pazaryeri marka eşleşmesi eksik.');
    }
    await expect(sweater).toContainText('Ürün görseli eksik.');
    await expect(shirt).not.toContainText('Ürün görseli eksik.');
    await expect(readiness.stat('Marka eksik')).toHaveText('2');
    await expect(readiness.stat('Görsel eksik')).toHaveText('1');
    await expect(shirt.getByRole('button', { name: 'Kuyruğa Al', exact: true })).toBeDisabled();

    // The brand reason leads to the catalogue mapping, where both mappings are made.
    await readiness.fix('Keten Gömlek', 'Pazaryeri marka eşleşmesi eksik.').click();
    await expect(page.getByRole('heading', { name: 'Katalog Eşleştirme', level: 1 })).toBeVisible();
    await mapping.chooseMarketplace('Trendyol');
    await mapping.syncButton.click();
    await expect(mapping.message).toHaveText(/^Trendyol katalog önbelleği güncellendi: 2 kategori, 1 marka\./);
    const category = mapping.form('Kategori Eşleştir');
    await expect(category.getByLabel('Kaynak kategori')).toHaveValue('Giyim > Kadın Giyim');
    await category.getByLabel('Pazaryeri kategori ID / adı').fill('101');
    await category.getByRole('button', { name: 'Kaydet' }).click();
    await mapping.expectMessage('Kategori eşleştirmesi kaydedildi.');
    const brand = mapping.form('Marka Eşleştir');
    await brand.getByLabel('Pazaryeri marka ID / adı').fill('5001');
    await brand.getByRole('button', { name: 'Kaydet' }).click();
    await mapping.expectMessage('Marka eşleştirmesi kaydedildi.');
    await expect(mapping.table('Marka Eşleşmeleri')).toContainText('Nike5001');

    // The mapped category's attributes are Trendyol's own: size (its values on their own
    // path) from the feed's Beden, colour as free text from its Renk.
    const attribute = mapping.form('Özellik Eşleştir');
    await attribute.getByLabel('Pazaryeri kategori').selectOption('101');
    await expect(attribute.getByLabel('Pazaryeri özelliği').locator('option')).toHaveText([
      'Beden * / varyant',
      'Renk * / serbest değer',
      'Materyal',
    ]);
    await attribute.getByLabel('Kaynak alan').selectOption({ label: 'Seçenek 2' });
    await attribute.getByLabel('Pazaryeri özelliği').selectOption({ label: 'Beden * / varyant' });
    await attribute.getByRole('button', { name: 'Kaydet' }).click();
    await mapping.expectMessage('Özellik eşleştirmesi kaydedildi.');
    const values = mapping.form('Özellik Değerleri');
    await values.getByLabel('Kaynak değer').fill('M');
    await values.getByLabel('Pazaryeri değeri').selectOption({ label: 'M' });
    await values.getByRole('button', { name: 'Değeri Kaydet' }).click();
    await mapping.expectMessage('Özellik değeri eşleştirmesi kaydedildi.');
    await attribute.getByLabel('Kaynak alan').selectOption({ label: 'Seçenek 1' });
    await attribute.getByLabel('Pazaryeri özelliği').selectOption({ label: 'Renk * / serbest değer' });
    await attribute.getByRole('button', { name: 'Kaydet' }).click();
    await mapping.expectMessage('Özellik eşleştirmesi kaydedildi.');
    await expect(mapping.table('Özellik Eşleşmeleri')).toContainText('Seçenek 1Renkzorunlu');

    // Back in the readiness tab the shirt is ready; the sweater still lacks its image.
    await openReadiness(frame, marketplaces);
    await readiness.recheck();
    await expect(readiness.message).toHaveText('2 ürün kontrol edildi; 1 ürün gönderime hazır. Filtrede 2 kayıt var.');
    await expect(shirt).toContainText('Hazır');
    await expect(shirt).toContainText('Trendyol gönderimi için temel kontroller tamam.');
    await expect(sweater.locator('.readiness-issue')).toHaveText(['Ürün görseli eksik.Ürün Havuzunda Aç']);
    await expect(sweater.getByRole('checkbox')).toBeDisabled();

    // The page's ready products are queued in bulk: only the shirt.
    await readiness.tab.getByLabel('Bu sayfadaki hazır ürünleri seç').check();
    await expect(readiness.tab).toContainText('1 hazır ürün seçili');
    await readiness.tab.getByRole('button', { name: 'Seçilenleri Kuyruğa Al' }).click();
    await expect(readiness.bulkResult).toContainText('1 ürün kuyruğa alındı');
    await expect(readiness.bulkResult.locator('dd')).toHaveText(['1', '1', '0']);

    // The job panel runs the queue: the shirt goes to Trendyol with its mapped ids.
    trendyol.batchStatus = 'IN_PROGRESS';
    await runQueue(page, jobs);
    await expect.poll(() => trendyol.createdItems.length).toBe(1);
    expect(trendyol.createdItems[0]).toMatchObject({
      barcode: '8690000000012',
      title: 'Keten Gömlek',
      brandId: 5001,
      categoryId: 101,
      cargoCompanyId: 10,
      attributes: [
        { attributeId: 338, attributeValueIds: [6981] },
        { attributeId: 47, attributeValue: 'Beyaz' },
      ],
    });
    expect(trendyol.requests).toContain(`/integration/product/sellers/${SELLER}/v2/products`);
    expect(trendyol.requests).toContain('/integration/product/categories/101/attributes/338/values');

    // The send waits on its batch; once Trendyol completes it, a check records the success.
    await openReadiness(frame, marketplaces);
    await marketplaces.tab('Loglar').click();
    const logs = page.getByRole('region', { name: 'Pazaryeri Logları' });
    const sent = logs.locator('.marketplace-publish-sync-row').filter({ hasText: 'Keten Gömlek' });
    await expect(sent).toContainText('Toplu işlem no batch-1');
    await expect(sent).not.toContainText('Durum: SUCCESS');
    trendyol.batchStatus = 'COMPLETED';
    await sent.getByRole('button', { name: 'Toplu Sonucu Kontrol Et' }).first().click();
    await expect(page.getByTestId('log-message')).toHaveText(/^Toplu işlem kontrolü kuyruğa alındı\. Job #\d+\.$/);
    await runQueue(page, jobs);
    await expect(jobs.message).toHaveText("1 job çalıştırıldı. 0 XML kontrol job'u planlandı.");
    // The check made by hand ran; the one planned after the send still waits for its time.
    const checks = jobs.items().filter({ hasText: 'Toplu Sonuç Kontrolü' });
    await expect(checks).toHaveCount(2);
    await expect(checks.filter({ hasText: 'Tamamlandı' })).toHaveCount(1);
    await expect(checks.filter({ hasText: 'Bekliyor' })).toHaveCount(1);

    await openReadiness(frame, marketplaces);
    await marketplaces.tab('Loglar').click();
    await expect(sent).toContainText('Durum: COMPLETED');
    // A successful batch shows no error card.
    await expect(sent.locator('.publish-sync-status')).toHaveText('Başarılı');
    await expect(sent.locator('.publish-issue-card.failed')).toHaveCount(0);
    await expect(sent).not.toContainText('Pazaryeri hatası');
    expect(trendyol.requests.filter((p) => p.endsWith('/batch-requests/batch-1'))).toHaveLength(1);
  } finally {
    await feed.close();
  }
});
