// The missing-product and price/stock policy form: its values, filled from a source,
// and the request they make.

import type { UpdateXmlSourceMissingPolicyRequest, XmlSourceRow } from '../../api/xmlSources';

export interface MissingPolicyDraft {
  missing_product_policy: string;
  missing_grace_days: string;
  missing_drop_threshold_percent: string;
  missing_send_stock_zero: boolean;
  missing_auto_passive: boolean;
  price_stock_update_policy: string;
  price_stock_check_enabled: boolean;
  price_stock_check_interval_minutes: string;
  in_stock_quantity: string;
  prices_exclude_vat: boolean;
}

export const DEFAULT_MISSING_POLICY_DRAFT: MissingPolicyDraft = {
  missing_product_policy: 'passive_stock_zero_after_grace',
  missing_grace_days: '2',
  missing_drop_threshold_percent: '70',
  missing_send_stock_zero: true,
  missing_auto_passive: true,
  price_stock_update_policy: 'auto_price_stock',
  price_stock_check_enabled: false,
  price_stock_check_interval_minutes: '240',
  in_stock_quantity: '',
  prices_exclude_vat: false,
};

/** The form's values for a source, with the defaults where the source has none. */
export function draftFromSource(source: XmlSourceRow): MissingPolicyDraft {
  return {
    missing_product_policy: source.missing_product_policy || 'passive_stock_zero_after_grace',
    missing_grace_days: String(source.missing_grace_days ?? 2),
    missing_drop_threshold_percent: String(source.missing_drop_threshold_percent ?? 70),
    missing_send_stock_zero: source.missing_send_stock_zero === 1,
    missing_auto_passive: source.missing_auto_passive === 1,
    price_stock_update_policy: source.price_stock_update_policy || 'auto_price_stock',
    price_stock_check_enabled: source.price_stock_check_enabled === 1,
    price_stock_check_interval_minutes: String(source.price_stock_check_interval_minutes ?? 240),
    in_stock_quantity: source.in_stock_quantity === null ? '' : String(source.in_stock_quantity),
    prices_exclude_vat: source.prices_exclude_vat === 1,
  };
}

// A field that reads as no number is sent as null, so the native side answers with its
// own argument error instead of the form guessing a value.
const wholeOrNull = (text: string) => {
  const value = Number.parseInt(text, 10);
  return Number.isFinite(value) ? value : null;
};
const decimalOrNull = (text: string) => {
  const value = Number.parseFloat(text);
  return Number.isFinite(value) ? value : null;
};

// Empty is no quantity; any other text goes as its number (or null when it reads as none),
// so that the native side refuses a fraction or a negative one in its own words.
const quantityOrNull = (text: string) => (text.trim() === '' ? null : decimalOrNull(text));

/** The request of `update_xml_source_missing_policy` for one source. */
export function policyRequest(sourceId: number, draft: MissingPolicyDraft): UpdateXmlSourceMissingPolicyRequest {
  return {
    xml_source_id: sourceId,
    missing_product_policy: draft.missing_product_policy,
    missing_grace_days: wholeOrNull(draft.missing_grace_days),
    missing_drop_threshold_percent: decimalOrNull(draft.missing_drop_threshold_percent),
    missing_send_stock_zero: draft.missing_send_stock_zero,
    missing_auto_passive: draft.missing_auto_passive,
    price_stock_update_policy: draft.price_stock_update_policy,
    price_stock_check_enabled: draft.price_stock_check_enabled,
    price_stock_check_interval_minutes: wholeOrNull(draft.price_stock_check_interval_minutes),
    in_stock_quantity: quantityOrNull(draft.in_stock_quantity),
    prices_exclude_vat: draft.prices_exclude_vat,
  };
}
