// What the version check's answer means for the settings view. Versions are compared
// as plain texts: equal texts are up to date.

import { formatShortDateTime } from '../../format';
import type { AppVersionCheck } from '../../api/settings';

/** The profile message after a version check. */
export function versionCheckMessage(answer: AppVersionCheck): string {
  if (answer.latest === null) return 'Bu platform için yayınlanmış sürüm bulunamadı.';
  if (answer.current_version === answer.latest.version) return 'Uygulama sürümü güncel.';
  return `Merkezde ${answer.latest.version} sürümü görünüyor.`;
}

export type PillTone = 'synced' | 'failed' | 'pending';

/** The update-status card's content for the last answer (none before any answer). */
export interface UpdateStatus {
  tone: 'danger' | 'warning' | null;
  title: string;
  detail: string | null;
  pill: { label: string; tone: PillTone } | null;
  downloadUrl: string | null;
  linkPending: boolean;
}

export function updateStatus(answer: AppVersionCheck | null): UpdateStatus {
  if (answer === null) {
    return {
      tone: null,
      title: 'Merkez sunucudan uygulama sürümü okunmadı.',
      detail: null,
      pill: null,
      downloadUrl: null,
      linkPending: false,
    };
  }
  const latest = answer.latest;
  if (latest === null) {
    return {
      tone: null,
      title: `Mevcut ${answer.current_version} · Bu platform için yayın yok`,
      detail: 'Admin panelde bu platform için aktif sürüm kaydı bulunmuyor.',
      pill: { label: 'Yayın yok', tone: 'pending' },
      downloadUrl: null,
      linkPending: false,
    };
  }
  const differs = answer.current_version !== latest.version;
  const required = latest.is_required === 1;
  const released = latest.released_at ? `Yayın: ${formatShortDateTime(latest.released_at)}` : 'Yayın tarihi belirtilmedi.';
  const downloadUrl = isSecureWebAddress(latest.download_url) ? latest.download_url : null;
  return {
    tone: differs ? (required ? 'danger' : 'warning') : null,
    title: `Mevcut ${answer.current_version} · Merkez ${latest.version}`,
    detail: latest.notes ? `${released} · ${latest.notes}` : released,
    pill: !differs
      ? { label: 'Güncel', tone: 'synced' }
      : required
        ? { label: 'Zorunlu güncelleme', tone: 'failed' }
        : { label: 'Yeni sürüm var', tone: 'pending' },
    downloadUrl,
    linkPending: downloadUrl === null && differs,
  };
}

/** Only an https address is offered as a download link. */
function isSecureWebAddress(url: string | null): url is string {
  if (!url) return false;
  try {
    const parsed = new URL(url);
    return parsed.protocol === 'https:' && parsed.host !== '';
  } catch {
    return false;
  }
}
