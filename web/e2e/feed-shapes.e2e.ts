// The wizard on two suppliers' feed shapes: a nested feed in Turkish names with a price and a
// market price per variant, and a flat feed in English names whose price carries a currency
// attribute and whose colour and size are attribute elements told apart by their name.

import type { Page } from '@playwright/test';
import { expect, test, type TestServer } from './fixtures';
import { startXmlFeed, type FakeXmlFeed } from './fakes/wizardFeed';
import { AppFrame } from './pages/AppFrame';
import { XmlWizardPage } from './pages/XmlWizardPage';

const nestedVariant = (code: string, size: string) => `
      <Varyant>
        <StokKodu>${code}-${size}</StokKodu>
        <Barkod>86901${code}${size === 'S' ? '1' : '2'}</Barkod>
        <Renk>Siyah</Renk>
        <Beden>${size}</Beden>
        <Stok>3</Stok>
        <Fiyat>399,90</Fiyat>
        <PiyasaFiyati>499,90</PiyasaFiyati>
      </Varyant>`;

const nestedFeed = (base: string) => `<?xml version="1.0" encoding="UTF-8"?>
<Urunler>${['1001', '1002', '1003']
  .map(
    (code) => `
  <Urun>
    <UrunKartiID>${code}</UrunKartiID>
    <UrunAdi>Keten Gömlek ${code}</UrunAdi>
    <Marka>Kuzey</Marka>
    <Kategori>Erkek > Gömlek</Kategori>
    <Resim>${base}/img/${code}.png</Resim>
    <Varyantlar>${nestedVariant(code, 'S')}${nestedVariant(code, 'M')}
    </Varyantlar>
  </Urun>`,
  )
  .join('')}
</Urunler>`;

const flatRow = (group: string, sku: string, colour: string, size: string) => `
  <product>
    <group_code>${group}</group_code>
    <sku>${sku}</sku>
    <name>Kargo Pantolon ${group}</name>
    <brand>Kuzey</brand>
    <category>Erkek/Pantolon</category>
    <price currency="TRY">549.50</price>
    <stock>4</stock>
    <attribute name="Renk">${colour}</attribute>
    <attribute name="Beden">${size}</attribute>
  </product>`;

const flatFeed = () => `<?xml version="1.0" encoding="UTF-8"?>
<products>${flatRow('KP-100', 'KP-100-HM', 'Haki', 'M')}${flatRow('KP-100', 'KP-100-HL', 'Haki', 'L')}${flatRow('KP-200', 'KP-200-SM', 'Siyah', 'M')}
</products>`;

let feed: FakeXmlFeed;
test.afterEach(async () => {
  await feed.close();
});

/** Opens the XML sources view and scans the feed for a new supplier. */
async function scanFeed(page: Page, server: TestServer): Promise<XmlWizardPage> {
  const frame = new AppFrame(page);
  const wizard = new XmlWizardPage(page);
  await frame.open(server.url);
  await frame.navEntry('XML Kaynakları').click();
  await wizard.scan('Kuzey Tekstil', feed.feedUrl);
  await expect(wizard.modal).toBeVisible();
  return wizard;
}

test('a nested feed gets the plain price, the market price beside it and every variant the first time', async ({ page, server }) => {
  feed = await startXmlFeed(nestedFeed);
  const wizard = await scanFeed(page, server);

  await expect(wizard.sourceSelect('Satış fiyatı')).toHaveValue('/Urunler/Urun/Varyantlar/Varyant/Fiyat');
  const price = wizard.mappingRow('Satış fiyatı');
  await expect(price.locator('.mapping-confidence-badge')).toHaveText('Emin değilim');
  await expect(price.getByTestId('mapping-rival')).toContainText('Alternatif: PiyasaFiyati.');
  await expect(wizard.sourceSelect('Tedarikçi varyant kodu')).not.toHaveValue(/Fiyat/);

  // Every card lists both variants with their own options, and the market price beside the price.
  await expect(wizard.previewCards).toHaveCount(3);
  for (const card of [0, 1, 2]) {
    const variants = wizard.previewVariants(card);
    await expect(variants).toHaveCount(2);
    await expect(variants.nth(0)).toContainText('Renk: Siyah / Beden: S');
    await expect(variants.nth(1)).toContainText('Renk: Siyah / Beden: M');
    await expect(variants.nth(1)).not.toContainText('Beden: S');
    await expect(variants.nth(1)).toContainText('399,90');
    await expect(variants.nth(1)).toContainText('PiyasaFiyati: 499,90');
  }
});

