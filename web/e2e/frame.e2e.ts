// The frame: start-up loads, navigation, the theme class and the switch banner.

import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { expect, test } from './fixtures';
import { AppFrame } from './pages/AppFrame';
import { SettingsPage } from './pages/SettingsPage';
import { sqliteFold } from './sqliteShell';

/** The chosen marketplace's mapping lists, loaded whenever the marketplace list arrives. */
const MAPPING_LISTS = new Set([
  'list_category_mappings',
  'list_brand_mappings',
  'list_marketplace_categories',
  'list_marketplace_brands',
  'list_marketplace_category_attributes',
  'list_attribute_mappings',
  'list_marketplace_attribute_values',
  'list_attribute_value_mappings',
]);

test('start-up loads leave in their order and the page opens on the dashboard', async ({ page, server }) => {
  const commands: string[] = [];
  page.on('request', (request) => {
    const url = new URL(request.url());
    if (url.pathname.startsWith('/ipc/')) {
      commands.push(url.pathname.slice('/ipc/'.length));
      expect(request.method()).toBe('POST');
      expect(request.headers()['x-velmora-token']).toBe(server.token);
    }
  });
  const frame = new AppFrame(page);
  await frame.open(server.url);

  // Start-up (status, jobs, orders overview, invoice providers, products, mapping sources
  // with the accounts that choose the opening marketplace, image storage, profiles, accounts) with the dashboard's entry loads that start-up lacks
  // (suppliers and XML sources), each once; the chosen marketplace's mapping lists may come
  // between, as their answers arrive. The first database in use adds only what the start
  // did not load.
  // The dashboard's counts of refused publications, of the whole queue and of the whole pool
  // follow the job and product lists, so they may come anywhere.
  const ownCounts = new Set(['count_failed_publications', 'count_product_pool', 'count_jobs']);
  const loads = () => commands.filter((command) => !MAPPING_LISTS.has(command) && !ownCounts.has(command));
  await expect.poll(() => loads().length).toBeGreaterThanOrEqual(15);
  expect(commands).toContain('count_failed_publications');
  expect(commands).toContain('count_product_pool');
  expect(commands).toContain('count_jobs');
  expect(loads().slice(0, 15)).toEqual([
    'database_status',
    'list_jobs',
    'orders_invoices_overview',
    'list_invoice_provider_accounts',
    'list_products',
    'list_marketplaces',
    'list_source_categories',
    'list_source_brands',
    'list_marketplace_accounts',
    'get_bunny_settings',
    'check_profile_folders',
    'list_profiles',
    'list_marketplace_accounts',
    'list_suppliers',
    'list_xml_sources',
  ]);
  await page.waitForLoadState('networkidle');
  const times = (command: string) => commands.filter((c) => c === command).length;
  for (const command of ['database_status', 'list_jobs', 'list_products', 'list_profiles', 'list_xml_sources']) {
    expect(times(command), command).toBe(1);
  }
  expect(times('list_marketplace_accounts')).toBe(2);

  await expect(page.getByRole('heading', { name: 'Operasyon Merkezi', level: 1 })).toBeVisible();
  await expect(frame.navEntry('Genel Bakış')).toHaveClass(/\bactive\b/);
  await expect(page.locator('.dashboard-profile-strip')).toContainText('Ana Profil');
  await frame.navEntry('Ayarlar').click();
  const settings = new SettingsPage(page);
  await expect(settings.heading).toBeVisible();
  await expect(frame.profileCard).toContainText('Ana Profil');
  await expect(settings.activeProfileCard).toContainText('Ana Profil');
  await expect(settings.activeProfileCard).toContainText('0 ürün · 0 aktif pazaryeri');
  // The first known database path reloads without a message.
  await expect(settings.message).toHaveCount(0);
  await frame.expectTheme('default');
});

