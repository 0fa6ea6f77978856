// The stylesheet's breakpoints as the browser applies them, and the layout of every view.

import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { expect, test } from './fixtures';
import { AppFrame } from './pages/AppFrame';
import { startXmlFeed } from './fakes/wizardFeed';
import { MarketplacesPage } from './pages/MarketplacesPage';
import { SettingsPage } from './pages/SettingsPage';
import { probeActionRows, probeLayout, RAW_WORDS } from './layoutProbe';
import { probeContrast } from './contrast';
import { seedEveryView, VARIANT_FEED } from './seed';
import { sqliteFold } from './sqliteShell';
import { XmlWizardPage } from './pages/XmlWizardPage';
import { ProductPoolPage } from './pages/ProductPoolPage';
import type { Locator, Page } from '@playwright/test';

// A dialog's layout, and its action row in the window.
const probeModal = async (page: Page, findings: string[], where: string) => {
  for (const f of await page.evaluate(probeLayout, [RAW_WORDS, '.modal-panel'] as [string[], string])) {
    findings.push(`${where}: ${f.kind} ${f.element} (${f.detail})`);
  }
  for (const f of await page.evaluate(probeActionRows)) findings.push(`${where}: ${f.kind} ${f.element} (${f.detail})`);
  for (const f of await probeContrast(page, '.modal-panel')) findings.push(`${where} [${f.theme}]: color-contrast ${f.element} (${f.detail})`);
};

// Elements whose box lies outside the window or outside a clipping ancestor (a table's
// scroll box, a dialog's body), by their text.
const outOfView = (page: Page, selector: string) =>
  page.evaluate((sel) => {
    const clipped = (element: Element) => {
      const box = element.getBoundingClientRect();
      if (box.right > window.innerWidth + 1 || box.left < -1) return true;
      for (let up = element.parentElement; up; up = up.parentElement) {
        const style = getComputedStyle(up);
        if (style.overflowX === 'visible' && style.overflowY === 'visible') continue;
        const frame = up.getBoundingClientRect();
        if (box.right > frame.right + 1 || box.left < frame.left - 1) return true;
      }
      return false;
    };
    return [...document.querySelectorAll(sel)].filter(clipped).map((element) => element.textContent?.trim() ?? '');
  }, selector);

// The variant list and form of the seeded product, whose barcode was set by hand beside
// the feed's and differs from its listing's.
async function probeVariantDialogs(page: Page, findings: string[]) {
  const pool = new ProductPoolPage(page);
  // The product dialog, the longest form: its save button stays in the window.
  await pool.rowButton('Keten Gömlek', 'Düzenle').click();
  const product = page.getByRole('dialog', { name: 'Ürün Düzenle' });
  await expect(product.getByLabel('Satış fiyatı', { exact: true })).not.toHaveValue('');
  await probeModal(page, findings, 'Ürün Düzenle');
  await product.getByRole('button', { name: 'Vazgeç' }).click();
  await pool.rowButton('Keten Gömlek', 'Varyantlar').click();
  const list = page.getByRole('dialog', { name: 'Varyantlar' });
  const seeded = list.locator('.variant-table tbody tr').filter({ hasText: 'İlan: Trendyol: 8690000000055123' });
  await expect(seeded).toHaveCount(1);
  await probeModal(page, findings, 'Varyantlar');
  for (const text of await outOfView(page, '.variant-table button')) findings.push(`Varyantlar: out of view button ${text}`);
  await seeded.getByRole('button', { name: 'Düzenle' }).click();
  const form = page.getByRole('dialog', { name: 'Varyant Düzenle' });
  await expect(form.getByRole('note', { name: 'Kod farkları' })).toBeVisible();
  await probeModal(page, findings, 'Varyant Düzenle');
  await form.getByRole('button', { name: 'Vazgeç' }).click();
  await page.getByRole('dialog', { name: 'Varyantlar' }).getByRole('button', { name: 'Kapat' }).click();
}

