import { describe, expect, it } from 'vitest';
import type { ProfileRecord } from '../../api/profiles';
import { activeProfileCard, switchNotice } from './settings';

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
});
