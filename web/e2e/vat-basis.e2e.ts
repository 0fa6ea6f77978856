// The VAT basis of a wholesaler's feed in the source wizard: the feed says its prices leave
// VAT out, the field step proposes "KDV hariç" with the reason, the simulation shows the
// price the import stores, and the import stores it so.

import { readFileSync } from 'node:fs';
import { expect, test } from './fixtures';
import { startXmlFeed, type FakeXmlFeed } from './fakes/wizardFeed';
import { AppFrame } from './pages/AppFrame';
import { XmlWizardPage } from './pages/XmlWizardPage';

const wholesalerFeed = readFileSync(
  new URL('../../tests/fixtures/feeds/wholesaler_rates_currencies_and_stock.xml', import.meta.url),
  'utf8',
);

let feed: FakeXmlFeed;
test.beforeEach(async () => {
  feed = await startXmlFeed(() => wholesalerFeed);
});
test.afterEach(async () => {
  await feed.close();
});

test('a feed that says its prices exclude VAT is imported with the VAT the seller saw added', async ({ page, server }) => {
  const frame = new AppFrame(page);
  const wizard = new XmlWizardPage(page);
  await frame.open(server.url);
  await frame.navEntry('XML Kaynakları').click();
  await wizard.scan('Toptancı', feed.feedUrl);
  await wizard.expectStep('Alanlar');

  // The field that tells the basis is neither the price nor the rate.
  await expect(wizard.sourceSelect('Satış fiyatı')).toHaveValue('/urunler/urun/fiyat');
  await expect(wizard.sourceSelect('KDV oranı')).toHaveValue('/urunler/urun/kdv_orani');
  const basis = wizard.modal.getByTestId('vat-basis');
  await expect(basis).toContainText('XML\'deki "kdv_dahil" alanı "Hayır" diyor: fiyatlar KDV hariç');
  await expect(basis.getByRole('radio', { name: /Fiyatlar KDV hariç/ })).toBeChecked();
  // The simulation shows what the import will store: 100 with its "%10" added.
  await expect(wizard.previewVariants(0)).toContainText('110,00');

  // Another basis is simulated at once; the seller's choice is what the import uses.
  await basis.getByRole('radio', { name: /Fiyatlar KDV dahil/ }).check();
  await expect(wizard.previewVariants(0)).toContainText('100,00');
  await basis.getByRole('radio', { name: /Fiyatlar KDV hariç/ }).check();
  await expect(wizard.previewVariants(0)).toContainText('110,00');

  await wizard.approveFields();
  for (const [step, group] of [
    ['Markalar', 'Kategori Eşleştirme'],
    ['Seçenekler', 'Marka Eşleştirme'],
  ] as const) {
    await wizard.group(group).getByRole('button', { name: 'Tümünü Onayla' }).click();
    await wizard.stepButton.click();
    await wizard.expectStep(step);
  }
  // The step that starts the import says the basis it imports on.
  await expect(wizard.modal.locator('.xml-template-hint')).toContainText(
    'Fiyatlar KDV hariç: içe aktarımda varyantın KDV oranı eklenir.',
  );
  await wizard.stepButton.click();
  const importModal = page.getByRole('dialog', { name: 'XML ürün aktarımı' });
  await expect(importModal).toContainText('Aktarım tamamlandı.');

  const [source] = await server.invoke<{ id: number; prices_exclude_vat: number }[]>('list_xml_sources');
  expect(source?.prices_exclude_vat).toBe(1);
  const products = await server.invoke<{ id: number; name: string }[]>('list_products', {
    request: { query: null, status: null, marketplace_status: null, xml_source_id: null, issue_filter: null },
  });
  const variants = await server.invoke<{ sale_price: number; tax_rate: number; stock_quantity: number }[]>(
    'list_product_variants',
    { productId: products.find((row) => row.name === 'Çelik Tencere')?.id },
  );
  expect(variants.map((v) => [v.sale_price, v.tax_rate, v.stock_quantity])).toEqual([[110, 10, 5]]);
});
