import { describe, expect, it } from 'vitest';
import type { ProfileFolderFindings, ProfileRecord } from '../../api/profiles';
import {
  activeProfileCard,
  folderOfferText,
  formatSize,
  missingDatabaseIds,
  offeredFolders,
  switchNotice,
  unopenableTexts,
} from './settings';

const profile = (name: string, product_count = 0, active_marketplace_count = 0) =>
  ({ name, product_count, active_marketplace_count }) as ProfileRecord;

describe('settings view', () => {
  it('shows the active profile with its counts, or that there is none', () => {
    expect(activeProfileCard(profile('Ana Profil', 1234, 2))).toEqual({ name: 'Ana Profil', detail: '1.234 ürün · 2 aktif pazaryeri' });
    expect(activeProfileCard(null)).toEqual({ name: 'Profil yok', detail: '-' });
  });

  it('names both profiles of an unfinished switch, with stand-ins for unknown ones', () => {
    expect(switchNotice(profile('Ana'), profile('Mağaza'))).toEqual({
      title: 'Mağaza için geçiş tamamlanıyor',
      detail:
        'Şu an çalışan oturum Ana veritabanını kullanıyor. Ürünler, XML kaynakları, pazaryeri hesapları ve menü yetkileri yeni profile göre yenileniyor.',
    });
    const unknown = switchNotice(null, null);
    expect(unknown.title).toBe('Seçilen profil için geçiş tamamlanıyor');
    expect(unknown.detail).toMatch(/^Şu an çalışan oturum mevcut profil veritabanını/);
  });

  it.each([
    [0, '0 B'],
    [1023, '1023 B'],
    [1536, '1,5 KB'],
    [5 * 1024 * 1024, '5 MB'],
    [1.25 * 1024 ** 3, '1,3 GB'],
  ])('reads %d bytes as %s', (bytes, text) => {
    expect(formatSize(bytes)).toBe(text);
  });

  it('offers back each folder no profile owns until it is left, with its size and products', () => {
    const findings: ProfileFolderFindings = {
      unregistered_folders: [
        { name: 'default-yedek', size_bytes: 2048, product_count: 1200, refusal: null },
        { name: 'bozuk', size_bytes: 10, product_count: null, refusal: null },
      ],
      unopenable_profiles: [],
      active_database_problem: null,
      data_folder_notice: null,
    };
    expect(offeredFolders(findings, []).map(folderOfferText)).toEqual([
      'Kayıtlı olmayan profil klasörü bulundu: default-yedek (2 KB, 1.200 ürün)',
      'Kayıtlı olmayan profil klasörü bulundu: bozuk (10 B, ürünleri okunamadı)',
    ]);
    expect(offeredFolders(findings, ['default-yedek']).map((f) => f.name)).toEqual(['bozuk']);
    expect(offeredFolders(null, [])).toEqual([]);
  });

  it('offers an empty database only for a profile whose database is gone from its folder', () => {
    const findings: ProfileFolderFindings = {
      unregistered_folders: [],
      unopenable_profiles: [
        { profile_id: 1, message: 'Bu profilin veritabanı bulunamadı: …', database_missing: true },
        { profile_id: 2, message: 'Bu profilin veritabanı açılamadı: …', database_missing: false },
      ],
      active_database_problem: null,
      data_folder_notice: null,
    };
    expect([...missingDatabaseIds(findings)]).toEqual([1]);
    expect(unopenableTexts(findings).size).toBe(2);
  });
});
