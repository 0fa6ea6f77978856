import { describe, expect, it } from 'vitest';
import type { MarketplaceAccountRow, MarketplaceVariantLinkRow } from '../../api/marketplaceAccounts';
import { credentialsRequired, credentialsToSend, formMarketplace, keptActiveState, savedAccount } from './accountForm';
import {
  START_SETTINGS_FORM,
  TRENDYOL_GATEWAY_BASE_URL,
  buildMarketplaceSettingsJson,
  settingsFormValues,
  trendyolSaveValues,
  withSettingsKey,
} from './accountSettings';
import { CHANNELS, channelAccount, channelCard, channelCounts, isVerified, missingDefaults, readinessDone } from './channels';
import { linkTexts, openingTab } from './marketplaces';

let nextId = 1;
function account(fields: Partial<MarketplaceAccountRow> = {}): MarketplaceAccountRow {
  return {
    id: nextId++,
    marketplace_id: 1,
    marketplace_name: 'Trendyol',
    marketplace_code: 'trendyol',
    name: 'Mağaza',
    credentials_encrypted: 'local-db',
    settings: null,
    is_active: 0,
    created_at: 't',
    updated_at: 't',
    key_refused_at: null,
    key_refused_road: null,
    ...fields,
  };
}

describe('the Trendyol account of a list', () => {
  const legacy = account({ credentials_encrypted: 'legacy-keychain', is_active: 1 });
  const storedInactive = account({ is_active: 0 });
  const storedActive = account({ is_active: 1 });
  const other = account({ marketplace_code: 'pazarama', is_active: 1 });
  it.each([
    ['stored keys and active wins', [legacy, storedInactive, storedActive], storedActive],
    ['then stored keys', [legacy, storedInactive], storedInactive],
    ['then the first', [legacy, account({ credentials_encrypted: null })], legacy],
    ['none of another marketplace', [other], null],
  ])('%s', (_, rows, expected) => {
    expect(channelAccount(rows, 'trendyol')).toBe(expected);
  });
});

describe('verified', () => {
  const inactive = account({ is_active: 0 });
  it.each([
    ['no account', null, null, false],
    ['stored keys, active', account({ is_active: 1 }), null, true],
    ['stored keys, inactive', inactive, null, false],
    ['inactive but just verified here', inactive, inactive.id, true],
    ['legacy keys, active', account({ credentials_encrypted: 'legacy-keychain', is_active: 1 }), null, false],
    ['no keys, active', account({ credentials_encrypted: null, is_active: 1 }), null, false],
  ])('%s', (_, row, verifiedId, expected) => {
    expect(isVerified(row, verifiedId)).toBe(expected);
  });
});

it('counts channels with stored keys, and of those the active ones, once per marketplace', () => {
  const rows = [
    account({ is_active: 1 }),
    account({ is_active: 0 }),
    account({ marketplace_code: 'pazarama', is_active: 0 }),
    account({ marketplace_code: 'n11', credentials_encrypted: 'legacy-keychain', is_active: 1 }),
  ];
  expect(channelCounts(rows)).toEqual({ connected: 2, verified: 1 });
});

describe('missing defaults', () => {
  it.each([
    ['no account', null, ['Trendyol bağlantısı']],
    ['no settings', account(), ['Satıcı numarası', 'Kargo firması ID', 'Desi', 'KDV']],
    ['broken settings', account({ settings: '[1' }), ['Satıcı numarası', 'Kargo firması ID', 'Desi', 'KDV']],
    [
      'blanks and a non-finite text',
      account({ settings: '{"supplier_id":" ","default_cargo_company_id":10,"default_dimensional_weight":"2","default_vat_rate":0}' }),
      ['Satıcı numarası', 'Kargo firması ID'],
    ],
    [
      'all given',
      account({ settings: '{"supplier_id":"9","default_cargo_company_id":"10","default_dimensional_weight":1,"default_vat_rate":"20"}' }),
      [],
    ],
  ])('%s', (_, row, expected) => {
    expect(missingDefaults(row)).toEqual(expected);
  });
});

