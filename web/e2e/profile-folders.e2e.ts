// The profiles folder beside the registry: folders no profile owns are offered back (to
// attach or to leave), a profile whose database cannot be opened is marked so, and a
// damaged or deleted database of the profile in use opens the program on the profile list,
// and a folder that holds another profile's database file is named, never attached.

import { spawn } from 'node:child_process';
import { copyFileSync, existsSync, linkSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { expect, serverBinary, test, waitForListening } from './fixtures';
import { AppFrame } from './pages/AppFrame';
import { SettingsPage } from './pages/SettingsPage';

const GARBAGE = 'bu bir veritabanı değil '.repeat(400);

test('folders no profile owns are offered back, and a damaged profile is marked', async ({ page, server }) => {
  await server.invoke('create_profile', { request: { name: 'Arşiv' } });
  await server.invoke('create_profile', { request: { name: 'Bozuk' } });
  const profiles = path.join(server.dataDir, 'profiles');
  for (const copy of ['default-yedek', 'eski-kopya']) {
    mkdirSync(path.join(profiles, copy));
    copyFileSync(path.join(profiles, 'arsiv', 'quorrin.sqlite'), path.join(profiles, copy, 'quorrin.sqlite'));
  }
  writeFileSync(path.join(profiles, 'bozuk', 'quorrin.sqlite'), GARBAGE);

  const frame = new AppFrame(page);
  const settings = new SettingsPage(page);
  await frame.openSettings(server.url);
  const offers = page.getByTestId('profile-folder-offers');
  await expect(offers).toContainText('Kayıtlı olmayan profil klasörü bulundu: default-yedek (');
  await expect(offers).toContainText('0 ürün)');
  await expect(settings.row('bozuk')).toContainText('Bu profilin veritabanı açılamadı:');
  // A damaged profile is never offered to switch to.
  await expect(settings.row('bozuk')).toContainText('Bu profil açılamıyor');
  await expect(settings.row('bozuk')).not.toContainText('Bu profile geçilebilir');
  await expect(settings.row('arsiv')).not.toContainText('açılamadı');
  await expect(settings.row('arsiv')).toContainText('Bu profile geçilebilir');

  const offer = (name: string) => page.locator(`.profile-folder-offer[data-folder-name="${name}"]`);
  await offer('eski-kopya').getByRole('button', { name: 'Bırak' }).click();
  await expect(offer('eski-kopya')).toHaveCount(0);
  await offer('default-yedek').getByRole('button', { name: 'Profil olarak ekle' }).click();
  await settings.expectMessage('default-yedek klasörü profil olarak eklendi. İsterseniz bu profili seçebilirsiniz.');
  await expect(settings.row('default-yedek')).toContainText('Bu profile geçilebilir');
  await expect(offers).toHaveCount(0);
});

test('a damaged database of the profile in use opens the program on the profile list', async ({ page }) => {
  const dataDir = mkdtempSync(path.join(tmpdir(), 'velmora-e2e-'));
  const start = async () => {
    const child = spawn(serverBinary(), ['--data-dir', dataDir, '--port', '0'], { stdio: ['ignore', 'pipe', 'pipe'] });
    const url = await waitForListening(child);
    return { child, url };
  };
  const stop = async (child: ReturnType<typeof spawn>) => {
    child.kill('SIGTERM');
    await new Promise((resolve) => (child.exitCode !== null ? resolve(null) : child.once('exit', resolve)));
  };
  try {
    const first = await start();
    const origin = new URL(first.url).origin;
    const token = new URL(first.url).searchParams.get('token')!;
    await fetch(`${origin}/ipc/create_profile`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', 'X-Velmora-Token': token },
      body: JSON.stringify({ request: { name: 'Yedek Mağaza' } }),
    });
    await stop(first.child);
    const database = path.join(dataDir, 'profiles', 'default', 'quorrin.sqlite');
    for (const suffix of ['-wal', '-shm']) rmSync(database + suffix, { force: true });
    writeFileSync(database, GARBAGE);

    const second = await start();
    try {
      const settings = new SettingsPage(page);
      await page.goto(second.url);
      await expect(settings.heading).toBeVisible();
      const problem = page.getByTestId('active-profile-problem');
      await expect(problem).toContainText(`Bu profilin veritabanı açılamadı: ${database}`);
      await expect(settings.row('default')).toContainText('Bu profilin veritabanı açılamadı:');
      // The notice stands in the page's flow: no button that mends it lies under it.
      for (const size of [
        { width: 1120, height: 720 },
        { width: 1280, height: 800 },
      ]) {
        await page.setViewportSize(size);
        for (const button of await page.locator('.profile-row-actions button').all()) {
          await button.scrollIntoViewIfNeeded();
          const covered = await button.evaluate((element) => {
            const box = element.getBoundingClientRect();
            const top = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
            return top !== null && !element.contains(top);
          });
          expect(covered, `${await button.textContent()} at ${size.width}px`).toBe(false);
        }
      }
      await settings.rowButton('yedek-magaza', 'Seç').click();
      await expect(settings.message).toHaveText(/^(Profil değiştirildi|Aktif profil değişti)/);
      await expect(settings.row('yedek-magaza')).toContainText('Şu an kullanılan profil');
    } finally {
      await stop(second.child);
    }
  } finally {
    rmSync(dataDir, { recursive: true, force: true });
  }
});

