// The marketplace accounts view's decisions without React: which account a channel
// stands for, whether it is verified, what defaults it lacks, the card texts, and the
// account form's settings and credentials texts.

import type { MarketplaceRow } from '../../api/catalogMappings';
import type { MarketplaceAccountRow, MarketplaceVariantLinkRow } from '../../api/marketplaceAccounts';

export type ManagementTab = 'connection' | 'defaults' | 'publish-readiness' | 'published-import' | 'mappings' | 'logs';

export const MANAGEMENT_TABS: readonly { key: ManagementTab; label: string }[] = [
  { key: 'connection', label: 'Bağlantı Bilgileri' },
  { key: 'defaults', label: 'Varsayılanlar' },
  { key: 'publish-readiness', label: 'Gönderim Hazırlığı' },
  { key: 'published-import', label: 'Yayındaki Ürünleri İçeri Al' },
  { key: 'mappings', label: 'Eşleştirmeler' },
  { key: 'logs', label: 'Loglar' },
];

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
    modules: ['Ürün', 'Fiyat/Stok', 'Katalog', 'Batch'],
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

/** Trendyol's current API gateway. */
export const TRENDYOL_GATEWAY_BASE_URL = 'https://apigw.trendyol.com';

const hasLocalCredentials = (row: MarketplaceAccountRow) => row.credentials_encrypted === 'local-db';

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

/** A settings text as an object; blank, invalid or non-object text is an empty object. */
export function settingsObject(text: string | null | undefined): Record<string, unknown> {
  if (!text || text.trim() === '') return {};
  try {
    const value: unknown = JSON.parse(text);
    return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : {};
  } catch {
    return {};
  }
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

/** How many of the Trendyol channel's five readiness steps are done. */
export function readinessDone(account: MarketplaceAccountRow | null, verified: boolean): number {
  if (!verified || !account) return 0;
  const settings = settingsObject(account.settings);
  const live = (key: string) => settings[key] === 'live';
  return [true, true, live('catalog_mode'), live('submit_mode'), live('price_stock_mode')].filter(Boolean).length;
}

export type CardState = 'enabled' | 'setup' | 'disabled';

/** One channel card: its state, status text and tone, readiness and button. */
export interface ChannelCard {
  channel: Channel;
  account: MarketplaceAccountRow | null;
  state: CardState;
  status: string;
  statusTone: 'active' | 'pending' | 'passive';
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
    };
  }
  const enabled = account !== null && verified && account.is_active === 1;
  let status = 'Bağlı değil';
  if (enabled) status = 'Aktif';
  else if (account?.credentials_encrypted === 'legacy-keychain') status = 'API tekrar girilmeli';
  else if (account?.credentials_encrypted === 'local-db') status = 'Doğrulanmalı';
  else if (account) status = 'API eksik';
  return {
    channel,
    account,
    state: enabled ? 'enabled' : 'setup',
    status,
    statusTone: enabled ? 'active' : 'pending',
    done: readinessDone(account, verified),
    total: 5,
    button: account ? 'Yönet' : 'Bağlan',
    buttonEnabled: true,
  };
}

/** Width of a readiness bar, in percent. */
export function readinessPercent(done: number, total: number): number {
  return total === 0 ? 0 : (done / total) * 100;
}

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

/** The tab a verified or an unverified account opens on. */
export function openingTab(verified: boolean, asked: ManagementTab): ManagementTab {
  if (!verified) return 'connection';
  return asked === 'connection' ? 'defaults' : asked;
}

const indented = (value: unknown) => JSON.stringify(value, null, 2);

/** The empty credentials template of a new account. */
export const EMPTY_CREDENTIALS = indented({ api_key: '', api_secret: '' });

