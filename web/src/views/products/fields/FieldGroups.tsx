// Groups of fields that several product forms show alike: the currency and status
// selects, a variant's sales block, the marketplace details of a product, an option's
// value and an image address with its upload button.

import { CARGO_PAYMENT_TYPES, currencyChoices, PRODUCT_CONDITIONS, STATUSES } from '../productChoices';
import type { MarketplaceDetailsEntry, SalesFieldsEntry } from '../productForms';
import { ImageUploadButton } from './ImageUploadButton';
import { MoneyField, NumberField } from './NumberFields';
import { SelectField, TextField } from './TextFields';

type Change = (value: string) => void;

export function CurrencySelect({ value, onChange }: { value: string; onChange: Change }) {
  return <SelectField label="Para birimi" value={value} choices={currencyChoices(value)} onChange={onChange} />;
}

export function StatusSelect({ value, onChange }: { value: string; onChange: Change }) {
  return <SelectField label="Durum" value={value} choices={STATUSES} onChange={onChange} />;
}

interface SalesFieldsProps {
  form: SalesFieldsEntry;
  onChange: (patch: Partial<SalesFieldsEntry>) => void;
}

/** Sale price with currency, purchase price, stock, VAT, desi and weight. */
export function SalesFields({ form, onChange }: SalesFieldsProps) {
  return (
    <>
      <MoneyField label="Satış fiyatı" required value={form.sale_price} onChange={(v) => onChange({ sale_price: v })} />
      <CurrencySelect value={form.currency} onChange={(v) => onChange({ currency: v })} />
      <MoneyField label="Alış fiyatı" value={form.purchase_price} onChange={(v) => onChange({ purchase_price: v })} />
      <NumberField label="Stok" step="1" required value={form.stock_quantity} onChange={(v) => onChange({ stock_quantity: v })} />
      <NumberField label="KDV %" value={form.tax_rate} onChange={(v) => onChange({ tax_rate: v })} />
      <NumberField label="Desi" value={form.desi} onChange={(v) => onChange({ desi: v })} />
      <NumberField label="Ağırlık" step="0.01" value={form.weight} onChange={(v) => onChange({ weight: v })} />
    </>
  );
}

interface MarketplaceDetailsProps {
  form: MarketplaceDetailsEntry;
  onChange: (patch: Partial<MarketplaceDetailsEntry>) => void;
  /** The product condition select's label. */
  conditionLabel: string;
  /** Whether the text fields show example values. */
  hints: boolean;
}

/** Warranty, shipping time, cargo company and payment, condition, origin and GTIN. */
export function MarketplaceDetailsFields({ form, onChange, conditionLabel, hints }: MarketplaceDetailsProps) {
  const hint = (text: string) => (hints ? text : undefined);
  return (
    <>
      <NumberField
        label="Garanti süresi"
        step="1"
        placeholder="Ay"
        value={form.warranty_period_months}
        onChange={(v) => onChange({ warranty_period_months: v })}
      />
      <NumberField
        label="Kargo süresi"
        step="1"
        placeholder="Gün"
        value={form.shipping_time_days}
        onChange={(v) => onChange({ shipping_time_days: v })}
      />
      <TextField
        label="Kargo firması"
        placeholder={hint('Örn. Trendyol Express')}
        value={form.cargo_company}
        onChange={(v) => onChange({ cargo_company: v })}
      />
      <SelectField
        label="Kargo ödeme tipi"
        value={form.cargo_payment_type}
        choices={CARGO_PAYMENT_TYPES}
        onChange={(v) => onChange({ cargo_payment_type: v })}
      />
      <SelectField
        label={conditionLabel}
        value={form.product_condition}
        choices={PRODUCT_CONDITIONS}
        onChange={(v) => onChange({ product_condition: v })}
      />
      <TextField
        label="Menşei ülke"
        placeholder={hint('TR')}
        value={form.origin_country}
        onChange={(v) => onChange({ origin_country: v })}
      />
      <TextField label="GTIN / EAN" placeholder={hint('Opsiyonel')} value={form.gtin} onChange={(v) => onChange({ gtin: v })} />
    </>
  );
}

/** The value field of one option, labelled with the option's name. */
interface OptionValueFieldProps {
  name: string;
  value: string;
  required?: boolean;
  onChange: Change;
}

export function OptionValueField({ name, value, required = false, onChange }: OptionValueFieldProps) {
  return <TextField label={name} required={required} placeholder={`${name} değeri`} value={value} onChange={onChange} />;
}

interface ImageUrlFieldProps {
  label: string;
  fileLabel: string;
  value: string;
  uploading: boolean;
  onChange: Change;
  onFile: (file: File) => void;
}

/** An image address across the form row, with the button that uploads a file in its place. */
export function ImageUrlField({ label, fileLabel, value, uploading, onChange, onFile }: ImageUrlFieldProps) {
  return (
    <div className="full-field product-image-field">
      <TextField label={label} placeholder="https://..." value={value} onChange={onChange} />
      <ImageUploadButton uploading={uploading} label={fileLabel} onFile={onFile} />
    </div>
  );
}
