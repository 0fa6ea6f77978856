// A developer tool, not a test: writes the full computed style (every property, and the
// ::before and ::after boxes that have content) of every element of every view, tab and
// chosen row (seeded data), in the profile theme $STYLE_THEME (default: the default theme),
// to $STYLE_DUMP (gzipped JSON), so two builds of the stylesheet can be compared element by
// element.
// Run it with the server of each build:
//   VELMORA_TEST_SERVER=… STYLE_DUMP=/tmp/before.json.gz npx playwright test -c e2e/tools/tools.config.ts style-dump
// and compare with `node e2e/tools/style-diff.mjs /tmp/before.json.gz /tmp/after.json.gz`.
// With STYLE_DIST (a built interface folder), that build is served by `vite preview` in
// front of the server instead (preview.config.mjs), so no server needs rebuilding.
// STYLE_SIZE (e.g. 1120x720) sets the window; the default is 1280 × 800.

import { writeFileSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { expect, test } from '../fixtures';
import { AppFrame } from '../pages/AppFrame';
import { MarketplacesPage } from '../pages/MarketplacesPage';
import { seedEveryView } from '../seed';
import { openBuild } from './preview';
import type { Page } from '@playwright/test';
import type { ProfilesOverview } from '../../src/api/profiles';

const VIEWS = [
  'Genel Bakış', 'XML Kaynakları', 'Fiyat/Stok Raporu', 'Ürün Havuzu', 'Yayın Yönetimi', 'Markalar', 'Kategoriler',
  'Seçenekler', 'Katalog Eşleştirme', 'Pazaryerleri', 'Dışa Aktarım', 'Siparişler', 'Ayarlar',
];
const THEME = process.env.STYLE_THEME ?? 'default';

// Every element's computed style under the frame, keyed by its path of tags, classes and
// positions.
function computedStyles(): Record<string, string> {
  const out: Record<string, string> = {};
  const key = (element: Element): string => {
    const parts: string[] = [];
    for (let e: Element | null = element; e && e !== document.body; e = e.parentElement) {
      const index = e.parentElement ? [...e.parentElement.children].indexOf(e) : 0;
      parts.unshift(`${e.tagName.toLowerCase()}${[...e.classList].map((c) => `.${c}`).join('')}:${index}`);
    }
    return parts.join('>');
  };
  const all = (style: CSSStyleDeclaration) => {
    const pairs: string[] = [];
    for (let i = 0; i < style.length; i += 1) {
      const name = style.item(i);
      pairs.push(`${name}:${style.getPropertyValue(name)}`);
    }
    return pairs.join(';');
  };
  for (const element of document.querySelectorAll('.app-shell, .app-shell *, .modal-backdrop, .modal-backdrop *')) {
    const path = key(element);
    out[path] = all(getComputedStyle(element));
    for (const pseudo of ['::before', '::after']) {
      const style = getComputedStyle(element, pseudo);
      if (style.content !== 'none' && style.content !== 'normal') out[`${path}${pseudo}`] = all(style);
    }
  }
  return out;
}

async function dumpThemes(page: Page, dump: Record<string, Record<string, string>>, state: string) {
  await page.waitForLoadState('networkidle');
  await page.waitForTimeout(600);
  dump[`${state} [${THEME}]`] = await page.evaluate(computedStyles);
}

test('dump computed styles of every view', async ({ page, server }) => {
  test.setTimeout(600_000);
  seedEveryView(server.dataDir);
  const [width, height] = (process.env.STYLE_SIZE ?? '1280x800').split('x').map(Number);
  await page.setViewportSize({ width: width!, height: height! });
  const frame = new AppFrame(page);
  if (THEME !== 'default') {
    const overview = await server.invoke<ProfilesOverview>('list_profiles');
    const request = { profile_id: overview.active_profile!.id, theme_key: THEME };
    await server.invoke('update_profile_theme', { request });
  }
  await openBuild(page, server);
  await expect(page.locator('.app-shell')).toHaveClass(THEME === 'default' ? /app-shell/ : new RegExp(`profile-theme-${THEME}`));
  const dump: Record<string, Record<string, string>> = {};
  for (const view of VIEWS) {
    await frame.navEntry(view).click();
    await expect(frame.navEntry(view)).toHaveClass(/\bactive\b/);
    await expect(page.locator('.view-loading')).toHaveCount(0);
    await dumpThemes(page, dump, view);
    if (view === 'Ürün Havuzu') {
      await page.locator('.product-table-row').first().click();
      await expect(page.locator('.product-publication-card').first()).toBeVisible();
      await dumpThemes(page, dump, `${view} (ürün seçili)`);
      await page.locator('.product-table-row').first().getByRole('button', { name: 'Varyantlar' }).click();
      await expect(page.getByRole('dialog', { name: 'Varyantlar' })).toBeVisible();
      await dumpThemes(page, dump, `${view} (varyantlar)`);
      await page.getByRole('dialog', { name: 'Varyantlar' }).getByRole('button', { name: 'Kapat' }).click();
    }
    if (view === 'Pazaryerleri') {
      const marketplaces = new MarketplacesPage(page);
      await marketplaces.openTrendyol();
      for (const tab of ['Bağlantı Bilgileri', 'Varsayılanlar', 'Gönderim Hazırlığı', 'Eşleştirmeler', 'Loglar']) {
        await marketplaces.tab(tab).click();
        await dumpThemes(page, dump, `${view} / ${tab}`);
      }
    }
    if (view === 'Siparişler') {
      await page.locator('.order-card-row, .order-list button').first().click();
      await expect(page.getByRole('complementary', { name: 'Sipariş detayı' })).toBeVisible();
      await dumpThemes(page, dump, `${view} (sipariş seçili)`);
    }
    if (view === 'Ayarlar') {
      const tabs = page.getByRole('tablist', { name: 'Ayar bölümleri' }).getByRole('tab');
      for (let i = 0; i < (await tabs.count()); i += 1) {
        await tabs.nth(i).click();
        await dumpThemes(page, dump, `${view} / ${(await tabs.nth(i).textContent()) ?? i}`);
      }
    }
  }
  writeFileSync(process.env.STYLE_DUMP ?? 'style-dump.json.gz', gzipSync(JSON.stringify(dump)));
});
