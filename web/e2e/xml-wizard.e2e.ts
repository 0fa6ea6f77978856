// The XML source wizard against a loopback feed: scan, field template, the three
// catalogue decision steps with a bulk brand binding, the save and its import, and a
// second scan of the same URL in other letter case that opens the saved source.

import { expect, test } from './fixtures';
import { startXmlFeed, type FakeXmlFeed } from './fakes/wizardFeed';
import { AppFrame } from './pages/AppFrame';
import { XmlWizardPage } from './pages/XmlWizardPage';

const product = (base: string, code: string, name: string, brand: string, category: string) => `
  <Urun>
    <UrunKodu>${code}</UrunKodu>
    <UrunAdi>${name}</UrunAdi>
    <Marka>${brand}</Marka>
    <Kategori>${category}</Kategori>
    <Fiyat>1.299,90</Fiyat>
    <Stok>5</Stok>
    <Barkod>86900000${code}</Barkod>
    <Resim1>${base}/img/${code}-1.png</Resim1>
    <Resim2>javascript:alert(1)</Resim2>
  </Urun>`;

const feedText = (base: string) => `<?xml version="1.0" encoding="UTF-8"?>
<Urunler>${[
  product(base, '101', '<![CDATA[<b>Pamuklu Tişört</b>]]>', 'Anka', 'Giyim > Kadın'),
  product(base, '102', 'Keten Gömlek', 'Mavi Deniz', 'Giyim > Erkek'),
  product(base, '103', 'Kot Ceket', 'Rüzgar', 'Giyim > Kadın'),
].join('')}
</Urunler>`;

let feed: FakeXmlFeed;
test.beforeEach(async () => {
  feed = await startXmlFeed(feedText);
});
test.afterEach(async () => {
  await feed.close();
});

