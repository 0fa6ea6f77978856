// The settings view under a user's rough hands: long names, repeated clicks, the
// keyboard in the delete dialog, Turkish capitals and where its answers appear.

import { expect, test } from './fixtures';
import { AppFrame } from './pages/AppFrame';
import { SettingsPage } from './pages/SettingsPage';

const CREATED = 'Profil oluşturuldu. İsterseniz bu profili aktif profil olarak seçebilirsiniz.';

test('a 250-letter unbroken name, the longest a profile may have, fits the minimum window', async ({ page, server }) => {
  await page.setViewportSize({ width: 1120, height: 720 });
  const frame = new AppFrame(page);
  const settings = new SettingsPage(page);
  await frame.openSettings(server.url);

  const long = 'Ş'.repeat(40) + 'a'.repeat(210);
  await settings.createProfile(long);
  await settings.expectMessage(CREATED);
  const row = settings.page.locator('.profile-row').filter({ hasText: 'Bu profile geçilebilir' });
  await row.getByRole('button', { name: 'Seç', exact: true }).click();
  await settings.expectMessage('Aktif profil değişti. Profil verileri yeniden yüklendi.');
  await expect(settings.themePanel).toContainText(long);

  // The page never scrolls sideways.
  const scrollWidth = await page.evaluate(() => document.documentElement.scrollWidth);
  expect(scrollWidth).toBeLessThanOrEqual(1120);

  // The full name is the title of every clipped copy.
  await expect(settings.activeProfileCard.locator('strong')).toHaveAttribute('title', long);
  await expect(frame.profileCard.locator('strong')).toHaveAttribute('title', long);

  // Each row's buttons stay inside the row and are not covered by its text (nor by the
  // switch's notice, closed first).
  for (const close of await page.getByRole('button', { name: 'Bildirimi kapat' }).all()) await close.click();
  for (const profileRow of await page.locator('.profile-row').all()) {
    await profileRow.scrollIntoViewIfNeeded();
    const rowBox = (await profileRow.boundingBox())!;
    const textBox = (await profileRow.locator('.profile-row-text').boundingBox())!;
    for (const button of await profileRow.getByRole('button').all()) {
      const box = (await button.boundingBox())!;
      expect(box.x + box.width).toBeLessThanOrEqual(rowBox.x + rowBox.width);
      expect(box.x).toBeGreaterThanOrEqual(textBox.x + textBox.width);
      const onTop = await button.evaluate((element) => {
        const rect = element.getBoundingClientRect();
        const hit = document.elementFromPoint(rect.left + rect.width / 2, rect.top + rect.height / 2);
        return hit !== null && element.contains(hit);
      });
      expect(onTop).toBe(true);
    }
  }
  const themeHeading = settings.themePanel.locator('.panel-header strong');
  const themeBox = (await settings.themePanel.boundingBox())!;
  const headingBox = (await themeHeading.boundingBox())!;
  expect(headingBox.x + headingBox.width).toBeLessThanOrEqual(themeBox.x + themeBox.width);
});

test('three clicks in one task create one profile', async ({ page, server }) => {
  const frame = new AppFrame(page);
  const settings = new SettingsPage(page);
  await frame.openSettings(server.url);

  await settings.nameField.fill('Tek Tık');
  await settings.createButton.evaluate((button: HTMLButtonElement) => {
    button.click();
    button.click();
    button.click();
  });
  await settings.expectMessage(CREATED);
  await expect(settings.row('tek-tik')).toHaveCount(1);
  const overview = await server.invoke<{ profiles: { code: string }[] }>('list_profiles');
  expect(overview.profiles.map((profile) => profile.code).sort()).toEqual(['default', 'tek-tik']);
});

test('the delete dialog keeps the keyboard and gives focus back', async ({ page, server }) => {
  const frame = new AppFrame(page);
  const settings = new SettingsPage(page);
  await frame.openSettings(server.url);
  await settings.createProfile('Klavye');
  await settings.expectMessage(CREATED);

  const opener = settings.rowButton('klavye', 'Sil');
  await opener.focus();
  await page.keyboard.press('Enter');
  await expect(settings.dialog).toBeVisible();
  await expect(settings.dialog.getByRole('button', { name: 'Vazgeç' })).toBeFocused();

  // Tab and Shift+Tab go round inside the dialog.
  const inside = () => page.evaluate(() => document.querySelector('[role="dialog"]')!.contains(document.activeElement));
  for (let i = 0; i < 5; i += 1) {
    await page.keyboard.press('Tab');
    expect(await inside()).toBe(true);
  }
  for (let i = 0; i < 5; i += 1) {
    await page.keyboard.press('Shift+Tab');
    expect(await inside()).toBe(true);
  }

  // Escape is "Vazgeç": nothing is deleted and focus returns to the opener.
  await page.keyboard.press('Escape');
  await expect(settings.dialog).toHaveCount(0);
  await expect(opener).toBeFocused();
  await expect(settings.row('klavye')).toHaveCount(1);

  // Deleting reloads the list and shows its message in view.
  await opener.click();
  await settings.dialog.getByRole('button', { name: 'Profili Sil' }).click();
  await settings.expectMessage('Klavye profili silindi.');
  await expect(settings.message).toBeInViewport();
  await expect(settings.row('klavye')).toHaveCount(0);
});

test('captions are upper-cased the Turkish way and errors take the danger tone', async ({ page, server }) => {
  const frame = new AppFrame(page);
  const settings = new SettingsPage(page);
  await frame.openSettings(server.url);

  await expect(page.locator('html')).toHaveAttribute('lang', 'en');
  await expect(frame.shell).toHaveAttribute('lang', 'tr');
  await expect(frame.profileCard.locator('span').first()).toHaveText('ÇALIŞMA PROFİLİ', { useInnerText: true });
  await expect(settings.themePanel.locator('.section-kicker')).toHaveText('PROFİL GÖRÜNÜMÜ', { useInnerText: true });

  await settings.createButton.click();
  await settings.expectMessage('Profil adı zorunlu.');
  await expect(settings.message).toHaveClass(/\bdanger\b/);
  await settings.createProfile('Renk');
  await settings.expectMessage(CREATED);
  await expect(settings.message).not.toHaveClass(/\bdanger\b/);
});

test('a message after an action at the bottom of a long list is in view', async ({ page, server }) => {
  await page.setViewportSize({ width: 1120, height: 720 });
  for (let i = 1; i <= 12; i += 1) {
    await server.invoke('create_profile', {
      request: { name: `Mağaza ${i}`, catalog_scope: 'private', main_catalog_profile_id: null },
    });
  }
  const frame = new AppFrame(page);
  const settings = new SettingsPage(page);
  await frame.openSettings(server.url);
  const last = settings.rowButton('magaza-12', 'Seç');
  await last.scrollIntoViewIfNeeded();
  await last.click();
  await settings.expectMessage('Aktif profil değişti. Profil verileri yeniden yüklendi.');
  await expect(settings.message).toBeInViewport();
});
