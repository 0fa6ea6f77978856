// The channel list's decisions without React: the marketplaces a seller can connect, the
// account each stands for, whether it is verified, the defaults it lacks, and its card.

import type { MarketplaceAccountRow } from '../../api/marketplaceAccounts';
import { formatDateTime } from '../../format';
import { settingsObject } from './accountSettings';

export interface Channel {
  code: string;
  name: string;
  shortName: string;
  color: string;
  modules: readonly string[];
  description: string;
}

const LATER = 'API bağlantısı sonraki fazda açılacak.';

export const CHANNELS: readonly Channel[] = [
  {
    code: 'trendyol',
    name: 'Trendyol',
    shortName: 'TY',
    color: '#f97316',
    modules: ['Ürün', 'Fiyat/Stok', 'Katalog', 'Toplu Sonuç'],
    description: 'İlk faz aktif entegrasyon kanalı.',
  },
  {
    code: 'hepsiburada',
    name: 'Hepsiburada',
    shortName: 'HB',
    color: '#f97316',
    modules: ['Ürün', 'Fiyat/Stok', 'Sipariş'],
    description: LATER,
  },
  { code: 'n11', name: 'N11', shortName: 'N11', color: '#7c3aed', modules: ['Ürün', 'Fiyat/Stok'], description: LATER },
  { code: 'ciceksepeti', name: 'Çiçeksepeti', shortName: 'ÇS', color: '#16a34a', modules: ['Ürün', 'Sipariş'], description: LATER },
  {
    code: 'pazarama',
    name: 'Pazarama',
    shortName: 'PZ',
    color: '#2563eb',
    modules: ['Ürün', 'Fiyat/Stok', 'Sipariş'],
    description: LATER,
  },
  { code: 'eptt', name: 'EPTT', shortName: 'PTT', color: '#facc15', modules: ['Ürün', 'Sipariş'], description: LATER },
  {
    code: 'amazon',
    name: 'Amazon',
    shortName: 'AZ',
    color: '#111827',
    modules: ['Ürün', 'Fiyat/Stok', 'Sipariş'],
    description: LATER,
  },
];

const hasLocalCredentials = (row: MarketplaceAccountRow) => row.credentials_encrypted === 'local-db';

/** An account whose saved key this data folder cannot find (another folder saved it, or
 *  the folder's identity was lost). */
export const KEY_NOT_FOUND = 'missing-key';
export const KEY_NOT_FOUND_TEXT = 'API anahtarı bu veri klasöründe bulunamadı; yeniden kaydedin';

/** An account whose key waits for the copy of the keys of the data folder this one was
 *  copied from (the keyring could not be opened yet): waiting, not missing. */
export const KEY_AWAITING_COPY = 'awaiting-copy';
export const KEY_AWAITING_COPY_TEXT =
  'API anahtarı bu klasöre kopyalanmayı bekliyor; anahtarlık açıkken programı yeniden başlatınca kopyalanır';

/** True when some account's saved key cannot be found in this data folder. */
export function anyKeyNotFound(accounts: readonly MarketplaceAccountRow[]): boolean {
  return accounts.some((row) => row.credentials_encrypted === KEY_NOT_FOUND);
}

/** The account a channel stands for: the first with stored keys that is active, else the
 *  first with stored keys, else the first (rows come newest update first). */
export function channelAccount(accounts: readonly MarketplaceAccountRow[], code: string): MarketplaceAccountRow | null {
  const rows = accounts.filter((row) => row.marketplace_code === code);
  return (
    rows.find((row) => hasLocalCredentials(row) && row.is_active === 1) ??
    rows.find(hasLocalCredentials) ??
    rows[0] ??
    null
  );
}

/** Verified: stored keys and active, or the account the last passed verification here returned. */
export function isVerified(account: MarketplaceAccountRow | null, verifiedId: number | null): boolean {
  if (!account || !hasLocalCredentials(account)) return false;
  return account.is_active === 1 || account.id === verifiedId;
}

/** Distinct channels with stored keys, and of those the ones with an active account. */
export function channelCounts(accounts: readonly MarketplaceAccountRow[]): { connected: number; verified: number } {
  const withKeys = accounts.filter(hasLocalCredentials);
  const connected = new Set(withKeys.map((row) => row.marketplace_code)).size;
  const verified = new Set(withKeys.filter((row) => row.is_active === 1).map((row) => row.marketplace_code)).size;
  return { connected, verified };
}

