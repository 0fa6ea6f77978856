// A developer tool: prints the layout check's findings for every view at both window
// sizes, for a build served by preview.ts (STYLE_DIST) or the server's own.

import { test } from '../fixtures';
import { probeLayout, RAW_WORDS } from '../layoutProbe';
import { AppFrame } from '../pages/AppFrame';
import { seedEveryView } from '../seed';
import { openBuild } from './preview';

const VIEWS = [
  'Dashboard', 'XML Kaynakları', 'Fiyat/Stok Raporu', 'Ürün Havuzu', 'Yayın Yönetimi', 'Markalar', 'Kategoriler',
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
      for (const f of await page.evaluate(probeLayout, RAW_WORDS)) console.log(`${width} ${view}: ${f.kind} ${f.element} (${f.detail})`);
      await page.screenshot({ path: `/tmp/shots/${width}-${view.replace(/\W+/g, '_')}.png`, fullPage: true });
    }
  }
});
