// The account form's decisions: which marketplace it is for, whether it asks for keys,
// what it sends as credentials, and which saved row a save stands for.

import type { MarketplaceRow } from '../../api/catalogMappings';
import type { MarketplaceAccountRow } from '../../api/marketplaceAccounts';
import { settingsObject } from './accountSettings';

/** Whether the connection form must ask for the key and the secret. */
export function credentialsRequired(editingId: number | null, account: MarketplaceAccountRow | null): boolean {
  return editingId === null || !account || account.credentials_encrypted !== 'local-db';
}

/** The marketplace the form is for: its id text, else Trendyol's, else the first one. */
export function formMarketplace(marketplaceIdText: string, marketplaces: readonly MarketplaceRow[]): MarketplaceRow | null {
  const trendyol = marketplaces.find((m) => m.code === 'trendyol');
  const id = marketplaceIdText === '' ? (trendyol?.id ?? marketplaces[0]?.id) : Number(marketplaceIdText);
  return marketplaces.find((m) => m.id === id) ?? null;
}

/** A credentials field's value: the key of the credentials text when it is a text. */
export function credentialsField(text: string, key: 'api_key' | 'api_secret'): string {
  const value = settingsObject(text)[key];
  return typeof value === 'string' ? value : '';
}

/** What the form sends as `credentials`: null keeps the stored ones of an edited account,
 *  also when its key fields were emptied again ("boş bırakın"). */
export function credentialsToSend(editingId: number | null, text: string): string | null {
  if (editingId === null) return text;
  if (text.trim() === '') return null;
  const fields = Object.entries(settingsObject(text));
  const blank = fields.length > 0 && fields.every(([, value]) => typeof value === 'string' && value.trim() === '');
  return blank ? null : text;
}

/** The row a save stands for: the edited one, else the newest of this marketplace with
 *  this name, else the newest of this marketplace. */
export function savedAccount(
  rows: readonly MarketplaceAccountRow[],
  editingId: number | null,
  marketplaceId: number,
  name: string,
): MarketplaceAccountRow | null {
  if (editingId !== null) {
    const edited = rows.find((row) => row.id === editingId);
    if (edited) return edited;
  }
  const newest = (candidates: MarketplaceAccountRow[]) =>
    candidates.reduce<MarketplaceAccountRow | null>((best, row) => (best && best.id > row.id ? best : row), null);
  const ofMarketplace = rows.filter((row) => row.marketplace_id === marketplaceId);
  return newest(ofMarketplace.filter((row) => row.name === name)) ?? newest(ofMarketplace);
}

/** The active flag a verification saves with: the account the save writes keeps its own
 *  (the edited one, else the one this marketplace has, as the native save chooses it); a
 *  new account stays off until its test passes. */
export function keptActiveState(
  editingId: number | null,
  rows: readonly MarketplaceAccountRow[],
  marketplaceId: number,
): boolean {
  if (editingId !== null) return rows.find((row) => row.id === editingId)?.is_active === 1;
  return rows.some((row) => row.marketplace_id === marketplaceId && row.is_active === 1);
}
