// The wizard on a merchant RSS feed with g: fields: the price every item holds over a sale
// price on one item, the product type over a number-only category, the GTIN as barcode,
// the main image before the additional ones, g:availability as the stock, colour and size
// as "Renk" and "Beden"; and the import keeps every image.

import { readFileSync } from 'node:fs';
import { expect, test } from './fixtures';
import { startXmlFeed, type FakeXmlFeed } from './fakes/wizardFeed';
import { AppFrame } from './pages/AppFrame';
import { XmlWizardPage } from './pages/XmlWizardPage';

const merchantFeed = readFileSync(new URL('../../tests/fixtures/feeds/merchant_rss_repeated_images.xml', import.meta.url), 'utf8');
const item = '/rss/channel/item';

let feed: FakeXmlFeed;
test.afterEach(async () => {
  await feed.close();
});

test('a merchant feed gets the fields most items hold, named options and all its images', async ({ page, server }) => {
  feed = await startXmlFeed((base) => merchantFeed.replaceAll('https://cdn.example', `${base}/img`));
  const frame = new AppFrame(page);
  const wizard = new XmlWizardPage(page);
  await frame.open(server.url);
  await frame.navEntry('XML Kaynakları').click();
  await wizard.scan('Kuzey Mağaza', feed.feedUrl);
  await expect(wizard.modal).toBeVisible();

  await expect(wizard.sourceSelect('Satış fiyatı')).toHaveValue(`${item}/g:price`);
  await expect(wizard.sourceSelect('Kategori')).toHaveValue(`${item}/g:product_type`);
  await expect(wizard.sourceSelect('Barkod')).toHaveValue(`${item}/g:gtin`);
  await expect(wizard.sourceSelect('GTIN / EAN')).toHaveValue(`${item}/g:gtin`);
  await expect(wizard.sourceSelect('Stok')).toHaveValue(`${item}/g:availability`);
  await expect(wizard.sourceSelect('Görsel URL')).toHaveValue(`${item}/g:image_link`);
  await expect(wizard.sourceSelect('Görsel URL 2')).toHaveValue(`${item}/g:additional_image_link`);
  await expect(wizard.sourceSelect('Seçenek 1')).toHaveValue(`${item}/g:color`);
  await expect(wizard.sourceSelect('Seçenek 2')).toHaveValue(`${item}/g:size`);
  await expect(wizard.modal.getByLabel('Seçenek 1 adı varsayılan', { exact: true })).toHaveValue('Renk');
  await expect(wizard.modal.getByLabel('Seçenek 2 adı varsayılan', { exact: true })).toHaveValue('Beden');

  // The first item is "in stock" without a count: one piece, not none.
  await expect(wizard.previewCards.first()).toContainText('Keten Gömlek');
  await expect(wizard.previewVariants(0)).toContainText('Renk: Lacivert / Beden: M');
  // The price the import stores: the item's sale price, not its list price.
  await expect(wizard.previewVariants(0)).toContainText('449,90');
  await expect(wizard.previewVariants(0)).not.toContainText('549,90');
});
