// The version check of the settings view against a loopback central service.

import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { expect, test } from './fixtures';
import { startCentralService } from './fakes/centralService';
import { AppFrame } from './pages/AppFrame';
import { SettingsPage } from './pages/SettingsPage';

function release(extra: Record<string, unknown> = {}) {
  return {
    id: 7,
    version: '0.2.0',
    platform: 'linux',
    download_url: 'https://downloads.example.com/velmora-0.2.0.tar.gz',
    sha256: null,
    notes: 'Hata düzeltmeleri',
    is_required: 0,
    is_active: 1,
    released_at: '2026-03-04T05:06:07+00:00',
    created_at: '2026-03-01T00:00:00+00:00',
    ...extra,
  };
}

test('the version check shows each answer on the update card', async ({ page, server }) => {
  const central = await startCentralService({ ok: true, version: release() });
  try {
    writeFileSync(path.join(server.dataDir, 'settings.json'), JSON.stringify({ central_base_url: `${central.baseUrl}/` }));
    const frame = new AppFrame(page);
    const settings = new SettingsPage(page);
    await frame.openSettings(server.url);
    await settings.tab('Senkronizasyon').click();
    await expect(settings.updateCard).toContainText('Merkez sunucudan uygulama sürümü okunmadı.');
    const check = page.getByRole('button', { name: 'Sürümü Kontrol Et' });

    // A newer release with notes and a download address.
    await check.click();
    await settings.expectMessage('Merkezde 0.2.0 sürümü görünüyor.');
    await expect(settings.updateCard).toHaveClass(/\bwarning\b/);
    await expect(settings.updateCard).toContainText('Mevcut 0.1.0 · Merkez 0.2.0');
    // Istanbul local time (the test's time zone): UTC+3.
    await expect(settings.updateCard).toContainText('Yayın: 04.03 08:06 · Hata düzeltmeleri');
    await expect(settings.updateCard.locator('.sync-status-pill.pending')).toHaveText('Yeni sürüm var');
    const download = settings.updateCard.getByRole('link', { name: 'İndir' });
    await expect(download).toHaveAttribute('href', 'https://downloads.example.com/velmora-0.2.0.tar.gz');
    await expect(download).toHaveAttribute('target', '_blank');
    await expect(download).toHaveAttribute('rel', 'noreferrer');
    await page.screenshot({ path: test.info().outputPath('update-card.png') });
    expect(central.queries.length).toBe(1);
    expect(central.queries[0]).toMatch(/^\?platform=/);

    // A required release without a download address.
    central.answer = { ok: true, version: release({ is_required: 1, download_url: null, released_at: null, notes: null }) };
    await check.click();
    await expect(settings.updateCard).toHaveClass(/\bdanger\b/);
    await expect(settings.updateCard).toContainText('Yayın tarihi belirtilmedi.');
    await expect(settings.updateCard.locator('.sync-status-pill.failed')).toHaveText('Zorunlu güncelleme');
    await expect(settings.updateCard.locator('.sync-status-pill.pending')).toHaveText('Link bekleniyor');
    await expect(settings.updateCard.getByRole('link', { name: 'İndir' })).toHaveCount(0);

    // The same version text: up to date.
    central.answer = { ok: true, version: release({ version: '0.1.0' }) };
    await check.click();
    await settings.expectMessage('Uygulama sürümü güncel.');
    await expect(settings.updateCard).not.toHaveClass(/\b(warning|danger)\b/);
    await expect(settings.updateCard.locator('.sync-status-pill.synced')).toHaveText('Güncel');

    // A refusal of the service is shown unchanged and the last answer stays.
    central.answer = { ok: false, error: 'Bakım çalışması var.' };
    await check.click();
    await settings.expectMessage('Bakım çalışması var.');
    await expect(settings.updateCard.locator('.sync-status-pill.synced')).toHaveText('Güncel');

    // No release for this platform.
    central.answer = { ok: true, version: null };
    await check.click();
    await settings.expectMessage('Bu platform için yayınlanmış sürüm bulunamadı.');
    await expect(settings.updateCard).toContainText('Mevcut 0.1.0 · Bu platform için yayın yok');
    await expect(settings.updateCard).toContainText('Admin panelde bu platform için aktif sürüm kaydı bulunmuyor.');
    await expect(settings.updateCard.locator('.sync-status-pill.pending')).toHaveText('Yayın yok');
  } finally {
    await central.close();
  }
});
