// The theme classes of the frame as the browser applies them: the sidebar, the
// active marker, the accent and the layers that keep their own colours.

import { expect, test } from './fixtures';
import { AppFrame } from './pages/AppFrame';

function rgb(hex: string): string {
  const value = Number.parseInt(hex.slice(1), 16);
  return `rgb(${(value >> 16) & 255}, ${(value >> 8) & 255}, ${value & 255})`;
}

// key, sidebar background, active marker, strong accent
const THEMES: [string, string, string, string][] = [
  ['default', '#101827', '#10bfa5', '#0d7a6e'],
  ['emerald', '#052e2b', '#10b981', '#047857'],
  ['indigo', '#171636', '#818cf8', '#4f46e5'],
  ['rose', '#35111d', '#fb7185', '#be123c'],
  ['amber', '#2f2311', '#f59e0b', '#b45309'],
  ['slate', '#172033', '#60a5fa', '#2563eb'],
  ['cyan', '#062531', '#06b6d4', '#0e7490'],
  ['forest', '#102114', '#84cc16', '#4d7c0f'],
  ['graphite', '#111113', '#d1d5db', '#3f3f46'],
  ['violet', '#241239', '#a78bfa', '#7c3aed'],
  // A class that names no theme, and no theme class at all, keep the defaults.
  ['sunset', '#101827', '#10bfa5', '#0d7a6e'],
  ['', '#101827', '#10bfa5', '#0d7a6e'],
];

test('each theme class recolours the frame, and pills and the workspace keep their own colours', async ({
  page,
  server,
}) => {
  const frame = new AppFrame(page);
  await frame.openSettings(server.url);
  await expect(page.locator('.profile-theme-current')).toBeVisible();
  // A synced pill inside the frame: its view's rule outweighs the theme layer.
  await page.evaluate(() => {
    const pill = document.createElement('span');
    pill.className = 'sync-status-pill synced';
    pill.id = 'probe-pill';
    document.querySelector('.workspace')!.appendChild(pill);
  });

  for (const [key, sidebar, marker, accent] of THEMES) {
    await page.evaluate((name) => {
      document.querySelector('.app-shell')!.className = name ? `app-shell profile-theme-${name}` : 'app-shell';
    }, key);
    const seen = await page.evaluate(() => {
      const css = (selector: string, property: string, pseudo?: string) =>
        getComputedStyle(document.querySelector(selector)!, pseudo).getPropertyValue(property);
      return {
        sidebar: css('.sidebar', 'background-color'),
        marker: css('.nav-item.active', 'background-color', '::before'),
        current: css('.profile-theme-current', 'color'),
        workspace: css('.workspace', 'background-color'),
        pill: css('#probe-pill', 'color'),
        pillBackground: css('#probe-pill', 'background-color'),
        // Outside the frame only the root tokens apply.
        body: css('body', 'background-color'),
      };
    });
    expect(seen, `theme ${key || '(none)'}`).toEqual({
      sidebar: rgb(sidebar),
      marker: rgb(marker),
      current: rgb(accent),
      workspace: rgb('#ffffff'),
      pill: rgb('#166534'),
      pillBackground: rgb('#dcfce7'),
      body: rgb('#f4f7fb'),
    });
  }
});

// markup of the probe (outer classes > inner classes), text, background; a status pill's
// shape is shared, its tones are its view's
const TONES: [string, string, string][] = [
  ['status-pill publish-sync-status unknown', '#475569', '#f1f5f9'],
  ['sync-status-pill failed', '#991b1b', '#fee2e2'],
  ['status-pill order-status-pill', '#92400e', '#fef3c7'],
  ['status-pill order-status-pill success', '#166534', '#dcfce7'],
  ['status-pill order-status-pill active', '#1d4ed8', '#dbeafe'],
  ['status-pill change-type-badge', '#3730a3', '#eef2ff'],
  ['status-pill change-type-badge stock', '#166534', '#dcfce7'],
  ['status-pill change-type-badge price_stock', '#075985', '#e0f2fe'],
  ['status-pill published-import-status created', '#0f766e', '#ccfbf1'],
  ['status-pill publish-sync-status warning', '#9a3412', '#fff7ed'],
  ['status-pill catalog-score review', '#92400e', '#fef3c7'],
  ['status-pill job-status-badge success', '#047857', '#ecfdf5'],
  ['status-pill product-stock-pill', '#15803d', '#f0fdf4'],
  ['status-pill product-stock-pill danger', '#b91c1c', '#fef2f2'],
  ['status-pill product-count-pill', '#4d7c0f', '#f7fee7'],
  ['confidence-review > status-pill mapping-confidence-badge', '#92400e', '#fef3c7'],
  ['mapping-row confidence-matched has-diagnostic > status-pill mapping-confidence-badge', '#991b1b', '#fee2e2'],
];

// The views whose sheets hold the tones of the table (each sheet stays once its view loaded).
const TONE_VIEWS = ['XML Kaynakları', 'Fiyat/Stok Raporu', 'Ürün Havuzu', 'Pazaryerleri', 'Siparişler', 'Ayarlar'];

test('the status tones keep their colours inside a themed frame', async ({ page, server }) => {
  const frame = new AppFrame(page);
  await frame.open(server.url);
  for (const view of TONE_VIEWS) {
    await frame.navEntry(view).click();
    await expect(frame.navEntry(view)).toHaveClass(/\bactive\b/);
    await expect(page.locator('.view-loading')).toHaveCount(0);
  }
  const seen = await page.evaluate((rows) => {
    const shell = document.querySelector('.app-shell')!;
    shell.className = 'app-shell profile-theme-forest';
    return rows.map(([markup]) => {
      const [outer, inner] = markup.split(' > ');
      const probe = document.createElement('span');
      probe.className = outer!;
      let target = probe;
      if (inner) {
        target = document.createElement('span');
        target.className = inner;
        probe.appendChild(target);
      }
      shell.querySelector('.workspace')!.appendChild(probe);
      const style = getComputedStyle(target);
      return [markup, style.color, style.backgroundColor, style.borderRadius];
    });
  }, TONES);
  expect(seen).toEqual(TONES.map(([markup, text, background]) => [markup, rgb(text), rgb(background), '999px']));
});
