// The number entry rules of the product forms: Turkish and plain decimal texts, the
// checks of optional and required fields, and the money text a price field shows.

import { formatMoney } from '../../format';

/** A failed check of one field; its message is shown where the save started. */
export class EntryError extends Error {}

/** Reads "1.234,5", "12,50", "1.5" or "1.2.3" as a number; NaN when it is none. */
export function parseNumberText(text: string): number {
  const compact = text.replace(/\s+/g, '');
  if (compact.includes(',')) return Number(compact.replace(/\./g, '').replace(',', '.'));
  if (compact.includes('.')) {
    const parts = compact.split('.');
    const thousands = parts.length > 2 || parts[parts.length - 1]!.length === 3;
    return Number(thousands ? parts.join('') : compact);
  }
  return compact === '' ? Number.NaN : Number(compact);
}

function readNonNegative(text: string, label: string): number {
  const value = parseNumberText(text);
  if (!Number.isFinite(value) || value < 0) throw new EntryError(`${label} geçerli bir negatif olmayan sayı olmalı.`);
  return value;
}

function wholeNumber(value: number, label: string): number {
  if (!Number.isInteger(value)) throw new EntryError(`${label} tam sayı olmalı.`);
  return value;
}

export function optionalText(text: string | null | undefined): string | null {
  const trimmed = (text ?? '').trim();
  return trimmed === '' ? null : trimmed;
}

export function optionalNumber(text: string): number | null {
  return text.trim() === '' ? null : readNonNegative(text, 'Sayı');
}

export function requiredNumber(text: string, label: string): number {
  if (text.trim() === '') throw new EntryError(`${label} boş olamaz.`);
  return readNonNegative(text, label);
}

export function requiredInteger(text: string, label: string): number {
  if (text.trim() === '') throw new EntryError(`${label} boş olamaz.`);
  return wholeNumber(readNonNegative(text, label), label);
}

export function optionalInteger(text: string, label: string): number | null {
  return text.trim() === '' ? null : wholeNumber(readNonNegative(text, label), label);
}

/** The text a price field shows once left: two decimals in the Turkish layout. */
export function moneyInputText(text: string): string {
  if (text.trim() === '') return '';
  const value = parseNumberText(text);
  return Number.isFinite(value) && value >= 0 ? formatMoney(value, null) : text;
}

/** A stored amount as a price field's text; empty for none. */
export function moneyFieldText(value: number | null | undefined): string {
  return value === null || value === undefined || !Number.isFinite(value) ? '' : formatMoney(value, null);
}

/** A stored number as plain digits; empty for none. */
export function plainNumberText(value: number | null | undefined): string {
  return value === null || value === undefined || !Number.isFinite(value) ? '' : String(value);
}
