// The row actions of the pool's table (price/stock queueing, edit, variants, add variant,
// delete) and the hook that keeps them stable across renders.

import { Eye, ListTree, Pencil, Plus, RefreshCw, Trash2 } from 'lucide-react';
import { useLayoutEffect, useMemo, useRef } from 'react';
import type { ProductListRow } from '../../api/products';
import { hasManagedDifference } from './productSummary';
import type { PriceStockDiffState } from './usePriceStockDiff';
import type { ProductPoolState } from './useProductPool';

/** What a row does, stable across renders so that a row whose own props are unchanged is
 *  not drawn again (a tick, the totals' answer and a running queue change one row or none). */
export interface RowActions {
  select: (productId: number) => void;
  toggle: (productId: number) => void;
  keepRow: (productId: number, element: HTMLTableRowElement | null) => void;
  queue: (row: ProductListRow) => void;
  edit: (row: ProductListRow) => void;
  listVariants: (row: ProductListRow) => void;
  addVariant: (row: ProductListRow) => void;
  remove: (productId: number) => void;
}

export function useRowActions(state: ProductPoolState, diff: PriceStockDiffState, onSelect: (productId: number) => void): RowActions {
  const latest = useRef({ state, diff, onSelect });
  useLayoutEffect(() => {
    latest.current = { state, diff, onSelect };
  });
  return useMemo(
    () => ({
      select: (id) => latest.current.onSelect(id),
      toggle: (id) => latest.current.state.toggle(id),
      keepRow: (id, element) => {
        const rows = latest.current.state.rowRefs.current;
        if (element) rows.set(id, element);
        else rows.delete(id);
      },
      queue: (row) => latest.current.diff.queueRow(row),
      edit: (row) => latest.current.state.openProductDialog(row),
      listVariants: (row) => latest.current.state.openVariantList(row),
      addVariant: (row) => latest.current.state.openVariantDialog(row, null),
      remove: (id) => latest.current.state.openDelete([id]),
    }),
    [],
  );
}

interface ButtonsProps {
  row: ProductListRow;
  readOnly: boolean;
  /** A price/stock queueing runs: the row's queue button waits. */
  queueBusy: boolean;
  /** The running queueing is this row's. */
  queueSpinning: boolean;
  deleteBusy: boolean;
  actions: RowActions;
}

/** The buttons of a row; a click on one does not select the row. */
export function ProductRowButtons(props: ButtonsProps) {
  const { row, readOnly, actions } = props;
  const stop = (action: () => void) => (event: { stopPropagation: () => void }) => {
    event.stopPropagation();
    action();
  };
  return (
    <div className="row-actions">
      {hasManagedDifference(row) && (
        <button
          type="button"
          className="icon-table-action"
          aria-label="Fiyat/Stok farkını kuyruğa al"
          title="Fiyat/Stok farkını kuyruğa al"
          disabled={props.queueBusy}
          onClick={stop(() => actions.queue(row))}
        >
          <RefreshCw size={14} aria-hidden="true" className={props.queueSpinning ? 'spin' : undefined} />
        </button>
      )}
      {!readOnly && (
        <button
          type="button"
          className="icon-table-action"
          aria-label="Düzenle"
          title="Düzenle"
          onClick={stop(() => actions.edit(row))}
        >
          <Pencil size={14} aria-hidden="true" />
        </button>
      )}
      <button
        type="button"
        className="icon-table-action"
        aria-label="Varyantlar"
        title="Varyantlar"
        onClick={stop(() => actions.listVariants(row))}
      >
        {readOnly ? <Eye size={14} aria-hidden="true" /> : <ListTree size={14} aria-hidden="true" />}
      </button>
      {!readOnly && (
        <button
          type="button"
          className="icon-table-action"
          aria-label="Varyant Ekle"
          title="Varyant Ekle"
          onClick={stop(() => actions.addVariant(row))}
        >
          <Plus size={14} aria-hidden="true" />
        </button>
      )}
      {!readOnly && (
        <button
          type="button"
          className="icon-table-action danger"
          aria-label="Sil"
          title="Sil"
          disabled={props.deleteBusy}
          onClick={stop(() => actions.remove(row.id))}
        >
          <Trash2 size={14} aria-hidden="true" />
        </button>
      )}
    </div>
  );
}