test('the publication summary has six columns above 1180px and three at 1180px', async ({ page, server }) => {
  const frame = new AppFrame(page);
  await frame.open(server.url);
  // The grid's rules are the publication view's own: its sheet loads with the view.
  await frame.navEntry('Yayın Yönetimi').click();
  await expect(page.locator('.view-loading')).toHaveCount(0);
  await page.evaluate(() => {
    const grid = document.createElement('div');
    grid.className = 'publication-summary-grid';
    grid.id = 'probe-grid';
    for (let i = 0; i < 6; i += 1) grid.appendChild(document.createElement('div'));
    document.querySelector('.workspace')!.appendChild(grid);
  });
  const columns = () =>
    page.evaluate(() => getComputedStyle(document.getElementById('probe-grid')!).gridTemplateColumns.split(' ').length);
  for (const [width, expected] of [
    [1181, 6],
    [1180, 3],
    [1280, 6],
  ] as const) {
    await page.setViewportSize({ width, height: 820 });
    await expect.poll(columns, `at ${width}px`).toBe(expected);
  }
});

test('the settings view shows profile names and theme descriptions whole where there is room', async ({
  page,
  server,
}, testInfo) => {
  const frame = new AppFrame(page);
  const settings = new SettingsPage(page);
  await frame.openSettings(server.url);
  await settings.createProfile('Şık Butik İstanbul Outlet Mağazası Kadıköy Şubesi');
  await settings.expectMessage('Profil oluşturuldu. İsterseniz bu profili aktif profil olarak seçebilirsiniz.');
  // The notice never lies over a control of the page (the new row's "Seç" and "Sil").
  for (const size of [
    { width: 1120, height: 720 },
    { width: 1280, height: 820 },
  ]) {
    await page.setViewportSize(size);
    await page.getByTestId('profile-message').evaluate(() => window.dispatchEvent(new Event('resize')));
    const covered = await page.evaluate(() => {
      const notice = document.querySelector('[data-testid="profile-message"]')!.getBoundingClientRect();
      return [...document.querySelectorAll('.workspace button')]
        .filter((button) => !button.closest('[data-testid="profile-message"]'))
        .filter((button) => {
          const r = button.getBoundingClientRect();
          return r.width > 0 && r.left < notice.right && r.right > notice.left && r.top < notice.bottom && r.bottom > notice.top;
        })
        .map((button) => button.textContent);
    });
    expect(covered, `at ${size.width} × ${size.height}`).toEqual([]);
  }

  // Elements of the list and the theme grid whose text the browser cuts (sideways or by lines).
  const cut = () =>
    page.evaluate(() =>
      [...document.querySelectorAll<HTMLElement>('.profile-row-text strong, .profile-theme-text strong, .profile-theme-text small')]
        .filter((element) => element.scrollWidth > element.clientWidth + 1 || element.scrollHeight > element.clientHeight + 1)
        .map((element) => element.textContent),
    );
  for (const [width, height] of [
    [1120, 720],
    [1280, 820],
  ] as const) {
    await page.setViewportSize({ width, height });
    await expect(settings.row('sik-butik-istanbul-outlet-magazasi-kadikoy-subesi')).toContainText('Şık Butik İstanbul Outlet Mağazası Kadıköy Şubesi');
    await expect(settings.themeOption('Forest')).toBeVisible();
    await expect.poll(cut, `at ${width} × ${height}`).toEqual([]);
    await page.screenshot({ path: testInfo.outputPath(`settings-${width}x${height}.png`), fullPage: true });
  }
});

// Every view over seeded data at both window sizes: no sideways scroll, no text cut
// without an ellipsis (and its full text in a title), no text cut at its top or bottom,
// no two texts on top of one another, no raw state word, and AA contrast (axe-core) in
// every theme. A finding names the view and the element.
const VIEWS = [
  'Genel Bakış',
  'XML Kaynakları',
  'Fiyat/Stok Raporu',
  'Ürün Havuzu',
  'Yayın Yönetimi',
  'Markalar',
  'Kategoriler',
  'Seçenekler',
  'Katalog Eşleştirme',
  'Pazaryerleri',
  'Dışa Aktarım',
  'Siparişler',
  'Ayarlar',
];

