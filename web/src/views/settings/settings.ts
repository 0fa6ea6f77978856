// The settings view's decisions without React: its tabs and the texts of the active
// profile card and of an unfinished profile switch.

import type { ProfileFolderFindings, ProfileRecord, UnregisteredProfileFolder } from '../../api/profiles';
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

/** A size in bytes as the user reads it: "812 B", "4,5 KB", "12,3 MB", "1,2 GB". */
export function formatSize(bytes: number): string {
  const units = ['B', 'KB', 'MB', 'GB', 'TB'];
  let value = bytes;
  let unit = 0;
  while (value >= 1024 && unit < units.length - 1) {
    value /= 1024;
    unit += 1;
  }
  const shown = unit === 0 ? String(value) : value.toLocaleString('tr-TR', { maximumFractionDigits: 1 });
  return `${shown} ${units[unit]}`;
}

/** The offer of a folder that no profile owns, with its size and products. */
export function folderOfferText(folder: UnregisteredProfileFolder): string {
  const products = folder.product_count === null ? 'ürünleri okunamadı' : `${formatCount(folder.product_count)} ürün`;
  return `Kayıtlı olmayan profil klasörü bulundu: ${folder.name} (${formatSize(folder.size_bytes)}, ${products})`;
}

/** The folders still offered: those the user has not left in this session. */
export function offeredFolders(findings: ProfileFolderFindings | null, left: readonly string[]): UnregisteredProfileFolder[] {
  return (findings?.unregistered_folders ?? []).filter((folder) => !left.includes(folder.name));
}

/** The text of each profile whose database cannot be opened, by profile id. */
export function unopenableTexts(findings: ProfileFolderFindings | null): Map<number, string> {
  return new Map((findings?.unopenable_profiles ?? []).map((p) => [p.profile_id, p.message]));
}

/** The profiles whose database is gone from its folder, by profile id. */
export function missingDatabaseIds(findings: ProfileFolderFindings | null): Set<number> {
  return new Set((findings?.unopenable_profiles ?? []).filter((p) => p.database_missing).map((p) => p.profile_id));
}
