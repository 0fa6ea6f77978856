// A feed address that fails is explained in Turkish where the seller scanned it: what went
// wrong, the client's own words after a colon, and what to do next.

import { expect, test } from './fixtures';
import { startFailingFeed, type FailingFeed } from './fakes/failingFeed';
import { AppFrame } from './pages/AppFrame';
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
    { path: '/missing.xml', text: 'XML adresi bulunamadı (HTTP 404): ', next: 'Adresi kontrol edin.' },
    {
      path: '/broken.xml',
      text: 'XML sunucusunda hata oluştu (HTTP 500): ',
      next: 'Bir süre sonra yeniden deneyin; sürerse tedarikçinize bildirin.',
    },
  ] as const;
  for (const c of cases) {
    await wizard.scan('Anka Tekstil', feed.url(c.path));
    const shown = page.getByRole('alert').filter({ hasText: c.text });
    await expect(shown).toBeVisible();
    await expect(shown).toContainText(feed.url(c.path));
    await expect(shown).toContainText(c.next);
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
  const shown = page.getByRole('alert').filter({ hasText: 'XML adresi zamanında cevap vermedi: ' });
  await expect(shown).toBeVisible({ timeout: 60_000 });
  await expect(shown).toContainText('İnternet bağlantınızı kontrol edip yeniden deneyin.');
});