for (const [width, height] of [
  [1120, 720],
  [1280, 820],
] as const) {
  test(`every view lays out cleanly at ${width} × ${height}`, async ({ page, server }) => {
    test.setTimeout(600_000);
    seedEveryView(server.dataDir);
    // A second variant gives the seeded shirt a price range with a five-digit amount.
    execFileSync('sqlite3', [...sqliteFold, path.join(server.dataDir, 'profiles', 'default', 'quorrin.sqlite'),
      `INSERT INTO product_variants (product_id, external_variant_code, sku, sale_price, currency, stock_quantity, status,
         created_at, updated_at) VALUES (1, 'KG-1-XL', 'KG-XL', 12345.5, 'TRY', 1, 'active', 'c', 'u');`]);
    await page.setViewportSize({ width, height });
    const frame = new AppFrame(page);
    await frame.open(server.url);
    const findings: string[] = [];
    // Every entry of the sidebar in view without scrolling it.
    const sidebar = await page.locator('.sidebar').evaluate((element) => [element.scrollHeight, element.clientHeight]);
    if (sidebar[0]! > sidebar[1]! + 1) findings.push(`sidebar: scrolls (${sidebar[0]} > ${sidebar[1]} px)`);
    const probe = async (view: string) => {
      await page.waitForLoadState('networkidle');
      for (const f of await page.evaluate(probeLayout, [RAW_WORDS, '.workspace'] as [string[], string])) findings.push(`${view}: ${f.kind} ${f.element} (${f.detail})`);
      for (const f of await probeContrast(page)) findings.push(`${view} [${f.theme}]: color-contrast ${f.element} (${f.detail})`);
    };
    for (const view of VIEWS) {
      await frame.navEntry(view).click();
      await expect(frame.navEntry(view)).toHaveClass(/\bactive\b/);
      await expect(page.locator('.view-loading')).toHaveCount(0);
      await probe(view);
      // The views whose second half shows after a choice: the selected product's panels
      // and the chosen order's detail.
      if (view === 'Ürün Havuzu') {
        for (const text of await outOfView(page, '.product-table td, .product-table button')) findings.push(`${view}: out of view ${text}`);
        await page.locator('.product-table-row').first().click();
        await expect(page.locator('.product-publication-card').first()).toBeVisible();
        await probe(`${view} (ürün seçili)`);
        await probeVariantDialogs(page, findings);
      }
      if (view === 'Pazaryerleri') {
        const marketplaces = new MarketplacesPage(page);
        await marketplaces.openTrendyol();
        // Each tab with the element that shows it has loaded.
        const tabs: [string, Locator][] = [
          ['Bağlantı Bilgileri', marketplaces.connectionForm],
          ['Varsayılanlar', marketplaces.defaultsForm],
          ['Gönderim Hazırlığı', page.getByTestId('readiness-tab')],
          ['Eşleştirmeler', page.getByRole('region', { name: 'Pazaryeri Eşleştirmeleri' })],
          ['Loglar', marketplaces.logs],
        ];
        for (const [tab, shown] of tabs) {
          await marketplaces.tab(tab).click();
          await expect(shown).toBeVisible();
          await probe(`${view} / ${tab}`);
        }
      }
      if (view === 'Siparişler') {
        await page.locator('.order-card-row, .order-list button').first().click();
        const detail = page.getByRole('complementary', { name: 'Sipariş detayı' });
        await expect(detail).toBeVisible();
        await expect(detail.getByText('Sipariş kalemleri yükleniyor.')).toHaveCount(0);
        await probe(`${view} (sipariş seçili)`);
      }
    }
    // The XML source wizard over a feed with variants.
    const feed = await startXmlFeed(VARIANT_FEED);
    try {
      const wizard = new XmlWizardPage(page);
      await frame.navEntry('XML Kaynakları').click();
      await wizard.scan('Özel İpek Ördek Tekstil', feed.feedUrl);
      await wizard.expectStep('Alanlar');
      await expect(wizard.mappingRows.first()).toBeVisible();
      await probeModal(page, findings, 'XML sihirbazı');
    } finally {
      await feed.close();
    }
    expect(findings).toEqual([]);
  });
}