test('a feed is scanned, mapped and walked through the decisions with a bulk brand binding', async ({ page, server }) => {
  await server.invoke('save_local_brand', { request: { name: 'Velmora Giyim' } });
  const frame = new AppFrame(page);
  const wizard = new XmlWizardPage(page);
  await frame.open(server.url);
  await frame.navEntry('XML Kaynakları').click();

  await wizard.scan('Anka Tekstil', feed.feedUrl);
  await expect(wizard.modal).toBeVisible();
  await wizard.expectStep('Alanlar');
  await expect(wizard.sourceSelect('Ürün adı')).toHaveValue('/Urunler/Urun/UrunAdi');
  await expect(wizard.sourceSelect('Satış fiyatı')).toHaveValue('/Urunler/Urun/Fiyat');
  await expect(wizard.sourceSelect('Marka')).toHaveValue('/Urunler/Urun/Marka');
  await expect(wizard.sourceSelect('Görsel URL')).toHaveValue('/Urunler/Urun/Resim1');
  await expect(wizard.sourceSelect('Görsel URL 2')).toHaveValue('/Urunler/Urun/Resim2');

  // The simulation shows feed texts as text and draws only http(s) images, without referrer.
  const firstCard = wizard.modal.locator('.xml-preview-card').first();
  await expect(firstCard).toContainText('<b>Pamuklu Tişört</b>');
  await expect(firstCard.locator('b')).toHaveCount(0);
  await expect(wizard.modal.locator('.xml-preview-card')).toHaveCount(3);
  // Each card lists its own product's mapped values.
  const secondMapped = wizard.modal.locator('.xml-preview-card').nth(1).locator('.xml-preview-mapped');
  await expect(secondMapped).toContainText('Keten Gömlek');
  await expect(secondMapped).toContainText('Mavi Deniz');
  await expect(secondMapped).not.toContainText('Pamuklu Tişört');
  const images = wizard.modal.locator('.xml-preview-card img');
  await expect(images.first()).toHaveAttribute('referrerpolicy', 'no-referrer');
  for (const src of await images.evaluateAll((nodes) => nodes.map((node) => node.getAttribute('src') ?? ''))) {
    expect(src).toMatch(/^http:\/\/127\.0\.0\.1:\d+\/img\//);
  }

  // Unconfirmed rows stop the step with the check's text, shown inside the modal.
  await wizard.stepButton.click();
  await expect(wizard.modalMessage).toContainText('alanlarını onaylayın veya gereksizse silin');
  await wizard.group('Alan Şablonu').getByRole('button', { name: 'Tümünü Onayla' }).click();
  await wizard.stepButton.click();

  // Categories
  await wizard.expectStep('Kategoriler');
  const categories = wizard.group('Kategori Eşleştirme');
  await expect(categories).toContainText('2 XML kategorisi karar bekliyor');
  await expect(wizard.stepButton).toBeDisabled();
  await categories.getByRole('button', { name: 'Tümünü Onayla' }).click();
  await expect(categories).toContainText('Tüm kategori kararları tamam');
  await wizard.stepButton.click();

  // Brands: bind all three to one local brand, then approve them.
  await wizard.expectStep('Markalar');
  const brands = wizard.group('Marka Eşleştirme');
  await expect(brands.getByTestId('catalog-match-row')).toHaveCount(3);
  await brands.getByLabel('Toplu bağlanacak marka').selectOption({ label: 'Velmora Giyim' });
  await brands.getByRole('button', { name: 'Tümünü bağla' }).click();
  await expect(wizard.decisionRow('Mavi Deniz')).toContainText('Velmora Giyim');
  await expect(wizard.decisionRow('Mavi Deniz')).toContainText('Seçilen kategori/marka onay bekliyor.');
  await expect(wizard.stepButton).toBeDisabled();
  await brands.getByRole('button', { name: 'Tümünü Onayla' }).click();
  await expect(brands).toContainText('Tüm marka kararları tamam');
  await wizard.stepButton.click();

  // Options: none in this feed, so the step is complete; save.
  await wizard.expectStep('Seçenekler');
  await expect(wizard.group('Seçenek Eşleştirme')).toContainText('XML içinde seçenek değeri bulunamadı.');
  await expect(wizard.stepButton).toHaveText('Eşleştirmeleri Onayla ve Kaydet');
  await expect(wizard.stepButton).toBeEnabled();
  await wizard.stepButton.click();
  await expect(wizard.modal).toHaveCount(0);

  // The save starts the import; every product carries the bound brand.
  const importModal = page.getByRole('dialog', { name: 'XML ürün aktarımı' });
  await expect(importModal).toContainText('Aktarım tamamlandı.');
  await importModal.getByRole('button', { name: 'Kapat', exact: true }).last().click();
  await expect(importModal).toHaveCount(0);
  const products = await server.invoke<{ brand: string | null }[]>('list_products', {
    request: { query: null, status: null, marketplace_status: null, xml_source_id: null, issue_filter: null },
  });
  expect(products.map((row) => row.brand)).toEqual(['Velmora Giyim', 'Velmora Giyim', 'Velmora Giyim']);

  // The same feed in other letter case with a trailing slash opens the saved source.
  await wizard.scan('Anka Tekstil', feed.feedUrl.replace('http://', 'HTTP://') + '/');
  await expect(wizard.modal).toBeVisible();
  await expect(wizard.modalMessage).toContainText('Ürün node otomatik tespit edildi: /Urunler/Urun');
  await expect(wizard.sourceSelect('Ürün adı')).toHaveValue('/Urunler/Urun/UrunAdi');
  expect(await server.invoke<unknown[]>('list_xml_sources')).toHaveLength(1);
  expect(await server.invoke<unknown[]>('list_suppliers')).toHaveLength(1);
});

test('a feed without a product node ends at the entry form', async ({ page, server }) => {
  feed.xml = '<?xml version="1.0"?><bos/>';
  const frame = new AppFrame(page);
  const wizard = new XmlWizardPage(page);
  await frame.open(server.url);
  await frame.navEntry('XML Kaynakları').click();
  await wizard.scan('Anka Tekstil', feed.feedUrl);
  await expect(page.getByTestId('xml-sources-message')).toHaveText('XML içinde ürün node tespit edilemedi.');
  await expect(wizard.modal).toHaveCount(0);
});

test('a source without products shows its readiness and the report offers the import', async ({ page, server }) => {
  const supplier = await server.invoke<{ id: number }>('create_supplier', {
    request: { name: 'Anka Tekstil', code: null, website: null },
  });
  await server.invoke('create_xml_source', {
    request: {
      supplier_id: supplier.id,
      name: 'Anka XML',
      source_type: 'url',
      source_url: feed.feedUrl,
      file_path: null,
      product_node_path: '/Urunler/Urun',
      variant_mode: 'single',
      group_code_field: null,
    },
  });
  const frame = new AppFrame(page);
  await frame.open(server.url);
  await frame.navEntry('XML Kaynakları').click();
  await page.getByRole('button', { name: 'Detay', exact: true }).click();
  const readiness = page.getByRole('region', { name: 'Katalog eşleştirme durumu' });
  await expect(readiness).toContainText('Henüz ürün aktarımı yapılmadı');
  await expect(readiness).toContainText('0%');
  await readiness.getByRole('button', { name: 'Sağlık Raporu' }).click();

  const report = page.getByRole('dialog', { name: 'XML sorunlarını incele ve düzelt' });
  await expect(report).toContainText('Anka XML için katalog, ürün verisi ve fiyat/stok kontrolleri');
  await expect(report.locator('.xml-health-diagnosis')).toContainText('Henüz ürün aktarımı yapılmamış');
  await expect(report.locator('.xml-health-diagnosis').getByRole('button')).toHaveText('İçe aktarımı başlat');
  await expect(report).toContainText('Kaynak sağlıklı');
  await page.keyboard.press('Escape');
  await expect(report).toHaveCount(0);
});

test('Escape on the template dialog opened by "Analiz" gives focus back to "Analiz"', async ({ page, server }) => {
  const supplier = await server.invoke<{ id: number }>('create_supplier', {
    request: { name: 'Anka Tekstil', code: null, website: null },
  });
  await server.invoke('create_xml_source', {
    request: {
      supplier_id: supplier.id,
      name: 'Anka XML',
      source_type: 'url',
      source_url: feed.feedUrl,
      file_path: null,
      product_node_path: '/Urunler/Urun',
      variant_mode: 'single',
      group_code_field: null,
    },
  });
  const frame = new AppFrame(page);
  await frame.open(server.url);
  await frame.navEntry('XML Kaynakları').click();
  const analyse = page.getByRole('article', { name: 'Anka XML' }).getByRole('button', { name: 'Analiz' });
  await analyse.click();
  const dialog = page.getByRole('dialog', { name: 'XML ürün şablonu' });
  await expect(dialog).toBeVisible();
  // The analysis, with its simulation, has ended: its button takes presses again.
  await expect(analyse).toBeEnabled();
  await page.keyboard.press('Escape');
  await expect(dialog).toHaveCount(0);
  await expect(analyse).toBeFocused();
});
