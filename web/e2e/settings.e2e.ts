// The settings view: creating, activating and deleting profiles, and their themes.

import { expect, test } from './fixtures';
import { AppFrame } from './pages/AppFrame';
import { SettingsPage } from './pages/SettingsPage';

test('creating a profile keeps the active one and clears the form', async ({ page, server }) => {
  const frame = new AppFrame(page);
  const settings = new SettingsPage(page);
  await frame.openSettings(server.url);

  await settings.createButton.click();
  await settings.expectMessage('Profil adı zorunlu.');

  await settings.createProfile('Outlet Mağaza');
  await settings.expectMessage('Profil oluşturuldu. İsterseniz bu profili aktif profil olarak seçebilirsiniz.');
  await expect(settings.nameField).toHaveValue('');
  await expect(settings.row('outlet-magaza')).toContainText('Outlet Mağaza');
  await expect(settings.row('outlet-magaza')).toContainText('outlet-magaza · Kendi ürün havuzu');
  await expect(settings.row('outlet-magaza')).toContainText('Bu profile geçilebilir');
  await expect(settings.row('outlet-magaza')).toContainText('0 ürün · 0 aktif pazaryeri');
  await expect(settings.rowButton('outlet-magaza', 'Seç')).toBeEnabled();
  await expect(settings.rowButton('outlet-magaza', 'Sil')).toBeEnabled();

  // The profile in use: "Seçili", disabled, and no delete button.
  await expect(settings.row('default')).toContainText('Şu an kullanılan profil');
  await expect(settings.rowButton('default', 'Seçili')).toBeDisabled();
  await expect(settings.rowButton('default', 'Sil')).toHaveCount(0);
  await expect(frame.profileCard).toContainText('Ana Profil');
});

test('a main-catalogue profile starts from the first private profile', async ({ page, server }) => {
  const frame = new AppFrame(page);
  const settings = new SettingsPage(page);
  await frame.openSettings(server.url);

  await settings.nameField.fill('Bayi');
  await settings.scopeOption('Ana katalogdan kullan').click();
  await expect(settings.mainCatalogSelect).toHaveValue(/^\d+$/);
  await expect(settings.mainCatalogSelect.locator('option:checked')).toHaveText('Ana Profil · 0 ürün');
  await expect(page.getByText('Bu kaynak profil oluşturulduktan sonra değiştirilemez.')).toBeVisible();
  await settings.createButton.click();
  await settings.expectMessage('Profil oluşturuldu. İsterseniz bu profili aktif profil olarak seçebilirsiniz.');
  await expect(settings.row('bayi')).toContainText('bayi · Ana katalog bağlı');
  await expect(settings.row('bayi')).toContainText('Ana ürün havuzu okunur · 0 aktif pazaryeri');
  await expect(settings.mainCatalogSelect).toHaveCount(0);

  // Switching back to the own catalogue clears the choice.
  await settings.scopeOption('Ana katalogdan kullan').click();
  await settings.scopeOption('Kendi ürün havuzu').click();
  await expect(settings.mainCatalogSelect).toHaveCount(0);

  // The main profile cannot go while another profile reads it.
  await settings.createProfile('Arşiv');
  await settings.expectMessage('Profil oluşturuldu. İsterseniz bu profili aktif profil olarak seçebilirsiniz.');
  await settings.rowButton('arsiv', 'Seç').click();
  await settings.expectMessage('Aktif profil değişti. Profil verileri yeniden yüklendi.');
  await settings.rowButton('default', 'Sil').click();
  await settings.dialog.getByRole('button', { name: 'Profili Sil' }).click();
  // The refusal shows inside the dialog, in the danger tone; the list is reloaded.
  await expect(settings.dialogError).toHaveText(
    'Profil silinemedi: Bu profil 1 alt profil tarafından ana katalog olarak kullanılıyor. Önce bu profilleri silin veya ürün havuzu modlarını değiştirin.',
  );
  await expect(settings.dialogError).toHaveClass(/\bdanger\b/);
  await expect(settings.dialogError).toBeInViewport();
  await expect(settings.dialog).toBeVisible();
  await expect(settings.row('default')).toBeVisible();
  await settings.dialog.getByRole('button', { name: 'Vazgeç' }).click();
  await expect(settings.dialog).toHaveCount(0);
});

