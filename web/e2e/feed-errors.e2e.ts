// A feed address that fails is explained in Turkish where the seller scanned it or on the
// card of the source that uses it: what went wrong and what to do next.

import { expect, test } from './fixtures';
import { startFailingFeed, type FailingFeed } from './fakes/failingFeed';
import { createFeedSource } from './feedSource';
import { AppFrame } from './pages/AppFrame';
import { XmlSourcesPage } from './pages/XmlSourcesPage';
import { XmlWizardPage } from './pages/XmlWizardPage';

let feed: FailingFeed;
test.beforeEach(async () => {
  feed = await startFailingFeed();
});
test.afterEach(async () => {
  await feed.close();
});

test('a feed answering 404 or 500 is explained in Turkish with a next step', async ({ page, server }) => {
  const frame = new AppFrame(page);
  const wizard = new XmlWizardPage(page);
  await frame.open(server.url);
  await frame.navEntry('XML Kaynakları').click();

  const cases = [
    { path: '/missing.xml', text: 'XML adresi bulunamadı (HTTP 404). Adresi kontrol edin.' },
    {
      path: '/broken.xml',
      text: 'XML sunucusunda hata oluştu (HTTP 500). Bir süre sonra yeniden deneyin; sürerse tedarikçinize bildirin.',
    },
  ] as const;
  for (const c of cases) {
    await wizard.scan('Anka Tekstil', feed.url(c.path));
    const shown = page.getByRole('alert').filter({ hasText: c.text });
    await expect(shown).toBeVisible();
    // The client's English and the address stay out of the sentence the seller reads.
    await expect(shown).not.toContainText('HTTP status');
    await expect(shown).not.toContainText(feed.url(c.path));
  }
});

test('a feed that stops sending is explained once the analysis gives up', async ({ page, server }) => {
  // The scan waits out its 30 s limit for the stalled body.
  test.setTimeout(90_000);
  const frame = new AppFrame(page);
  const wizard = new XmlWizardPage(page);
  await frame.open(server.url);
  await frame.navEntry('XML Kaynakları').click();
  await wizard.scan('Anka Tekstil', feed.url('/stalled.xml'));
  const shown = page.getByRole('alert').filter({ hasText: 'XML adresi zamanında cevap vermedi. ' });
  await expect(shown).toBeVisible({ timeout: 60_000 });
  await expect(shown).toContainText('İnternet bağlantınızı kontrol edip yeniden deneyin. Ayrıntı: ');
  await expect(shown).not.toContainText('Operation timed out');
});

test('a saved source whose feed fails says so on its own card, never "ready"', async ({ page, server }) => {
  const url = feed.url('/missing.xml');
  await createFeedSource(server, { supplier: 'Anka Tekstil', name: 'Anka XML', url, fields: [['Ad', 'name']] });
  const frame = new AppFrame(page);
  const xml = new XmlSourcesPage(page);
  await page.setViewportSize({ width: 1120, height: 720 });
  await frame.open(server.url);
  await xml.open();
  const card = page.getByRole('article', { name: 'Anka XML' });

  // "Analiz" answers beside its button; the new-source form keeps what the seller typed.
  await card.getByRole('button', { name: 'Analiz' }).click();
  const answer = card.getByTestId('xml-source-card-answer');
  await expect(answer).toHaveText('XML adresi bulunamadı (HTTP 404). Adresi kontrol edin.');
  await expect(answer).toBeInViewport();
  await expect(xml.message).toHaveCount(0);
  await expect(page.getByLabel('XML URL')).toHaveValue('');

  // The failed import is the card's state, with its next step; nothing reads as ready or done.
  await card.getByRole('button', { name: 'Ürünleri Aktar' }).click();
  const state = card.locator('.xml-source-operation-state');
  await expect(state).toContainText('Aktarım başarısız');
  await expect(state).toContainText('XML adresi bulunamadı (HTTP 404). Adresi kontrol edin.');
  await expect(card).not.toContainText(/Aktarıma hazır|İşlem devam ediyor/i);
  await card.getByRole('button', { name: 'Detay' }).click();
  const readiness = page.getByRole('region', { name: 'Katalog eşleştirme durumu' });
  await expect(readiness).toContainText('Ürünler aktarılamadı');
  await expect(readiness).not.toContainText('Katalog eşleştirmesi tamam');
  for (const size of [
    { width: 1120, height: 720 },
    { width: 1280, height: 800 },
  ]) {
    await page.setViewportSize(size);
    expect(await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth)).toBeLessThanOrEqual(0);
  }
});

