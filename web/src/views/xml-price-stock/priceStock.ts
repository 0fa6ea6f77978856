// What the price/stock report sends and keeps: the list request of its three filters,
// the selection for queueing, and the message line of a queueing answer.

import type {
  ChangeStatusFilter,
  ChangeTypeFilter,
  EnqueueXmlPriceStockChangesResult,
  ListXmlPriceStockChangesRequest,
  XmlPriceStockChangeCounts,
  XmlPriceStockChangeRow,
} from '../../api/priceStock';
import { formatCount } from '../../format';
import { isSelectableChange } from './changeLabels';

/** How many changes the report lists at most. */
export const LISTED_CHANGE_LIMIT = 300;

/** The list request of the filters; no source filter lists every source. */
export function changesRequest(
  sourceFilter: string,
  statusFilter: ChangeStatusFilter,
  typeFilter: ChangeTypeFilter,
): ListXmlPriceStockChangesRequest {
  return {
    xml_source_id: sourceFilter === '' ? null : Number(sourceFilter),
    status: statusFilter,
    change_type: typeFilter,
    limit: LISTED_CHANGE_LIMIT,
  };
}

/** The ticked changes still listed and still selectable after a reload. */
export function keptSelection(ids: readonly number[], rows: readonly XmlPriceStockChangeRow[]): number[] {
  return ids.filter((id) => rows.some((row) => row.id === id && isSelectableChange(row)));
}

/** One change ticked or unticked. */
export function toggledSelection(ids: readonly number[], id: number): number[] {
  return ids.includes(id) ? ids.filter((other) => other !== id) : [...ids, id];
}

/** The head checkbox: every selectable change, or none when all of them are ticked. */
export function toggledAllSelection(ids: readonly number[], rows: readonly XmlPriceStockChangeRow[]): number[] {
  const selectable = rows.filter(isSelectableChange).map((row) => row.id);
  const allSelected = selectable.length > 0 && selectable.every((id) => ids.includes(id));
  return allSelected ? [] : selectable;
}

/** The message line of a queueing answer, with the changes skipped for want of a marketplace. */
export function enqueueMessage(result: EnqueueXmlPriceStockChangesResult): string {
  const skipped =
    result.skipped_products > 0
      ? ` Pazaryeri bağlantısı olmayan ${formatCount(result.skipped_products)} değişim atlandı.`
      : '';
  return `${result.message}${skipped}`;
}

export interface ChangeFigures {
  pending: number;
  failed: number;
  queued: number;
  completed: number;
  /** The list holds only its first rows; the figures count every change all the same. */
  cut: boolean;
}

/**
 * The report's figures: the totals of each status under the source and type filters,
 * whatever status the list shows. Until the totals are read (or when they could not be),
 * none are shown as zeros: each figure is null.
 */
export function changeFigures(
  rows: readonly unknown[],
  counts: XmlPriceStockChangeCounts | null,
): ChangeFigures | null {
  if (!counts) return null;
  return { ...counts, cut: rows.length >= LISTED_CHANGE_LIMIT };
}

export const CUT_CHANGE_LIST_NOTE = `En yeni ${LISTED_CHANGE_LIMIT} değişim listeleniyor; Bekleyen, Hatalı ve Kuyrukta sayıları tüm değişimleri sayar. Diğer değişimler için kaynak, durum veya değişim tipi filtresiyle listeyi daraltın.`;