test('navigation offers only the views that exist, with İşler disabled', async ({ page, server }) => {
  const frame = new AppFrame(page);
  await frame.openSettings(server.url);
  expect(await frame.navLabels()).toEqual(['Genel Bakış', 'XML Kaynakları', 'Fiyat/Stok Raporu', 'Ürün Havuzu', 'Yayın Yönetimi', 'Markalar', 'Kategoriler', 'Seçenekler', 'Katalog Eşleştirme', 'Pazaryerleri', 'Dışa Aktarım', 'Siparişler', 'İşler', 'Ayarlar']);
  await expect(frame.navEntry('İşler')).toBeDisabled();
  await expect(frame.navEntry('İşler')).toHaveAttribute('title', /iş kuyruğu XML Kaynakları ekranında izlenir/);
  await expect(frame.navEntry('Ayarlar')).toHaveClass(/\bactive\b/);

  const settings = new SettingsPage(page);
  await settings.tab('Senkronizasyon').click();
  await expect(settings.tab('Senkronizasyon')).toHaveAttribute('aria-selected', 'true');
  await expect(settings.updateCard).toContainText('Merkez sunucudan uygulama sürümü okunmadı.');
  await expect(settings.nameField).toHaveCount(0);
  // The profile card leads to the settings, whose tab starts at the profiles again.
  await frame.profileCard.click();
  await settings.tab('Profiller').click();
  await expect(settings.nameField).toBeVisible();
});

test('an unfinished profile switch shows both banners with the restart button', async ({ page, server }) => {
  const frame = new AppFrame(page);
  const settings = new SettingsPage(page);
  await frame.openSettings(server.url);
  await settings.createProfile('Depo Profili');
  await settings.expectMessage('Profil oluşturuldu. İsterseniz bu profili aktif profil olarak seçebilirsiniz.');

  // The registry names the new profile active while the running session still
  // uses the first one (as after a switch whose runtime part has not happened).
  execFileSync('sqlite3', [...sqliteFold,
    path.join(server.dataDir, 'app.db'),
    "UPDATE profiles SET is_active = CASE code WHEN 'depo-profili' THEN 1 ELSE 0 END",
  ]);

  await page.reload();
  await frame.navEntry('Ayarlar').click();
  await expect(frame.switchBanner).toContainText('Depo Profili için geçiş tamamlanıyor');
  await expect(frame.switchBanner).toContainText(
    'Şu an çalışan oturum Ana Profil veritabanını kullanıyor. Profil verileri yenileniyor; işlem bitince menüler ve yetkiler yeni profile göre güncellenir.',
  );
  await expect(frame.switchBanner.getByRole('button', { name: 'Sorun devam ederse yeniden başlat' })).toBeEnabled();
  await expect(settings.switchBanner).toContainText('Depo Profili için geçiş tamamlanıyor');
  await expect(settings.switchBanner).toContainText(
    'Şu an çalışan oturum Ana Profil veritabanını kullanıyor. Ürünler, XML kaynakları, pazaryeri hesapları ve menü yetkileri yeni profile göre yenileniyor.',
  );
  await expect(settings.row('depo-profili')).toHaveClass(/\bpending\b/);
  await expect(settings.row('depo-profili')).toContainText('Aktif profil olarak seçildi');
  await expect(settings.rowButton('depo-profili', 'Sil')).toHaveCount(0);
  await expect(settings.row('default')).toHaveClass(/\bactive\b/);
});

test.describe('a restart that cannot start its program', () => {
  test.use({ serverArgs: ['--restart-exec', '/nonexistent/velmora-desktop'] });

  test('says so in the switch banner it was asked from', async ({ page, server }) => {
    const frame = new AppFrame(page);
    const settings = new SettingsPage(page);
    await frame.openSettings(server.url);
    await settings.createProfile('Depo Profili');
    await settings.expectMessage('Profil oluşturuldu. İsterseniz bu profili aktif profil olarak seçebilirsiniz.');
    execFileSync('sqlite3', [...sqliteFold,
      path.join(server.dataDir, 'app.db'),
      "UPDATE profiles SET is_active = CASE code WHEN 'depo-profili' THEN 1 ELSE 0 END",
    ]);
    await page.reload();
    await expect(frame.switchBanner).toBeVisible();
    const restart = frame.switchBanner.getByRole('button', { name: 'Sorun devam ederse yeniden başlat' });
    await restart.click();
    await expect(frame.switchBanner.getByRole('alert')).toContainText('Uygulama yeniden başlatılamadı: ');
    await expect(restart).toBeEnabled();
  });
});