it('counts readiness steps only for a verified account', () => {
  const live = account({ is_active: 1, settings: '{"catalog_mode":"live","submit_mode":"live","price_stock_mode":"stub"}' });
  expect(readinessDone(live, true)).toBe(4);
  expect(readinessDone(live, false)).toBe(0);
});

describe('channel cards', () => {
  const trendyol = CHANNELS[0]!;
  it.each([
    ['no account', [], false, 'Bağlı değil', 'Bağlan', 'setup'],
    ['legacy keys', [account({ credentials_encrypted: 'legacy-keychain' })], false, 'API tekrar girilmeli', 'Yönet', 'setup'],
    ['stored, not verified', [account({ is_active: 0 })], false, 'Doğrulanmalı', 'Yönet', 'setup'],
    ['no keys', [account({ credentials_encrypted: null })], false, 'API eksik', 'Yönet', 'setup'],
    ['verified and active', [account({ is_active: 1 })], true, 'Aktif', 'Yönet', 'enabled'],
    ['verified here but inactive', [account({ is_active: 0 })], true, 'Doğrulanmalı', 'Yönet', 'setup'],
  ])('%s', (_, rows, verified, status, button, state) => {
    const card = channelCard(trendyol, rows, verified);
    expect([card.status, card.button, card.state, card.total]).toEqual([status, button, state, 5]);
  });

  it('a refused key shows on the verified card until a call is taken again', () => {
    const refused = account({
      is_active: 1,
      settings: '{"catalog_mode":"live","submit_mode":"live","price_stock_mode":"live"}',
      key_refused_at: '2026-03-02T09:00:00+00:00',
      key_refused_road: 'Fiyat/stok gönderimi',
    });
    const card = channelCard(trendyol, [refused], true);
    expect([card.status, card.statusTone, card.state, card.done]).toEqual(['Anahtar reddedildi', 'danger', 'enabled', 4]);
    expect(card.refusal).toMatch(/^Trendyol API anahtarını reddetti \(Fiyat\/stok gönderimi, 02\.03\.2026 \d\d:00\)\. /);
    expect(card.refusal).toContain('Bağlantı sekmesinde yeni API bilgilerini kaydedin');
    const taken = channelCard(trendyol, [{ ...refused, key_refused_at: null, key_refused_road: null }], true);
    expect([taken.status, taken.refusal, taken.done]).toEqual(['Aktif', null, 5]);
  });

  it('a saved key this data folder cannot find says so on the card, never that it is stored', () => {
    const card = channelCard(trendyol, [account({ credentials_encrypted: 'missing-key', is_active: 1 })], true);
    expect([card.status, card.statusTone, card.state]).toEqual(['API tekrar girilmeli', 'danger', 'setup']);
    expect(card.refusal).toBe('API anahtarı bu veri klasöründe bulunamadı; yeniden kaydedin');
    expect(credentialsRequired(5, account({ credentials_encrypted: 'missing-key' }))).toBe(true);
  });

  it('a key still to be copied from the folder this one came from waits on the card, never missing', () => {
    const card = channelCard(trendyol, [account({ credentials_encrypted: 'awaiting-copy', is_active: 1 })], true);
    expect([card.status, card.statusTone, card.state]).toEqual(['Anahtar bekleniyor', 'pending', 'setup']);
    expect(card.refusal).toMatch(/^API anahtarı bu klasöre kopyalanmayı bekliyor/);
    expect(card.refusal).not.toContain('bulunamadı');
  });

  it('every other channel comes later with nothing done of its modules', () => {
    for (const channel of CHANNELS.slice(1)) {
      const card = channelCard(channel, [account({ marketplace_code: channel.code, is_active: 1 })], true);
      expect(card).toMatchObject({ status: 'Yakında', button: 'Yakında', buttonEnabled: false, done: 0 });
      expect(card.total).toBe(channel.modules.length);
    }
  });
});