/** A settings text with one key set; keys keep their order, a new one goes last. */
export function withSettingsKey(text: string, key: string, value: unknown): string {
  const settings = settingsObject(text);
  settings[key] = value;
  return indented(settings);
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

/** The form values kept in the settings text that the connection and defaults tabs do not show. */
export interface SettingsFormValues {
  catalogMode: string;
  submitMode: string;
  priceStockMode: string;
  batchResultMode: string;
  orderMode: string;
  invoiceSubmissionMode: string;
  authType: string;
  submitMethod: string;
  priceStockMethod: string;
  invoiceSubmissionMethod: string;
  baseUrl: string;
  categoryPath: string;
  brandPath: string;
  categoryArrayPath: string;
  brandArrayPath: string;
  submitPath: string;
  submitResponseIdPath: string;
  submitResponseMessagePath: string;
  priceStockPath: string;
  priceStockResponseMessagePath: string;
  batchResultPath: string;
  batchResultStatusPath: string;
  batchResultMessagePath: string;
  orderPath: string;
  orderArrayPath: string;
  orderItemsPath: string;
  invoiceSubmissionPath: string;
  invoiceSubmissionResponseMessagePath: string;
  defaultCargoCompanyId: string;
  defaultDimensionalWeight: string;
  defaultVatRate: string;
}

export const START_SETTINGS_FORM: SettingsFormValues = {
  catalogMode: 'stub',
  submitMode: 'stub',
  priceStockMode: 'stub',
  batchResultMode: 'stub',
  orderMode: 'stub',
  invoiceSubmissionMode: 'stub',
  authType: 'none',
  submitMethod: 'POST',
  priceStockMethod: 'POST',
  invoiceSubmissionMethod: 'POST',
  baseUrl: '',
  categoryPath: '',
  brandPath: '',
  categoryArrayPath: 'categories',
  brandArrayPath: 'brands',
  submitPath: '',
  submitResponseIdPath: '',
  submitResponseMessagePath: '',
  priceStockPath: '',
  priceStockResponseMessagePath: '',
  batchResultPath: '',
  batchResultStatusPath: '',
  batchResultMessagePath: '',
  orderPath: '',
  orderArrayPath: 'orders',
  orderItemsPath: 'items',
  invoiceSubmissionPath: '',
  invoiceSubmissionResponseMessagePath: '',
  defaultCargoCompanyId: '',
  defaultDimensionalWeight: '',
  defaultVatRate: '',
};

/** The path settings by their keys, in the order they are written. */
const PATH_KEYS: readonly [string, keyof SettingsFormValues][] = [
  ['base_url', 'baseUrl'],
  ['category_path', 'categoryPath'],
  ['brand_path', 'brandPath'],
  ['category_array_path', 'categoryArrayPath'],
  ['brand_array_path', 'brandArrayPath'],
  ['submit_path', 'submitPath'],
  ['submit_response_id_path', 'submitResponseIdPath'],
  ['submit_response_message_path', 'submitResponseMessagePath'],
  ['price_stock_path', 'priceStockPath'],
  ['price_stock_response_message_path', 'priceStockResponseMessagePath'],
  ['batch_result_path', 'batchResultPath'],
  ['batch_result_status_path', 'batchResultStatusPath'],
  ['batch_result_message_path', 'batchResultMessagePath'],
  ['order_path', 'orderPath'],
  ['order_array_path', 'orderArrayPath'],
  ['order_items_path', 'orderItemsPath'],
  ['invoice_submission_path', 'invoiceSubmissionPath'],
  ['invoice_submission_response_message_path', 'invoiceSubmissionResponseMessagePath'],
];

const MODE_KEYS: readonly [string, keyof SettingsFormValues][] = [
  ['catalog_mode', 'catalogMode'],
  ['submit_mode', 'submitMode'],
  ['price_stock_mode', 'priceStockMode'],
  ['batch_result_mode', 'batchResultMode'],
  ['order_mode', 'orderMode'],
  ['invoice_submission_mode', 'invoiceSubmissionMode'],
];

const METHOD_KEYS: readonly [string, keyof SettingsFormValues][] = [
  ['submit_method', 'submitMethod'],
  ['price_stock_method', 'priceStockMethod'],
  ['invoice_submission_method', 'invoiceSubmissionMethod'],
];

const ARRAY_PATH_DEFAULTS: Partial<Record<keyof SettingsFormValues, string>> = {
  categoryArrayPath: 'categories',
  brandArrayPath: 'brands',
  orderArrayPath: 'orders',
  orderItemsPath: 'items',
};

const textOf = (value: unknown) => (typeof value === 'string' ? value : '');
const numberText = (value: unknown) => {
  if (typeof value === 'number' && Number.isFinite(value)) return String(value);
  if (typeof value === 'string' && value.trim() !== '') return value.trim();
  return '';
};

/** The form values read back from an account's settings text. */
export function settingsFormValues(text: string | null): SettingsFormValues {
  const settings = settingsObject(text);
  const form = { ...START_SETTINGS_FORM };
  for (const [key, field] of MODE_KEYS) form[field] = settings[key] === 'live' ? 'live' : 'stub';
  const auth = settings.auth_type;
  form.authType = auth === 'basic' || auth === 'bearer' || auth === 'api-key-header' ? auth : 'none';
  for (const [key, field] of METHOD_KEYS) {
    const method = settings[key];
    form[field] = method === 'PUT' || method === 'PATCH' ? method : 'POST';
  }
  for (const [key, field] of PATH_KEYS) form[field] = textOf(settings[key]) || (ARRAY_PATH_DEFAULTS[field] ?? '');
  form.defaultCargoCompanyId = textOf(settings.default_cargo_company_id);
  form.defaultDimensionalWeight = numberText(settings.default_dimensional_weight);
  form.defaultVatRate = numberText(settings.default_vat_rate);
  return form;
}

/** The Trendyol draft of a new account: live catalogue, product, price/stock and batch. */
export function trendyolSettingsForm(): SettingsFormValues {
  return {
    ...START_SETTINGS_FORM,
    catalogMode: 'live',
    submitMode: 'live',
    priceStockMode: 'live',
    batchResultMode: 'live',
    authType: 'basic',
    baseUrl: TRENDYOL_GATEWAY_BASE_URL,
    categoryPath: '/integration/product/product-categories',
    brandPath: '/integration/product/brands',
    submitPath: '/integration/product/sellers/{supplierId}/products',
    priceStockPath: '/integration/inventory/sellers/{supplierId}/products/price-and-inventory',
    batchResultPath: '/integration/product/sellers/{supplierId}/products/batch-requests/{batchRequestId}',
    batchResultStatusPath: 'status',
    defaultDimensionalWeight: '1',
    defaultVatRate: '20',
  };
}

/** The settings text of a new Trendyol account. */
export const TRENDYOL_SETTINGS_DRAFT = indented({
  supplier_id: '',
  default_cargo_company_id: '',
  default_dimensional_weight: 1,
  default_vat_rate: 20,
});

/** The values a Trendyol account is always saved with; the gateway is the form's when it
 *  holds one (an account that was pointed at another gateway keeps it), else the current one. */
export function trendyolSaveValues(form: SettingsFormValues): SettingsFormValues {
  const draft = trendyolSettingsForm();
  return {
    ...form,
    catalogMode: 'live',
    submitMode: 'live',
    priceStockMode: 'live',
    batchResultMode: 'live',
    authType: 'basic',
    submitMethod: 'POST',
    priceStockMethod: 'POST',
    baseUrl: form.baseUrl.trim() === '' ? TRENDYOL_GATEWAY_BASE_URL : form.baseUrl,
    categoryPath: draft.categoryPath,
    brandPath: draft.brandPath,
    categoryArrayPath: 'categories',
    brandArrayPath: 'brands',
    submitPath: draft.submitPath,
    priceStockPath: draft.priceStockPath,
    batchResultPath: draft.batchResultPath,
    batchResultStatusPath: 'status',
  };
}

function nonNegative(text: string, label: string): number {
  const value = Number(text);
  if (!Number.isFinite(value) || value < 0) throw new Error(`${label} geçerli bir negatif olmayan sayı olmalı.`);
  return value;
}

/** The settings text saved with an account: the typed text with the form's values over it.
 *  Throws the text the user sees. */
export function buildMarketplaceSettingsJson(text: string, form: SettingsFormValues): string {
  let settings: Record<string, unknown> = {};
  if (text.trim() !== '') {
    const parsed: unknown = JSON.parse(text);
    if (typeof parsed !== 'object' || parsed === null || Array.isArray(parsed))
      throw new Error('Ayar JSON obje formatında olmalı.');
    settings = parsed as Record<string, unknown>;
  }
  for (const [key, field] of MODE_KEYS) settings[key] = form[field];
  settings.auth_type = form.authType;
  for (const [key, field] of METHOD_KEYS) settings[key] = form[field];
  for (const [key, field] of PATH_KEYS) {
    const value = form[field].trim();
    if (value === '') delete settings[key];
    else settings[key] = value;
  }
  const cargo = form.defaultCargoCompanyId.trim();
  if (cargo === '') delete settings.default_cargo_company_id;
  else settings.default_cargo_company_id = cargo;
  const numbers: [string, string, string][] = [
    ['default_dimensional_weight', form.defaultDimensionalWeight.trim(), 'Varsayılan desi'],
    ['default_vat_rate', form.defaultVatRate.trim(), 'Varsayılan KDV'],
  ];
  for (const [key, value, label] of numbers) {
    if (value === '') delete settings[key];
    else settings[key] = nonNegative(value, label);
  }
  return indented(settings);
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

/** The two lines of a variant link: the listing and the local product or variant. */
export function linkTexts(link: MarketplaceVariantLinkRow): { listing: string; codes: string; local: string; source: string } {
  let local = `Ürün #${link.product_id}`;
  if (link.variant_id !== null) local += ` · Varyant #${link.variant_id}`;
  local += ` · ${link.local_variant_barcode || link.local_variant_sku || link.local_variant_code || 'varyant kodu yok'}`;
  return {
    listing: link.marketplace_product_name || link.external_product_id,
    codes: `Barkod: ${link.barcode || '-'} · SKU: ${link.sku || '-'}`,
    local,
    source: link.match_source === 'manual' ? 'Manuel' : 'Otomatik',
  };
}
