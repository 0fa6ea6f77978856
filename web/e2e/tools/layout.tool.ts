// A developer tool: prints the layout check's findings for every view at both window
// sizes, for a build served by preview.ts (STYLE_DIST) or the server's own.

import { test } from '../fixtures';
import { probeLayout, RAW_WORDS } from '../layoutProbe';
import { AppFrame } from '../pages/AppFrame';
import { seedEveryView } from '../seed';
import { openBuild } from './preview';
import { MarketplacesPage } from '../pages/MarketplacesPage';
import { startXmlFeed } from '../fakes/wizardFeed';
import { XmlWizardPage } from '../pages/XmlWizardPage';
import { VARIANT_FEED } from '../seed';

const VIEWS = [
  'Genel Bakış', 'XML Kaynakları', 'Fiyat/Stok Raporu', 'Ürün Havuzu', 'Yayın Yönetimi', 'Markalar', 'Kategoriler',
  'Seçenekler', 'Katalog Eşleştirme', 'Pazaryerleri', 'Dışa Aktarım', 'Siparişler', 'Ayarlar',
];

test('print the layout findings', async ({ page, server }) => {
  test.setTimeout(300_000);
  seedEveryView(server.dataDir);
  const frame = new AppFrame(page);
  await openBuild(page, server);
  for (const [width, height] of [
    [1120, 720],
    [1280, 800],
  ] as const) {
    await page.setViewportSize({ width, height });
    for (const view of VIEWS) {
      await frame.navEntry(view).click();
      await page.waitForLoadState('networkidle');
      await page.waitForTimeout(400);
      for (const f of await page.evaluate(probeLayout, [RAW_WORDS, '.workspace'] as [string[], string])) console.log(`${width} ${view}: ${f.kind} ${f.element} (${f.detail})`);
      await page.screenshot({ path: `/tmp/shots/${width}-${view.replace(/\W+/g, '_')}.png`, fullPage: true });
      if (view === 'Pazaryerleri') {
        const marketplaces = new MarketplacesPage(page);
        await marketplaces.openTrendyol();
        for (const tab of ['Bağlantı Bilgileri', 'Varsayılanlar', 'Gönderim Hazırlığı', 'Eşleştirmeler', 'Loglar']) {
          await marketplaces.tab(tab).click();
          await page.waitForTimeout(400);
          for (const f of await page.evaluate(probeLayout, [RAW_WORDS, '.workspace'] as [string[], string])) console.log(`${width} ${view} / ${tab}: ${f.kind} ${f.element} (${f.detail})`);
          await page.screenshot({ path: `/tmp/shots/${width}-tab-${tab.replace(/\W+/g, '_')}.png`, fullPage: true });
        }
      }
    }
    const feed = await startXmlFeed(VARIANT_FEED);
    const wizard = new XmlWizardPage(page);
    await frame.navEntry('XML Kaynakları').click();
    await wizard.scan('Özel İpek Ördek Tekstil', feed.feedUrl);
    await wizard.modal.waitFor();
    await page.waitForTimeout(1500);
    for (const f of await page.evaluate(probeLayout, [RAW_WORDS, '.modal-panel'] as [string[], string])) console.log(`${width} Sihirbaz: ${f.kind} ${f.element} (${f.detail})`);
    await page.screenshot({ path: `/tmp/shots/${width}-wizard.png` });
    await wizard.modal.locator('.modal-close-button').click();
    await feed.close();
  }
});
