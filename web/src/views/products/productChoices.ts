// The fixed choices of the product forms' selects (currency, status, cargo payment,
// condition) and the currency a stored text reads as.

import { foldTurkish } from '../../components/turkishFold';

export const CURRENCIES: { value: string; label: string }[] = [
  { value: 'TRY', label: 'TL' },
  { value: 'USD', label: 'USD' },
  { value: 'EUR', label: 'EUR' },
];

/** Folded everyday names of the Turkish lira, which the catalogue keeps as TRY; its sign. */
const LIRA_NAMES = ['tl', 'ytl', 'turklirasi'];
const LIRA_SIGN = '₺';

/**
 * The currency a form starts with for a stored one: TRY for none or a name of the lira
 * ("TL", "₺", "Türk Lirası"), else the stored text, which the select shows as it is.
 */
export function formCurrency(stored: string | null): string {
  const trimmed = (stored ?? '').trim();
  if (trimmed === '') return 'TRY';
  return trimmed === LIRA_SIGN || LIRA_NAMES.includes(foldTurkish(trimmed)) ? 'TRY' : trimmed;
}

/** The currency choices, with a stored code the catalogue does not know shown as it is. */
export function currencyChoices(value: string): { value: string; label: string }[] {
  if (CURRENCIES.some((choice) => choice.value === value)) return CURRENCIES;
  return [...CURRENCIES, { value, label: `${value} (tanınmıyor)` }];
}

export const STATUSES: { value: string; label: string }[] = [
  { value: 'active', label: 'Aktif' },
  { value: 'passive', label: 'Pasif' },
];

/** The Turkish word of a product or variant status; an unknown status as it is. */
export const statusLabel = (status: string) => STATUSES.find((entry) => entry.value === status)?.label ?? status;

export const CARGO_PAYMENT_TYPES: { value: string; label: string }[] = [
  { value: '', label: 'Seçilmedi' },
  { value: 'seller_pays', label: 'Satıcı öder' },
  { value: 'buyer_pays', label: 'Alıcı öder' },
  { value: 'marketplace', label: 'Pazaryeri anlaşmalı' },
];

export const PRODUCT_CONDITIONS: { value: string; label: string }[] = [
  { value: '', label: 'Seçilmedi' },
  { value: 'Yeni', label: 'Yeni' },
  { value: 'Yenilenmiş', label: 'Yenilenmiş' },
  { value: 'İkinci El', label: 'İkinci El' },
];