test('a flat feed maps its price and attribute options, and approve-all leaves the suggestions', async ({ page, server }) => {
  feed = await startXmlFeed(flatFeed);
  const categories = await server.invoke<{ id: number; full_path: string }[]>('save_local_category', {
    request: { parent_id: null, name: 'Kadın Giyim' },
  });
  await server.invoke('save_local_category', { request: { parent_id: categories[0]!.id, name: 'Pantolon' } });
  await server.invoke('save_local_brand', { request: { name: 'Kuzey Tekstil' } });
  const wizard = await scanFeed(page, server);

  await expect(wizard.sourceSelect('Satış fiyatı')).toHaveValue('/products/product/price');
  await expect(wizard.sourceSelect('Para birimi')).toHaveValue('/products/product/price/@currency');
  await expect(wizard.sourceSelect('Seçenek 1')).toHaveValue("/products/product/attribute[@name='Renk']");
  await expect(wizard.sourceSelect('Seçenek 2')).toHaveValue("/products/product/attribute[@name='Beden']");
  await expect(wizard.modal.getByLabel('Seçenek 1 adı varsayılan', { exact: true })).toHaveValue('Renk');
  await expect(wizard.previewVariants(1)).toContainText('Renk: Haki / Beden: L');
  await expect(wizard.previewVariants(1)).toContainText('549,50 TL');
  await wizard.approveFields();

  // The category differs from the local one in its top level: a suggestion, never sure.
  const categoryGroup = wizard.group('Kategori Eşleştirme');
  const category = wizard.decisionRow('Erkek/Pantolon');
  await expect(category).toContainText('Emin değilim 60');
  await expect(category).toContainText('Öneri, onaylaman gerekiyor');
  await categoryGroup.getByRole('button', { name: 'Tümünü Onayla' }).click();
  await expect(wizard.modalMessage).toHaveText(
    '0 kategori kararı onaylandı; 1 öneri kontrolünü bekliyor: doğruysa satırındaki Onayla ile, değilse Değiştir ile karar ver.',
  );
  await expect(category).not.toContainText('Onaylandı');
  await expect(wizard.stepButton).toBeDisabled();
  // A new entry replaces the suggestion.
  await category.getByRole('button', { name: 'Değiştir' }).click();
  await category.getByRole('button', { name: 'Yeni kayıt aç' }).click();
  await expect(category.locator('.catalog-match-target')).toContainText('Yeni kayıt aç');
  await expect(category).not.toContainText('Öneri, onaylaman gerekiyor');
  await category.getByRole('button', { name: 'Onayla' }).click();
  await expect(categoryGroup).toContainText('Tüm kategori kararları tamam');
  await wizard.stepButton.click();

  // The brand is close to a local one but not sure: approve-all leaves it, one click takes it.
  await wizard.expectStep('Markalar');
  const brands = wizard.group('Marka Eşleştirme');
  await brands.getByRole('button', { name: 'Tümünü Onayla' }).click();
  await expect(wizard.modalMessage).toContainText('1 öneri kontrolünü bekliyor');
  await wizard.decisionRow('Kuzey').getByRole('button', { name: 'Onayla' }).click();
  await expect(brands).toContainText('Tüm marka kararları tamam');
  await wizard.stepButton.click();

  // Renk and Beden are options of their own, matched to the catalogue's.
  await wizard.expectStep('Seçenekler');
  const options = wizard.group('Seçenek Eşleştirme');
  await expect(options.getByTestId('option-match-row')).toHaveCount(2);
  await expect(options).toContainText('Tüm seçenek kararları tamam');
  await wizard.stepButton.click();

  const importModal = page.getByRole('dialog', { name: 'XML ürün aktarımı' });
  await expect(importModal).toContainText('Aktarım tamamlandı.');
  const products = await server.invoke<{ id: number; group_code: string; brand: string; category_path: string }[]>(
    'list_products',
    { request: { query: null, status: null, marketplace_status: null, xml_source_id: null, issue_filter: null } },
  );
  // A new category of the feed's own path, not the other top level's.
  expect(products.map((row) => [row.group_code, row.brand, row.category_path]).sort()).toEqual([
    ['KP-100', 'Kuzey Tekstil', 'Erkek > Pantolon'],
    ['KP-200', 'Kuzey Tekstil', 'Erkek > Pantolon'],
  ]);
  const group = products.find((row) => row.group_code === 'KP-100')!;
  const variants = await server.invoke<{ sku: string; sale_price: number; currency: string; option_1_name: string; option_1_value: string; option_2_name: string; option_2_value: string }[]>(
    'list_product_variants',
    { productId: group.id },
  );
  expect(variants.map((v) => `${v.sku} ${v.sale_price} ${v.currency} ${v.option_1_name}:${v.option_1_value} ${v.option_2_name}:${v.option_2_value}`).sort()).toEqual([
    'KP-100-HL 549.5 TRY Renk:Haki Beden:L',
    'KP-100-HM 549.5 TRY Renk:Haki Beden:M',
  ]);
});
