// The VAT basis of a new source's prices: what the feed says of it (a field telling whether
// prices include VAT, read by its values, or a sale price named as excluding VAT), proposed
// with its reason; the seller's choice wins over the proposal.

import type { DraftFieldMapping } from './fieldTargets';
import type { XmlFieldCandidate, XmlSampleField } from '../../../api/xmlTemplates';
import { isVatExclusivePriceField, isVatIncludedField, ownFieldName } from './fieldScoring';
import { readVatIncluded } from './vatValues';

/** The proposal: `exclude` true for prices without VAT, null when the feed leaves it open. */
export interface VatBasisProposal {
  exclude: boolean | null;
  reason: string;
}

function sampleValues(path: string, samples: readonly XmlSampleField[]): string[] {
  const sample = samples.find((entry) => entry.path === path);
  if (!sample) return [];
  const values = sample.values.length > 0 ? sample.values : [sample.value];
  return values.map((value) => value.trim()).filter((value) => value !== '');
}

/** The VAT basis the feed's fields and the sale price's mapping say. */
export function proposeVatBasis(
  candidates: readonly XmlFieldCandidate[],
  samples: readonly XmlSampleField[],
  mappings: readonly DraftFieldMapping[],
): VatBasisProposal {
  for (const candidate of candidates) {
    if (!isVatIncludedField(candidate.path)) continue;
    const values = sampleValues(candidate.path, samples);
    const included = readVatIncluded(values);
    if (values.length === 0) continue;
    const name = ownFieldName(candidate.path);
    const written = [...new Set(values)].join(', ');
    if (included === null) {
      return {
        exclude: null,
        reason: `XML'deki "${name}" alanı "${written}" diyor; fiyatların KDV dahil olup olmadığı okunamadı. KDV durumunu siz seçin.`,
      };
    }
    return included
      ? { exclude: false, reason: `XML'deki "${name}" alanı "${written}" diyor: fiyatlar KDV dahil.` }
      : {
          exclude: true,
          reason: `XML'deki "${name}" alanı "${written}" diyor: fiyatlar KDV hariç, içe aktarımda varyantın KDV oranı eklenir.`,
        };
  }
  const price = mappings.find((row) => row.target_field === 'sale_price' && row.source_field_path !== '');
  if (price && isVatExclusivePriceField(price.source_field_path)) {
    return {
      exclude: true,
      reason: `Satış fiyatı alanı "${ownFieldName(price.source_field_path)}" KDV hariç görünüyor: içe aktarımda varyantın KDV oranı eklenir.`,
    };
  }
  return { exclude: false, reason: 'XML fiyatların KDV durumunu belirtmiyor: fiyatlar KDV dahil sayılır.' };
}

/** The basis in force: the seller's choice, else the stored source's, else the proposal's. */
export function vatBasisInForce(
  choice: boolean | null,
  stored: boolean | null,
  proposal: VatBasisProposal,
): boolean | null {
  return choice ?? stored ?? proposal.exclude;
}
