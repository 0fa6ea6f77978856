// The defaults tab: the rules used for fields a product leaves empty, kept in the
// account's settings. Three of them are the form's own defaults; the rest are settings
// keys written as typed.

import type { FormEvent } from 'react';
import { settingsObject, withSettingsKey, type SettingsFormValues } from './accountSettings';
import type { MarketplaceAccountsState } from './useMarketplaceAccounts';

type Bound = { kind: 'value'; field: keyof SettingsFormValues } | { kind: 'key'; key: string };

interface Field {
  label: string;
  bind: Bound;
  control: 'text' | 'number' | 'select' | 'textarea';
  placeholder?: string;
  step?: string;
  options?: readonly (readonly [string, string])[];
  fallback?: string;
}

const key = (name: string): Bound => ({ kind: 'key', key: name });
const value = (field: keyof SettingsFormValues): Bound => ({ kind: 'value', field });

const SECTIONS: readonly { number: string; title: string; text: string; fields: readonly Field[] }[] = [
  {
    number: '01',
    title: 'Gönderim ve Vergi',
    text: 'Trendyol gönderiminde eksik gelen temel operasyon değerleri.',
    fields: [
      { label: 'Varsayılan kargo şirketi ID', bind: value('defaultCargoCompanyId'), control: 'text', placeholder: 'Örn. 10' },
      { label: 'Teslimat süresi', bind: key('delivery_time'), control: 'text', placeholder: 'Örn. 2' },
      { label: 'Varsayılan desi', bind: value('defaultDimensionalWeight'), control: 'number', step: '0.01', placeholder: '1' },
      { label: 'Varsayılan KDV %', bind: value('defaultVatRate'), control: 'number', step: '0.01', placeholder: '20' },
      {
        label: 'Para birimi',
        bind: key('default_currency'),
        control: 'select',
        options: [
          ['TRY', 'TRY'],
          ['USD', 'USD'],
          ['EUR', 'EUR'],
        ],
        fallback: 'TRY',
      },
      { label: 'Menşei ülke', bind: key('origin_country'), control: 'text', placeholder: 'TR' },
    ],
  },
  {
    number: '02',
    title: 'Fiyat ve Stok',
    text: 'XML güncellemelerinde satış riski oluşturan stok ve fiyat kuralları.',
    fields: [
      { label: 'Stok güvenlik payı', bind: key('stock_safety_buffer'), control: 'number', placeholder: 'Örn. 2' },
      { label: 'Minimum stok eşiği', bind: key('minimum_stock_threshold'), control: 'number', placeholder: 'Örn. 1' },
      {
        label: 'Fiyat/stok güncelleme politikası',
        bind: key('price_stock_update_policy'),
        control: 'select',
        options: [
          ['price_and_stock', 'Fiyat ve stok'],
          ['stock_only', 'Sadece stok'],
          ['price_only', 'Sadece fiyat'],
          ['manual', 'Manuel onay'],
        ],
        fallback: 'price_and_stock',
      },
      {
        label: 'Fiyat yuvarlama',
        bind: key('price_rounding_rule'),
        control: 'select',
        options: [
          ['none', 'Yuvarlama yok'],
          ['integer', 'Tam sayıya yuvarla'],
          ['x.90', 'x.90'],
          ['x.99', 'x.99'],
        ],
        fallback: 'none',
      },
      { label: 'Minimum satış fiyatı', bind: key('minimum_sale_price'), control: 'number', step: '0.01', placeholder: '0,00' },
      { label: 'Kâr/komisyon varsayılanı %', bind: key('default_profit_margin'), control: 'number', step: '0.01', placeholder: 'Örn. 20' },
    ],
  },
  {
    number: '03',
    title: 'Ürün İçeriği',
    text: 'Ürün adı, açıklama ve görsel sıralamasında kullanılacak şablonlar.',
    fields: [
      { label: 'Ürün adı şablonu', bind: key('product_name_template'), control: 'text', placeholder: '{brand} {name} {color}' },
      {
        label: 'Görsel sıralama kuralı',
        bind: key('image_order_rule'),
        control: 'text',
        placeholder: 'Ana görsel, varyant görseli, ek görseller',
      },
      { label: 'Açıklama şablonu', bind: key('description_template'), control: 'textarea', placeholder: '{description}' },
    ],
  },
  {
    number: '04',
    title: 'Eşleştirme ve Eksik Alan Politikası',
    text: 'Barkod, SKU ve zorunlu alanlarda sistemin nasıl davranacağını belirleyin.',
    fields: [
      {
        label: 'Eksik zorunlu alan politikası',
        bind: key('missing_required_policy'),
        control: 'select',
        options: [
          ['block', 'Gönderimi durdur'],
          ['use_defaults', 'Varsayılanları kullan'],
          ['warn', 'Uyarı ver'],
        ],
        fallback: 'block',
      },
      {
        label: 'Barkod/SKU eşleştirme önceliği',
        bind: key('matching_priority'),
        control: 'select',
        options: [
          ['barcode_then_sku', 'Barkod, sonra SKU'],
          ['sku_then_barcode', 'SKU, sonra barkod'],
          ['manual_only', 'Sadece manuel onay'],
        ],
        fallback: 'barcode_then_sku',
      },
    ],
  },
];