/** The card's sentence for a key the marketplace refused, until one of its calls is taken again. */
export function keyRefusalText(account: MarketplaceAccountRow | null, marketplaceName: string): string | null {
  if (!account?.key_refused_at) return null;
  const road = account.key_refused_road ? `${account.key_refused_road}, ` : '';
  return (
    `${marketplaceName} API anahtarını reddetti (${road}${formatDateTime(account.key_refused_at)}). ` +
    'Anahtar değişmiş olabilir: Bağlantı sekmesinde yeni API bilgilerini kaydedin. ' +
    'Bir pazaryeri çağrısı başarılı olunca bu uyarı kalkar.'
  );
}

const isFilledText = (value: unknown) => typeof value === 'string' && value.trim() !== '';
const isNumberish = (value: unknown) => (typeof value === 'number' && Number.isFinite(value)) || isFilledText(value);

/** The defaults the Trendyol account still lacks, in the order the form asks for them. */
export function missingDefaults(account: MarketplaceAccountRow | null): string[] {
  if (!account) return ['Trendyol bağlantısı'];
  const settings = settingsObject(account.settings);
  const missing: string[] = [];
  if (!isFilledText(settings.supplier_id)) missing.push('Satıcı numarası');
  if (!isFilledText(settings.default_cargo_company_id)) missing.push('Kargo firması ID');
  if (!isNumberish(settings.default_dimensional_weight)) missing.push('Desi');
  if (!isNumberish(settings.default_vat_rate)) missing.push('KDV');
  return missing;
}

/** How many of the Trendyol channel's five readiness steps are done; a refused key undoes
 *  the verification step. */
export function readinessDone(account: MarketplaceAccountRow | null, verified: boolean): number {
  if (!verified || !account) return 0;
  const settings = settingsObject(account.settings);
  const live = (key: string) => settings[key] === 'live';
  const keyTaken = !account.key_refused_at;
  return [true, keyTaken, live('catalog_mode'), live('submit_mode'), live('price_stock_mode')].filter(Boolean)
    .length;
}

export type CardState = 'enabled' | 'setup' | 'disabled';

/** One channel card: its state, status text and tone, readiness and button. */
export interface ChannelCard {
  channel: Channel;
  account: MarketplaceAccountRow | null;
  state: CardState;
  status: string;
  statusTone: 'active' | 'pending' | 'passive' | 'danger';
  /** The marketplace refused the account's key: what happened and what to do. */
  refusal: string | null;
  done: number;
  total: number;
  button: string;
  buttonEnabled: boolean;
}

export function channelCard(
  channel: Channel,
  accounts: readonly MarketplaceAccountRow[],
  verified: boolean,
): ChannelCard {
  const account = channelAccount(accounts, channel.code);
  if (channel.code !== 'trendyol') {
    return {
      channel,
      account,
      state: 'disabled',
      status: 'Yakında',
      statusTone: 'passive',
      done: 0,
      total: channel.modules.length,
      button: 'Yakında',
      buttonEnabled: false,
      refusal: null,
    };
  }
  const keyMissing = account?.credentials_encrypted === KEY_NOT_FOUND;
  const keyWaiting = account?.credentials_encrypted === KEY_AWAITING_COPY;
  const enabled = account !== null && !keyMissing && !keyWaiting && verified && account.is_active === 1;
  const refusal = keyMissing
    ? KEY_NOT_FOUND_TEXT
    : keyWaiting
      ? KEY_AWAITING_COPY_TEXT
      : enabled
        ? keyRefusalText(account, channel.name)
        : null;
  let status = 'Bağlı değil';
  if (keyMissing) status = 'API tekrar girilmeli';
  else if (keyWaiting) status = 'Anahtar bekleniyor';
  else if (refusal) status = 'Anahtar reddedildi';
  else if (enabled) status = 'Aktif';
  else if (account?.credentials_encrypted === 'legacy-keychain') status = 'API tekrar girilmeli';
  else if (account?.credentials_encrypted === 'local-db') status = 'Doğrulanmalı';
  else if (account) status = 'API eksik';
  return {
    channel,
    account,
    state: enabled ? 'enabled' : 'setup',
    status,
    statusTone: keyWaiting ? 'pending' : refusal ? 'danger' : enabled ? 'active' : 'pending',
    done: readinessDone(account, verified),
    total: 5,
    button: account ? 'Yönet' : 'Bağlan',
    buttonEnabled: true,
    refusal,
  };
}
