import { describe, expect, it } from 'vitest';
import type { AppVersionCheck, CentralAppVersion } from '../../api/settings';
import { updateStatus, versionCheckMessage } from './versionStatus';

function release(extra: Partial<CentralAppVersion> = {}): CentralAppVersion {
  return {
    id: 1,
    version: '0.2.0',
    platform: 'linux',
    download_url: 'https://example.com/velmora-0.2.0.tar.gz',
    sha256: null,
    notes: null,
    is_required: 0,
    is_active: 1,
    released_at: null,
    created_at: '2026-01-01T00:00:00+00:00',
    ...extra,
  };
}

const check = (latest: CentralAppVersion | null, current = '0.1.0'): AppVersionCheck => ({ current_version: current, latest });

describe('version check', () => {
  it.each([
    [check(null), 'Bu platform için yayınlanmış sürüm bulunamadı.'],
    [check(release({ version: '0.1.0' })), 'Uygulama sürümü güncel.'],
    [check(release({ version: '0.1' })), 'Merkezde 0.1 sürümü görünüyor.'],
    [check(release()), 'Merkezde 0.2.0 sürümü görünüyor.'],
  ])('message %#', (answer, message) => {
    expect(versionCheckMessage(answer)).toBe(message);
  });

  it('shows that nothing was read before any answer', () => {
    expect(updateStatus(null)).toMatchObject({ tone: null, title: 'Merkez sunucudan uygulama sürümü okunmadı.', pill: null });
  });

  it('shows a platform without releases', () => {
    expect(updateStatus(check(null))).toMatchObject({
      tone: null,
      title: 'Mevcut 0.1.0 · Bu platform için yayın yok',
      detail: 'Admin panelde bu platform için aktif sürüm kaydı bulunmuyor.',
      pill: { label: 'Yayın yok', tone: 'pending' },
    });
  });

  it('shows an equal version as up to date', () => {
    expect(updateStatus(check(release({ version: '0.1.0', download_url: null })))).toMatchObject({
      tone: null,
      title: 'Mevcut 0.1.0 · Merkez 0.1.0',
      detail: 'Yayın tarihi belirtilmedi.',
      pill: { label: 'Güncel', tone: 'synced' },
      linkPending: false,
    });
  });

  it('shows a required update without a link as danger with a pending link', () => {
    expect(updateStatus(check(release({ is_required: 1, download_url: null })))).toMatchObject({
      tone: 'danger',
      pill: { label: 'Zorunlu güncelleme', tone: 'failed' },
      downloadUrl: null,
      linkPending: true,
    });
  });

  it('shows a newer version with its release time, notes and download link', () => {
    process.env.TZ = 'UTC';
    const status = updateStatus(check(release({ released_at: '2026-03-04T05:06:07+00:00', notes: 'Hata düzeltmeleri' })));
    expect(status).toMatchObject({
      tone: 'warning',
      detail: 'Yayın: 04.03 05:06 · Hata düzeltmeleri',
      pill: { label: 'Yeni sürüm var', tone: 'pending' },
      downloadUrl: 'https://example.com/velmora-0.2.0.tar.gz',
      linkPending: false,
    });
  });

  it.each(['http://example.com/velmora.tar.gz', 'javascript:alert(1)', 'file:///etc/passwd', 'not a url', ''])(
    'offers no link for the address %s',
    (url) => {
      expect(updateStatus(check(release({ download_url: url })))).toMatchObject({ downloadUrl: null, linkPending: true });
    },
  );
});
