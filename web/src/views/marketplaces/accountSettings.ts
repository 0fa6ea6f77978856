// An account's settings text and the form values kept in it: reading the text back into
// the form, the Trendyol draft and save values, and the text a save writes.

/** Trendyol's current API gateway. */
export const TRENDYOL_GATEWAY_BASE_URL = 'https://apigw.trendyol.com';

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

/** A value as the two-space indented JSON that settings and credentials texts are kept in. */
export const indentedJson = (value: unknown) => JSON.stringify(value, null, 2);

/** A settings text with one key set; keys keep their order, a new one goes last. */
export function withSettingsKey(text: string, key: string, value: unknown): string {
  const settings = settingsObject(text);
  settings[key] = value;
  return indentedJson(settings);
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
export const TRENDYOL_SETTINGS_DRAFT = indentedJson({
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
  return indentedJson(settings);
}

/** The seller number an account's settings keep (`supplier_id`), so the field shows what was saved. */
export function savedSellerNumber(account: { settings?: string | null } | null | undefined): string {
  const value = settingsObject(account?.settings)['supplier_id'];
  return typeof value === 'string' || typeof value === 'number' ? String(value).trim() : '';
}