test('the health report of a source whose import failed says the failure first', async ({ page, server }) => {
  const url = feed.url('/missing.xml');
  await createFeedSource(server, { supplier: 'Anka Tekstil', name: 'Anka XML', url, fields: [['Ad', 'name']] });
  const frame = new AppFrame(page);
  const xml = new XmlSourcesPage(page);
  await frame.open(server.url);
  await xml.open();
  const card = page.getByRole('article', { name: 'Anka XML' });
  await card.getByRole('button', { name: 'Ürünleri Aktar' }).click();
  await expect(card.locator('.xml-source-operation-state')).toContainText('Aktarım başarısız');

  await card.getByRole('button', { name: 'Sorunları İncele' }).click();
  const dialog = page.getByRole('dialog', { name: 'XML sorunlarını incele ve düzelt' });
  const failure = dialog.getByTestId('health-import-failure');
  await expect(failure).toContainText('Son aktarım başarısız');
  await expect(failure).toContainText('XML adresi bulunamadı (HTTP 404). Adresi kontrol edin.');
  await expect(dialog).not.toContainText('Aktarım yapısı hazır görünüyor');
  // One story: what it means, the mend (the address) first, and one import button; no
  // figures of an import that did not happen.
  await expect(dialog.getByTestId('health-failure-meaning')).toHaveText(
    'Bu kaynaktan henüz hiç ürün aktarılmadı; kaynak okunabildiğinde ilk aktarım yapılır.',
  );
  await expect(dialog).not.toContainText('Aşağıdaki rakamlar');
  await expect(dialog).not.toContainText('Henüz ürün aktarımı yapılmamış');
  await expect(dialog.getByRole('button', { name: /içe aktar|İçe aktarımı başlat/i })).toHaveCount(1);
  const address = dialog.getByLabel('XML adresi');
  await expect(address).toHaveValue(url);
  const mended = feed.url('/broken.xml');
  await address.fill(mended);
  await dialog.getByRole('button', { name: 'Adresi Kaydet' }).click();
  await expect(dialog.getByTestId('health-address-answer')).toHaveText('XML adresi kaydedildi. Şimdi tekrar içe aktarabilirsiniz.');
  await dialog.getByRole('button', { name: 'Kapat', exact: true }).click();
  await expect(card).toContainText(mended);
});

test('a feed that could not be fetched is still said on its card after a reload', async ({ page, server }) => {
  const url = feed.url('/broken.xml');
  await createFeedSource(server, { supplier: 'Anka Tekstil', name: 'Anka XML', url, fields: [['Ad', 'name']] });
  const frame = new AppFrame(page);
  const xml = new XmlSourcesPage(page);
  await frame.open(server.url);
  await xml.open();
  let card = page.getByRole('article', { name: 'Anka XML' });
  await card.getByRole('button', { name: 'Ürünleri Aktar' }).click();
  await expect(card.locator('.xml-source-operation-state')).toContainText('XML sunucusunda hata oluştu (HTTP 500).');

  // The failure is the source's own record: a reload keeps it, with when it happened.
  await frame.open(server.url);
  await xml.open();
  card = page.getByRole('article', { name: 'Anka XML' });
  const state = card.locator('.xml-source-operation-state');
  await expect(state).toContainText('Aktarım başarısız');
  await expect(state).toContainText(/Kaynak okunamadı \(\d\d\.\d\d\.\d{4} \d\d:\d\d\): XML sunucusunda hata oluştu \(HTTP 500\)\./);
  await expect(card).not.toContainText(/Aktarıma hazır|Değişim var/i);
});

test('a source\'s VAT setting stands on its card, not in the missing-product policy', async ({ page, server }) => {
  await createFeedSource(server, { supplier: 'Anka Tekstil', name: 'Anka XML', url: feed.url('/missing.xml'), fields: [['Ad', 'name']] });
  const frame = new AppFrame(page);
  const xml = new XmlSourcesPage(page);
  await frame.open(server.url);
  await xml.open();
  const card = page.getByRole('article', { name: 'Anka XML' });
  const vat = card.getByRole('checkbox', { name: "Bu XML'deki fiyatlar KDV hariç" });
  await expect(vat).not.toBeChecked();
  await vat.check();
  await expect(card.getByTestId('source-price-answer')).toHaveText(
    'Fiyatlar KDV hariç kabul edilecek; sonraki içe aktarımda KDV eklenir.',
  );
  const sources = await server.invoke<{ prices_exclude_vat: number }[]>('list_xml_sources', {});
  expect(sources.map((s) => s.prices_exclude_vat)).toEqual([1]);
  await frame.open(server.url);
  await xml.open();
  await expect(page.getByRole('article', { name: 'Anka XML' }).getByRole('checkbox', { name: "Bu XML'deki fiyatlar KDV hariç" })).toBeChecked();

  // The missing-product dialog keeps to its own subject.
  await page.getByRole('article', { name: 'Anka XML' }).locator('summary', { hasText: 'Diğer işlemler' }).click();
  await page.getByRole('article', { name: 'Anka XML' }).getByRole('button', { name: 'Politika' }).click();
  const dialog = page.getByRole('dialog');
  await expect(dialog).toBeVisible();
  await expect(dialog).not.toContainText('KDV');
});