test('a deleted database of the profile in use is said, and made empty only when asked', async ({ page }) => {
  const dataDir = mkdtempSync(path.join(tmpdir(), 'velmora-e2e-'));
  const start = async () => {
    const child = spawn(serverBinary(), ['--data-dir', dataDir, '--port', '0'], { stdio: ['ignore', 'pipe', 'pipe'] });
    const url = await waitForListening(child);
    return { child, url };
  };
  const stop = async (child: ReturnType<typeof spawn>) => {
    child.kill('SIGTERM');
    await new Promise((resolve) => (child.exitCode !== null ? resolve(null) : child.once('exit', resolve)));
  };
  try {
    const first = await start();
    await stop(first.child);
    const profiles = path.join(dataDir, 'profiles');
    const database = path.join(profiles, 'default', 'quorrin.sqlite');
    // A backup made with hard links beside it, then the database itself deleted.
    mkdirSync(path.join(profiles, 'default-yedek'));
    linkSync(database, path.join(profiles, 'default-yedek', 'quorrin.sqlite'));
    for (const suffix of ['', '-wal', '-shm']) rmSync(database + suffix, { force: true });

    const third = await start();
    try {
      const settings = new SettingsPage(page);
      await page.goto(third.url);
      await expect(settings.heading).toBeVisible();
      await expect(page.getByTestId('active-profile-problem')).toContainText(`Bu profilin veritabanı bulunamadı: ${database}`);
      expect(existsSync(database)).toBe(false);
      await settings.rowButton('default', 'Boş veritabanı oluştur').click();
      await expect(settings.message).toHaveText(/^Profil değiştirildi/);
      await expect(settings.row('default')).not.toContainText('bulunamadı');
      await expect(settings.row('default')).toContainText('Şu an kullanılan profil');
      expect(existsSync(database)).toBe(true);
    } finally {
      await stop(third.child);
    }
  } finally {
    rmSync(dataDir, { recursive: true, force: true });
  }
});

test('a folder holding the same database file as a profile is named with why, and not attached', async ({ page, server }) => {
  const profiles = path.join(server.dataDir, 'profiles');
  mkdirSync(path.join(profiles, 'default-yedek'));
  linkSync(path.join(profiles, 'default', 'quorrin.sqlite'), path.join(profiles, 'default-yedek', 'quorrin.sqlite'));
  const frame = new AppFrame(page);
  await frame.openSettings(server.url);
  const offer = page.locator('.profile-folder-offer[data-folder-name="default-yedek"]');
  await expect(offer).toContainText('Bu klasörün veritabanı "Ana Profil" profilinin veritabanıyla aynı dosya');
  await expect(offer.getByRole('button', { name: 'Profil olarak ekle' })).toHaveCount(0);
  await expect(offer.getByRole('button', { name: 'Bırak' })).toBeVisible();
});
