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

/** What the form sends as `credentials`: null keeps the stored ones of an edited account. */
export function credentialsToSend(editingId: number | null, text: string): string | null {
  return editingId !== null && text.trim() === '' ? null : text;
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
