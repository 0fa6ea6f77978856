// What the price/stock report sends and keeps: the list request of its three filters,
// the selection for queueing, and the message line of a queueing answer.

import type {
  ChangeStatusFilter,
  ChangeTypeFilter,
  EnqueueXmlPriceStockChangesResult,
  ListXmlPriceStockChangesRequest,
  XmlPriceStockChangeRow,
} from '../../api/priceStock';
import type { XmlSourceRow } from '../../api/xmlSources';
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
  /** The list holds only its first rows: the figures but the completed count come from the sources. */
  cut: boolean;
}

type SourceCounts = Pick<
  XmlSourceRow,
  'id' | 'pending_price_stock_changes' | 'failed_price_stock_changes' | 'queued_price_stock_changes'
>;

/**
 * The report's figures: counted over the loaded rows; when the list is cut at its limit,
 * the pending, failed and queued figures are the sources' own counts (of the chosen
 * source), which count every change, listed or not.
 */
export function changeFigures(
  rows: readonly Pick<XmlPriceStockChangeRow, 'status'>[],
  sources: readonly SourceCounts[],
  sourceFilter: string,
): ChangeFigures {
  const count = (status: string) => rows.filter((row) => row.status === status).length;
  const listed = { pending: count('pending'), failed: count('failed'), queued: count('queued'), completed: count('completed') };
  if (rows.length < LISTED_CHANGE_LIMIT) return { ...listed, cut: false };
  const chosen = sourceFilter === '' ? sources : sources.filter((source) => String(source.id) === sourceFilter);
  const sum = (value: (source: SourceCounts) => number) => chosen.reduce((total, source) => total + (value(source) || 0), 0);
  return {
    pending: Math.max(listed.pending, sum((s) => s.pending_price_stock_changes)),
    failed: Math.max(listed.failed, sum((s) => s.failed_price_stock_changes)),
    queued: Math.max(listed.queued, sum((s) => s.queued_price_stock_changes)),
    completed: listed.completed,
    cut: true,
  };
}

export const CUT_CHANGE_LIST_NOTE = `En yeni ${LISTED_CHANGE_LIMIT} değişim listeleniyor; Bekleyen, Hatalı ve Kuyrukta sayıları tüm değişimleri sayar. Diğer değişimler için kaynak, durum veya değişim tipi filtresiyle listeyi daraltın.`;
