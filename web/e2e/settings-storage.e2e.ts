// The image-storage settings with the real keyring, and an upload to a loopback storage.

import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { expect, test } from './fixtures';
import { startBunnyStorage } from './fakes/bunnyStorage';
import { AppFrame } from './pages/AppFrame';
import { ProductPoolPage } from './pages/ProductPoolPage';
import { SettingsPage } from './pages/SettingsPage';
import { seedCatalogue } from './seed';

test.use({ keyring: true });

// The smallest PNG: a 1×1 transparent pixel.
const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=',
  'base64',
);

test('the access key goes to the keyring, a blank one keeps it, and an upload fills the image field', async ({
  page,
  server,
}) => {
  const storage = await startBunnyStorage();
  try {
    writeFileSync(path.join(server.dataDir, 'settings.json'), JSON.stringify({ bunny_storage_base_url: storage.baseUrl }));
    seedCatalogue(server.dataDir);
    const sent: Record<string, unknown>[] = [];
    page.on('request', (request) => {
      if (request.url().includes('/ipc/save_bunny_settings')) sent.push(request.postDataJSON().request);
    });
    const frame = new AppFrame(page);
    const settings = new SettingsPage(page);
    await frame.openSettings(server.url);
    await settings.tab('Görsel Depolama').click();
    const form = page.locator('.settings-storage-panel');
    await expect(form.getByRole('heading', { name: 'Bunny Görsel Depolama' })).toBeVisible();
    await expect(form.getByTestId('storage-key-state')).toHaveText('Access key henüz kayıtlı değil.');
    await expect(form.getByLabel('Access key')).toHaveAttribute('placeholder', 'Bunny Access Key');

    await form.getByLabel('Storage zone').fill('velmora');
    await form.getByLabel('Storage region').fill('   ');
    await form.getByLabel('Pull zone / CDN URL').fill('https://cdn.example.com');
    await form.getByLabel('Access key').fill(' e2e-key ');
    await form.getByRole('button', { name: 'Kaydet' }).click();
    await expect(page.getByTestId('storage-message')).toHaveText('Bunny ayarları kaydedildi.');
    expect(sent[0]).toEqual({
      storage_zone: 'velmora',
      storage_region: null,
      pull_zone_url: 'https://cdn.example.com',
      access_key: 'e2e-key',
    });
    await expect(form.getByTestId('storage-key-state')).toHaveText('Access key keychain içinde kayıtlı.');
    await expect(form.getByLabel('Access key')).toHaveValue('');
    await expect(form.getByLabel('Access key')).toHaveAttribute(
      'placeholder',
      'Boş bırakırsanız mevcut keychain kaydı korunur.',
    );

    // A blank key sends null and keeps the stored one.
    await form.getByRole('button', { name: 'Kaydet' }).click();
    await expect.poll(() => sent.length).toBe(2);
    expect(sent[1]!.access_key).toBeNull();
    await expect(form.getByTestId('storage-key-state')).toHaveText('Access key keychain içinde kayıtlı.');

    // The stored settings come back when the view is entered again.
    await page.reload();
    await new AppFrame(page).navEntry('Ayarlar').click();
    await settings.tab('Görsel Depolama').click();
    await expect(form.getByLabel('Storage zone')).toHaveValue('velmora');
    await expect(form.getByTestId('storage-key-state')).toHaveText('Access key keychain içinde kayıtlı.');

    // An upload from the product dialog goes to the zone with the stored key.
    const pool = new ProductPoolPage(page);
    await pool.open();
    await pool.rowButton('Keten Gömlek', 'Düzenle').click();
    await expect(pool.field('Ürün görseli')).toHaveValue('https://cdn.example.com/kg.jpg');
    await pool.dialog.getByLabel('Ürün görseli dosyası').setInputFiles({ name: 'Ön Yüz.png', mimeType: 'image/png', buffer: PNG });
    await expect(pool.dialog.getByRole('status')).toHaveText('Görsel Bunny üzerine yüklendi.');
    await expect(pool.field('Ürün görseli')).toHaveValue(/^https:\/\/cdn\.example\.com\/products\/\d+-.+\.png$/);
    expect(storage.uploads).toHaveLength(1);
    const upload = storage.uploads[0]!;
    expect(upload.path).toMatch(/^\/velmora\/products\/\d+-.+\.png$/);
    expect(upload.accessKey).toBe('e2e-key');
    expect(upload.contentType).toBe('image/png');
    expect(upload.body.equals(PNG)).toBe(true);
  } finally {
    await storage.close();
  }
});
