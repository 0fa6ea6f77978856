// A developer tool, not a test: writes the computed styles of every element of every
// view (seeded data, 1,280 × 800) to $STYLE_DUMP, so two builds of the stylesheet can be
// compared element by element. Run it with the server of each build:
//   VELMORA_TEST_SERVER=… STYLE_DUMP=/tmp/before.json npx playwright test -c e2e/tools/tools.config.ts
// and compare with `node e2e/tools/style-diff.mjs /tmp/before.json /tmp/after.json`.
// With STYLE_DIST (a built interface folder), that build is served by `vite preview` in
// front of the server instead (preview.config.mjs), so no server needs rebuilding.

import { writeFileSync } from 'node:fs';
import { test } from '../fixtures';
import { AppFrame } from '../pages/AppFrame';
import { seedEveryView } from '../seed';
import { openBuild } from './preview';

const PROPERTIES = [
  'display', 'position', 'box-sizing', 'width', 'height', 'min-width', 'max-width', 'margin', 'padding',
  'border-top-width', 'border-top-style', 'border-top-color', 'border-left-color', 'border-left-width', 'border-radius',
  'color', 'background-color', 'background-image', 'box-shadow', 'font-size', 'font-weight', 'line-height',
  'text-transform', 'letter-spacing', 'white-space', 'overflow', 'text-overflow', 'overflow-wrap', 'grid-template-columns',
  'gap', 'flex', 'flex-direction', 'flex-wrap', 'align-items', 'justify-content', 'z-index', 'top', 'opacity', 'cursor',
];

const VIEWS = [
  'Dashboard', 'XML Kaynakları', 'Fiyat/Stok Raporu', 'Ürün Havuzu', 'Yayın Yönetimi', 'Markalar', 'Kategoriler',
  'Seçenekler', 'Katalog Eşleştirme', 'Pazaryerleri', 'Dışa Aktarım', 'Siparişler', 'Ayarlar',
];

test('dump computed styles of every view', async ({ page, server }) => {
  test.setTimeout(240_000);
  seedEveryView(server.dataDir);
  await page.setViewportSize({ width: 1280, height: 800 });
  const frame = new AppFrame(page);
  await openBuild(page, server);
  const dump: Record<string, Record<string, string>> = {};
  for (const view of VIEWS) {
    await frame.navEntry(view).click();
    await page.waitForLoadState('networkidle');
    await page.waitForTimeout(600);
    const styles = await page.evaluate((properties) => {
      const out: Record<string, string> = {};
      const key = (element: Element): string => {
        const parts: string[] = [];
        for (let e: Element | null = element; e && e !== document.body; e = e.parentElement) {
          const index = e.parentElement ? [...e.parentElement.children].indexOf(e) : 0;
          parts.unshift(`${e.tagName.toLowerCase()}${[...e.classList].map((c) => `.${c}`).join('')}:${index}`);
        }
        return parts.join('>');
      };
      for (const element of document.querySelectorAll('.app-shell *')) {
        if (element.closest('svg') && element.tagName.toLowerCase() !== 'svg') continue;
        const style = getComputedStyle(element);
        out[key(element)] = properties.map((p) => `${p}:${style.getPropertyValue(p)}`).join(';');
      }
      return out;
    }, PROPERTIES);
    dump[view] = styles;
  }
  writeFileSync(process.env.STYLE_DUMP ?? 'style-dump.json', JSON.stringify(dump));
});