it('asks for keys for a new account, for missing or legacy keys, not for stored ones', () => {
  expect(credentialsRequired(null, account())).toBe(true);
  expect(credentialsRequired(5, account({ credentials_encrypted: 'legacy-keychain' }))).toBe(true);
  expect(credentialsRequired(5, account({ credentials_encrypted: null }))).toBe(true);
  expect(credentialsRequired(5, account())).toBe(false);
});

it('sends null credentials for an edited account whose key fields stay blank', () => {
  expect(credentialsToSend(3, '  ')).toBeNull();
  expect(credentialsToSend(3, '{\n  "api_key": "k"\n}')).toBe('{\n  "api_key": "k"\n}');
  expect(credentialsToSend(null, '')).toBe('');
  // Key fields typed and emptied again keep the stored keys.
  expect(credentialsToSend(3, '{\n  "api_key": "",\n  "api_secret": " "\n}')).toBeNull();
  expect(credentialsToSend(3, '{"api_key":"","api_secret":"s"}')).toBe('{"api_key":"","api_secret":"s"}');
});

it('opens a verified account on the defaults tab and an unverified one on the connection', () => {
  expect(openingTab(true, 'connection')).toBe('defaults');
  expect(openingTab(true, 'mappings')).toBe('mappings');
  expect(openingTab(false, 'mappings')).toBe('connection');
});

it('takes the form marketplace from its id, else Trendyol, else the first', () => {
  const markets = [
    { id: 1, code: 'pazarama', name: 'Pazarama', is_active: 1 },
    { id: 2, code: 'trendyol', name: 'Trendyol', is_active: 1 },
  ];
  expect(formMarketplace('', markets)?.code).toBe('trendyol');
  expect(formMarketplace('1', markets)?.code).toBe('pazarama');
  expect(formMarketplace('', markets.slice(0, 1))?.code).toBe('pazarama');
  expect(formMarketplace('', [])).toBeNull();
});

describe('the saved settings text', () => {
  const form = trendyolSaveValues({ ...START_SETTINGS_FORM, defaultDimensionalWeight: '0', defaultVatRate: '' });

  it('keeps unknown keys in place, writes the Trendyol values and numbers as numbers', () => {
    const text = buildMarketplaceSettingsJson(
      '{"supplier_id":"77","default_dimensional_weight":5,"note":"x","default_vat_rate":18}',
      form,
    );
    const saved = JSON.parse(text) as Record<string, unknown>;
    expect(Object.keys(saved).slice(0, 3)).toEqual(['supplier_id', 'default_dimensional_weight', 'note']);
    expect(saved).toMatchObject({
      supplier_id: '77',
      note: 'x',
      catalog_mode: 'live',
      auth_type: 'basic',
      base_url: TRENDYOL_GATEWAY_BASE_URL,
      category_path: '/integration/product/product-categories',
      default_dimensional_weight: 0,
    });
    // An empty VAT field removes the key; empty paths are not written.
    expect('default_vat_rate' in saved).toBe(false);
    expect('order_path' in saved).toBe(false);
    expect(text).toContain('\n  "supplier_id": "77"');
  });

  it('keeps a gateway the account was pointed at', () => {
    const kept = trendyolSaveValues({ ...START_SETTINGS_FORM, baseUrl: 'http://127.0.0.1:9' });
    expect(JSON.parse(buildMarketplaceSettingsJson('', kept)).base_url).toBe('http://127.0.0.1:9');
  });

  it.each([
    ['[1,2]', START_SETTINGS_FORM, 'Ayar JSON obje formatında olmalı.'],
    ['null', START_SETTINGS_FORM, 'Ayar JSON obje formatında olmalı.'],
    ['', { ...START_SETTINGS_FORM, defaultDimensionalWeight: '-1' }, 'Varsayılan desi geçerli bir negatif olmayan sayı olmalı.'],
    ['', { ...START_SETTINGS_FORM, defaultVatRate: 'abc' }, 'Varsayılan KDV geçerli bir negatif olmayan sayı olmalı.'],
  ])('refuses %s with its text', (text, values, message) => {
    expect(() => buildMarketplaceSettingsJson(text, values)).toThrow(message);
  });

  it('refuses text that is not JSON with the reader’s own text', () => {
    expect(() => buildMarketplaceSettingsJson('{', START_SETTINGS_FORM)).toThrow(SyntaxError);
  });
});