test('a render error shows the error screen, and "Yeniden yükle" opens the page again', async ({ page, server }) => {
  const logged: string[] = [];
  page.on('console', (message) => {
    if (message.type() === 'error') logged.push(message.text());
  });
  // An overview without its profile list cannot be drawn: the frame throws while rendering.
  await page.route('**/ipc/list_profiles', (route) =>
    route.fulfill({
      status: 200,
      contentType: 'application/json',
      body: JSON.stringify({ ok: true, value: { profiles: null, active_profile: null, active_profile_database_path: '' } }),
    }),
  );
  await page.goto(server.url);

  const screen = page.locator('.app-error-screen');
  await expect(screen.getByRole('heading', { name: 'Velmora ekranı yüklenemedi', exact: true })).toBeVisible();
  await expect(screen.locator('.app-error-panel > p')).toHaveText(
    'Profil değişimi sırasında beklenmeyen bir ekran hatası oluştu. Uygulamayı yenileyip aynı profille tekrar açmayı deneyin.',
  );
  await expect(screen.locator('pre')).toContainText("reading 'find'");
  await expect(page.locator('.app-shell')).toHaveCount(0);
  // The screen stands outside the frame and keeps its own colours.
  await expect(screen).toHaveCSS('background-color', 'rgb(245, 247, 251)');
  expect(logged.some((text) => text.startsWith('Velmora ekran hatası'))).toBe(true);

  await page.unroute('**/ipc/list_profiles');
  await screen.getByRole('button', { name: 'Yeniden yükle', exact: true }).click();
  await expect(page.locator('.app-shell')).toBeVisible();
  await expect(screen).toHaveCount(0);
  await expect(page.locator('.sidebar-profile-card')).toContainText('Ana Profil');
});

test('without a profile overview the frame keeps its defaults and shows the error', async ({ page, server }) => {
  await page.route('**/ipc/list_profiles', (route) =>
    route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify({ ok: false, error: 'Profil kaydı okunamadı.' }) }),
  );
  const frame = new AppFrame(page);
  const settings = new SettingsPage(page);
  await frame.openSettings(server.url);
  await settings.expectMessage('Profil kaydı okunamadı.');
  await expect(frame.profileCard).toContainText('Ana Profil');
  await frame.expectTheme('default');
  await expect(settings.activeProfileCard).toContainText('Profil yok');
  await expect(settings.activeProfileCard.locator('small')).toHaveText('-');
  await expect(settings.themePanel).toHaveCount(0);
  await expect(page.locator('.profile-list')).toHaveCount(0);
  await expect(frame.switchBanner).toHaveCount(0);
  expect(await frame.navLabels()).toEqual(['Genel Bakış', 'XML Kaynakları', 'Fiyat/Stok Raporu', 'Ürün Havuzu', 'Yayın Yönetimi', 'Markalar', 'Kategoriler', 'Seçenekler', 'Katalog Eşleştirme', 'Pazaryerleri', 'Dışa Aktarım', 'Siparişler', 'İşler', 'Ayarlar']);
});

test('a skip link leads to the view, and every notice is announced from the first render', async ({ page, server }) => {
  const frame = new AppFrame(page);
  await frame.open(server.url);
  // The live regions stand before anything happens.
  const polite = page.getByTestId('announcer').getByRole('status');
  await expect(polite).toHaveAttribute('aria-live', 'polite');
  await expect(page.getByTestId('announcer').locator('[aria-live="assertive"]')).toHaveCount(1);

  // The first Tab stop is the skip link; it takes focus past the menu.
  await page.keyboard.press('Tab');
  const skip = page.getByRole('link', { name: 'İçeriğe geç' });
  await expect(skip).toBeFocused();
  await expect(skip).toBeInViewport();
  await page.keyboard.press('Enter');
  await expect(page.locator('main#view-content')).toBeFocused();

  // A notice added to a view reaches the polite region.
  await page.getByRole('navigation', { name: 'Ana menü' }).getByRole('button', { name: 'Siparişler' }).click();
  await page.getByRole('button', { name: 'Siparişleri İçeri Al' }).click();
  await expect(polite).toContainText('İçe aktarılacak hesap yok');
});
