// The fixed value of a source's field mapping as a readiness mend: which reasons it mends,
// the fields it may fill, and the source's full mapping list with the value set.

import type { FieldMappingRow, SaveFieldMappingItem } from '../../../api/xmlTemplates';
import { IMAGE_TARGETS, targetFieldOptions } from '../../xml-sources/wizard/fieldTargets';
import { foldReadinessText } from './readinessText';

/** Whether a reason is a required attribute without a mapping or without a value. */
export function isRequiredAttributeIssue(text: string): boolean {
  const folded = foldReadinessText(text);
  return folded.includes('zorunluattribute') && (folded.includes('kaynakdegerieksik') || folded.includes('eslesmesieksik'));
}

/** The attribute a reason names ("… eksik: Renk." gives "Renk"), or null. */
export function issueAttributeName(text: string): string | null {
  const colon = text.indexOf(':');
  if (colon < 0) return null;
  const name = text.slice(colon + 1).trim().replace(/\.$/, '').trim();
  return name === '' ? null : name;
}

/** The fields a fixed value may fill (the images have their own lists). */
export const FIXED_VALUE_TARGETS = targetFieldOptions.filter(
  (option) => !IMAGE_TARGETS.includes(option.value) && option.value !== 'variant_image_url',
);

/** The stored row's element as `save_field_mappings` takes it. */
function asItem(row: FieldMappingRow): SaveFieldMappingItem {
  return {
    source_field_path: row.source_field_path,
    target_field: row.target_field,
    transform_type: null,
    default_value: row.default_value,
    is_required: row.is_required === 1,
  };
}

/** The source's whole list with `value` as the fixed value of `target` (a row of its own
 *  when no feed field fills the target). */
export function withFixedValue(rows: readonly FieldMappingRow[], target: string, value: string): SaveFieldMappingItem[] {
  const fixed = value.trim();
  const items = rows.map(asItem);
  const at = items.findIndex((item) => item.target_field === target);
  if (at >= 0) items[at] = { ...items[at]!, default_value: fixed };
  else items.push({ source_field_path: '', target_field: target, transform_type: null, default_value: fixed, is_required: false });
  return items;
}

/** The fixed value the source already gives `target`, or ''. */
export function currentFixedValue(rows: readonly FieldMappingRow[], target: string): string {
  return rows.find((row) => row.target_field === target)?.default_value ?? '';
}