test('each profile keeps its own theme, and activating switches the frame', async ({ page, server }, testInfo) => {
  const frame = new AppFrame(page);
  const settings = new SettingsPage(page);
  await frame.openSettings(server.url);

  await expect(settings.currentTheme).toHaveText('Velmora');
  await expect(settings.themeOption('Velmora')).toHaveClass(/\bactive\b/);
  await settings.themeOption('Forest').click();
  await settings.expectMessage('Profil teması kaydedildi.');
  await frame.expectTheme('forest');
  await expect(settings.currentTheme).toHaveText('Forest');
  await expect(settings.themeOption('Forest')).toHaveClass(/\bactive\b/);
  await expect(page.locator('.sidebar')).toHaveCSS('background-color', 'rgb(16, 33, 20)');
  await page.screenshot({ path: testInfo.outputPath('settings-forest.png'), fullPage: true });

  await settings.createProfile('Kampanya');
  await settings.expectMessage('Profil oluşturuldu. İsterseniz bu profili aktif profil olarak seçebilirsiniz.');
  await settings.rowButton('kampanya', 'Seç').click();
  await settings.expectMessage('Aktif profil değişti. Profil verileri yeniden yüklendi.');
  await expect(frame.profileCard).toContainText('Kampanya');
  await frame.expectTheme('default');
  await expect(settings.themePanel).toContainText('Kampanya için uygulama teması');
  await settings.themeOption('Graphite').click();
  await frame.expectTheme('graphite');
  await expect(page.locator('.nav-item.active')).toBeVisible();

  await settings.rowButton('default', 'Seç').click();
  await settings.expectMessage('Aktif profil değişti. Profil verileri yeniden yüklendi.');
  await frame.expectTheme('forest');
  await expect(frame.profileCard).toContainText('Ana Profil');
  await expect(frame.switchBanner).toHaveCount(0);

  // A reload opens on the profile the registry keeps active, with its theme.
  await page.reload();
  await frame.expectTheme('forest');
});

test('deleting a profile asks first and can be cancelled', async ({ page, server }, testInfo) => {
  const frame = new AppFrame(page);
  const settings = new SettingsPage(page);
  await frame.openSettings(server.url);
  await settings.createProfile('Geçici Profil');
  await settings.expectMessage('Profil oluşturuldu. İsterseniz bu profili aktif profil olarak seçebilirsiniz.');

  await settings.rowButton('gecici-profil', 'Sil').click();
  await expect(settings.dialog).toContainText('Profili Sil');
  await expect(settings.dialog).toContainText('Geçici Profil');
  await expect(settings.dialog).toContainText(
    'Bu profilin kendi ürün havuzu, XML kaynakları, pazaryeri bağlantıları ve yerel çalışma verileri kaldırılır. Bu işlem geri alınamaz.',
  );
  await expect(settings.dialog).toContainText('gecici-profil Kendi ürün havuzunu kullanan çalışma profili');
  await page.screenshot({ path: testInfo.outputPath('delete-dialog.png') });
  await settings.dialog.getByRole('button', { name: 'Kapat' }).click();
  await expect(settings.dialog).toHaveCount(0);
  await expect(settings.message).toHaveCount(0);

  await settings.rowButton('gecici-profil', 'Sil').click();
  await settings.dialog.getByRole('button', { name: 'Profili Sil' }).click();
  await settings.expectMessage('Geçici Profil profili silindi.');
  await expect(settings.dialog).toHaveCount(0);
  await expect(settings.row('gecici-profil')).toHaveCount(0);
  await expect(frame.profileCard).toContainText('Ana Profil');
});

test('without a private profile the main-catalogue choice cannot be sent', async ({ page, server }) => {
  // An overview whose only profile reads another catalogue (not reachable through the
  // commands, which always keep one private profile).
  const overview = await server.invoke<{ profiles: { catalog_scope: string }[] }>('list_profiles');
  for (const profile of overview.profiles) profile.catalog_scope = 'main_catalog';
  await page.route('**/ipc/list_profiles', (route) =>
    route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify({ ok: true, value: overview }) }),
  );
  const sent: string[] = [];
  page.on('request', (request) => sent.push(new URL(request.url()).pathname));

  const frame = new AppFrame(page);
  const settings = new SettingsPage(page);
  await frame.openSettings(server.url);
  await settings.nameField.fill('Bayi');
  await settings.scopeOption('Ana katalogdan kullan').click();
  await expect(settings.mainCatalogSelect).toBeDisabled();
  await expect(settings.mainCatalogSelect.locator('option')).toHaveText(['Önce kendi ürün havuzu olan profil oluşturun']);
  await settings.createButton.click();
  await settings.expectMessage('Ana katalogdan kullanmak için ürün havuzu olan bir profil seçmelisiniz.');
  expect(sent).not.toContain('/ipc/create_profile');
});
