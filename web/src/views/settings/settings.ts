// The settings view's decisions without React: its tabs and the texts of the active
// profile card and of an unfinished profile switch.

import type { ProfileRecord } from '../../api/profiles';
import { formatCount } from '../../format';

export type SettingsTab = 'profile' | 'sync' | 'storage';

export const SETTINGS_TABS: readonly { key: SettingsTab; label: string }[] = [
  { key: 'profile', label: 'Profiller' },
  { key: 'sync', label: 'Senkronizasyon' },
  { key: 'storage', label: 'Görsel Depolama' },
];

/** The active profile card: its name and counts, or "Profil yok" and "-". */
export function activeProfileCard(active: ProfileRecord | null): { name: string; detail: string } {
  if (active === null) return { name: 'Profil yok', detail: '-' };
  return {
    name: active.name,
    detail: `${formatCount(active.product_count)} ürün · ${formatCount(active.active_marketplace_count)} aktif pazaryeri`,
  };
}

/** The warning while the chosen profile is not yet the one in use. */
export function switchNotice(inUse: ProfileRecord | null, chosen: ProfileRecord | null): { title: string; detail: string } {
  return {
    title: `${chosen?.name ?? 'Seçilen profil'} için geçiş tamamlanıyor`,
    detail: `Şu an çalışan oturum ${inUse?.name ?? 'mevcut profil'} veritabanını kullanıyor. Ürünler, XML kaynakları, pazaryeri hesapları ve menü yetkileri yeni profile göre yenileniyor.`,
  };
}