interface Props {
  accounts: MarketplaceAccountsState;
  canSave: boolean;
}

export function DefaultsForm({ accounts, canSave }: Props) {
  const { form, updateForm, updateValues } = accounts;
  const settings = settingsObject(form.settings);

  const shown = (field: Field): string => {
    if (field.bind.kind === 'value') return form.values[field.bind.field];
    const stored = settings[field.bind.key];
    return typeof stored === 'string' ? stored : (field.fallback ?? '');
  };
  const change = (field: Field, text: string) => {
    if (field.bind.kind === 'value') updateValues({ [field.bind.field]: text });
    else updateForm({ settings: withSettingsKey(form.settings, field.bind.key, text) });
  };
  const submit = (event: FormEvent) => {
    event.preventDefault();
    void accounts.handleSaveMarketplaceAccount();
  };

  return (
    <form className="panel marketplace-defaults-panel" aria-label="Trendyol Varsayılanları" onSubmit={submit}>
      <div className="panel-header">
        <div>
          <h2>Trendyol Varsayılanları</h2>
          <p className="text-wrap">
            Ürün gönderiminde ürün üzerinde boş gelen alanlar için kullanılacak pazaryeri kurallarını belirleyin.
          </p>
        </div>
      </div>
      {SECTIONS.map((section) => (
        <fieldset key={section.number} className="marketplace-default-section">
          <legend>
            <span className="section-kicker">{section.number}</span> {section.title}
          </legend>
          <p className="muted-note text-wrap">{section.text}</p>
          <div className="form-grid">
            {section.fields.map((field) => (
              <label key={field.label} className={field.control === 'textarea' ? 'full-width' : undefined}>
                {field.label}
                {field.control === 'select' ? (
                  <select value={shown(field)} onChange={(e) => change(field, e.target.value)}>
                    {field.options!.map(([optionValue, label]) => (
                      <option key={optionValue} value={optionValue}>
                        {label}
                      </option>
                    ))}
                  </select>
                ) : field.control === 'textarea' ? (
                  <textarea rows={4} value={shown(field)} placeholder={field.placeholder} onChange={(e) => change(field, e.target.value)} />
                ) : (
                  <input
                    type={field.control}
                    min={field.control === 'number' ? 0 : undefined}
                    step={field.step}
                    value={shown(field)}
                    placeholder={field.placeholder}
                    onChange={(e) => change(field, e.target.value)}
                  />
                )}
              </label>
            ))}
          </div>
        </fieldset>
      ))}
      <div className="form-footer">
        <p className="muted-note text-wrap">Bu değerler Trendyol hesabının ayar JSON’una kaydedilir.</p>
        <button type="submit" className="primary-action form-action" disabled={!canSave}>
          Varsayılanları Kaydet
        </button>
      </div>
    </form>
  );
}
