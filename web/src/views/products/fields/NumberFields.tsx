// Field pieces of the product forms: a price field that shows Turkish money text once
// left, the currency and status selects, and the sales block of a variant form.

import type { ReactNode } from 'react';
import { moneyInputText } from './numberEntry';
import { CURRENCIES, type VariantForm } from './productForms';

interface MoneyFieldProps {
  label: string;
  value: string;
  required?: boolean;
  onChange: (value: string) => void;
  children?: ReactNode;
}

export function MoneyField({ label, value, required = false, onChange, children }: MoneyFieldProps) {
  return (
    <label>
      {label}
      <input
        type="text"
        inputMode="decimal"
        placeholder="0,00"
        required={required}
        value={value}
        onChange={(e) => onChange(e.target.value)}
        onBlur={(e) => onChange(moneyInputText(e.target.value))}
      />
      {children}
    </label>
  );
}

export function CurrencySelect({ value, onChange }: { value: string; onChange: (value: string) => void }) {
  return (
    <label>
      Para birimi
      <select value={value} onChange={(e) => onChange(e.target.value)}>
        {CURRENCIES.map((c) => (
          <option key={c.value} value={c.value}>
            {c.label}
          </option>
        ))}
      </select>
    </label>
  );
}

export function StatusSelect({ value, onChange }: { value: string; onChange: (value: string) => void }) {
  return (
    <label>
      Durum
      <select value={value} onChange={(e) => onChange(e.target.value)}>
        <option value="active">Aktif</option>
        <option value="passive">Pasif</option>
      </select>
    </label>
  );
}

interface NumberFieldProps {
  label: string;
  value: string;
  step?: string;
  placeholder?: string;
  required?: boolean;
  onChange: (value: string) => void;
}

export function NumberField({ label, value, step, placeholder, required = false, onChange }: NumberFieldProps) {
  return (
    <label>
      {label}
      <input
        type="number"
        min={0}
        step={step ?? 'any'}
        placeholder={placeholder}
        required={required}
        value={value}
        onChange={(e) => onChange(e.target.value)}
      />
    </label>
  );
}

interface SalesFieldsProps {
  form: VariantForm;
  onChange: (patch: Partial<VariantForm>) => void;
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
