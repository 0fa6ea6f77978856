// Number pieces of the product forms: a price field that shows Turkish money text once
// left, and a plain non-negative number field.

import type { ReactNode } from 'react';
import { moneyInputText } from '../numberEntry';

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