it('reads the form back from settings, with unknown modes and methods at their start values', () => {
  const form = settingsFormValues(
    '{"catalog_mode":"live","order_mode":"other","auth_type":"oauth","submit_method":"PATCH","order_array_path":"","default_dimensional_weight":1.5,"default_vat_rate":" 8 ","default_cargo_company_id":7}',
  );
  expect(form).toMatchObject({
    catalogMode: 'live',
    orderMode: 'stub',
    authType: 'none',
    submitMethod: 'PATCH',
    priceStockMethod: 'POST',
    orderArrayPath: 'orders',
    defaultDimensionalWeight: '1.5',
    defaultVatRate: '8',
    defaultCargoCompanyId: '',
  });
});

it('sets one settings key, keeping order and putting a new key last', () => {
  expect(Object.keys(JSON.parse(withSettingsKey('{"b":1,"a":2}', 'supplier_id', '9')))).toEqual(['b', 'a', 'supplier_id']);
  expect(JSON.parse(withSettingsKey('not json', 'b', 'x'))).toEqual({ b: 'x' });
});

describe('the row a save stands for', () => {
  const a = account({ id: 10, name: 'A', marketplace_id: 1 });
  const b = account({ id: 12, name: 'B', marketplace_id: 1 });
  const c = account({ id: 11, name: 'A', marketplace_id: 1 });
  const elsewhere = account({ id: 30, name: 'A', marketplace_id: 2 });
  it.each([
    ['the edited row', 10, 'B', a],
    ['the newest with this name when the edited one is gone', 99, 'A', c],
    ['else the newest of this marketplace', null, 'Z', b],
  ])('%s', (_, editingId, name, expected) => {
    expect(savedAccount([a, b, c, elsewhere], editingId, 1, name)).toBe(expected);
  });
  it('none of this marketplace', () => expect(savedAccount([elsewhere], null, 1, 'A')).toBeNull());
});

describe('variant link texts', () => {
  const link: MarketplaceVariantLinkRow = {
    id: 1,
    marketplace_id: 1,
    marketplace_code: 'trendyol',
    marketplace_account_id: 1,
    product_id: 4,
    variant_id: 9,
    external_product_id: 'EXT-1',
    marketplace_product_name: null,
    barcode: null,
    sku: 'S-1',
    match_source: 'manual',
    status: 'active',
    local_product_name: 'Gömlek',
    local_variant_sku: 'KG-S',
    local_variant_barcode: '',
    local_variant_code: 'C',
    updated_at: 't',
  };
  it('falls back to the listing id, a dash and the next variant code', () => {
    expect(linkTexts(link)).toEqual({
      listing: 'EXT-1',
      codes: 'Barkod: - · SKU: S-1',
      local: 'Ürün #4 · Varyant #9 · KG-S',
      source: 'Manuel',
    });
  });
  it('says so when there is no variant code', () => {
    const bare = { ...link, variant_id: null, local_variant_sku: null, local_variant_code: null, match_source: 'barcode' };
    expect(linkTexts(bare)).toMatchObject({ local: 'Ürün #4 · varyant kodu yok', source: 'Otomatik' });
  });
});

describe('the active flag a verification saves with', () => {
  const rows = [
    { id: 1, marketplace_id: 7, is_active: 1 },
    { id: 2, marketplace_id: 8, is_active: 0 },
  ] as MarketplaceAccountRow[];
  it.each([
    ['the edited active account stays on', 1, 7, true],
    ['the edited inactive account stays off', 2, 8, false],
    ['the account a marketplace has stays on', null, 7, true],
    ['a new account waits for its test', null, 9, false],
  ] as const)('%s', (_, editingId, marketplaceId, expected) => {
    expect(keptActiveState(editingId, rows, marketplaceId)).toBe(expected);
  });
});
