// The pool's table: a tick box, the product, its brand and category, counts, prices, the
// marketplace summary, the status and the row actions (price/stock queueing, edit,
// variants, add variant, delete).

import { Eye, ListTree, Pencil, Plus, RefreshCw, Trash2 } from 'lucide-react';
import { Fragment, memo, useLayoutEffect, useMemo, useRef } from 'react';
import type { ProductListRow } from '../../api/products';
import { ClippedText } from '../../components/ClippedText';
import { unknownStockTitle } from '../../components/productTotals';
import { formatCount } from '../../format';
import { MarketplaceSummary } from './MarketplaceSummary';
import { allListedTicked, poolListPlaceholder, productCode, stockTone } from './productPool';
import { hasManagedDifference, localPriceAmounts } from './productSummary';
import type { PriceStockDiffState } from './usePriceStockDiff';
import type { ProductPoolState } from './useProductPool';

interface Props {
  products: readonly ProductListRow[];
  isLoading: boolean;
  /** A failed load's text, shown in the rows' place. */
  error: string | null;
  /** A search or filter narrows the list, and this clears them all. */
  filtered: boolean;
  onClearFilters: () => void;
  selectedId: number | null;
  readOnly: boolean;
  state: ProductPoolState;
  diff: PriceStockDiffState;
  onSelect: (productId: number) => void;
}

const COLUMN_CLASSES = [
  'col-check',
  'col-name',
  'col-info',
  'col-number',
  'col-number',
  'col-price',
  'col-marketplace',
  'col-status',
  'col-actions',
];
const HEADINGS = ['Ürün', 'Bilgi', 'Varyant', 'Stok', 'Fiyat', 'Pazaryeri', 'Durum', 'İşlem'];

export function ProductTable(props: Props) {
  const { products, isLoading, selectedId, readOnly, state, diff, onSelect } = props;
  const actions = useRowActions(state, diff, onSelect);
  const allTicked = allListedTicked(products, state.ticked);
  const placeholder = poolListPlaceholder(products.length, isLoading, props.error, props.filtered);
  return (
    <table className="product-table">
      <colgroup>
        {COLUMN_CLASSES.map((name, index) => (
          <col key={index} className={name} />
        ))}
      </colgroup>
      <thead>
        <tr>
          <th>
            <input
              type="checkbox"
              aria-label="Tüm ürünleri seç"
              checked={allTicked}
              onChange={() => state.setAllTicked(!allTicked)}
            />
          </th>
          {HEADINGS.map((heading) => (
            <th key={heading}>{heading}</th>
          ))}
        </tr>
      </thead>
      <tbody>
        {placeholder !== null ? (
          <tr>
            <td
              colSpan={9}
              className={placeholder.kind === 'error' ? 'empty-row danger text-wrap' : 'empty-row text-wrap'}
              role={placeholder.kind === 'error' ? 'alert' : undefined}
              data-testid="pool-list-placeholder"
            >
              {placeholder.text}
              {placeholder.kind === 'no-match' && (
                <button type="button" className="small-action empty-row-action" onClick={props.onClearFilters}>
                  Aramayı temizle
                </button>
              )}
            </td>
          </tr>
        ) : (
          state.drawnRows.map((row) => (
            <ProductTableRow
              key={row.id}
              row={row}
              selected={row.id === selectedId}
              ticked={state.ticked.has(row.id)}
              pulsing={row.id === state.pulseId}
              readOnly={readOnly}
              queueBusy={diff.rowRunning !== null || diff.bulkRunning}
              queueSpinning={diff.rowRunning === row.id}
              deleteBusy={state.isDeleting}
              actions={actions}
            />
          ))
        )}
      </tbody>
    </table>
  );
}

/** What a row does, stable across renders so that a row whose own props are unchanged is
 *  not drawn again (a tick, the totals' answer and a running queue change one row or none). */
interface RowActions {
  select: (productId: number) => void;
  toggle: (productId: number) => void;
  keepRow: (productId: number, element: HTMLTableRowElement | null) => void;
  queue: (row: ProductListRow) => void;
  edit: (row: ProductListRow) => void;
  listVariants: (row: ProductListRow) => void;
  addVariant: (row: ProductListRow) => void;
  remove: (productId: number) => void;
}

function useRowActions(state: ProductPoolState, diff: PriceStockDiffState, onSelect: (productId: number) => void): RowActions {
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

interface RowProps {
  row: ProductListRow;
  selected: boolean;
  ticked: boolean;
  pulsing: boolean;
  readOnly: boolean;
  /** A price/stock queueing runs: the row's queue button waits. */
  queueBusy: boolean;
  /** The running queueing is this row's. */
  queueSpinning: boolean;
  deleteBusy: boolean;
  actions: RowActions;
}

/** The totals' answer carries every row again with the selection's totals, which no row shows. */
/** A price range that wraps between its amounts, never inside one. */
function PriceRange({ amounts }: { amounts: string[] }) {
  if (amounts.length === 0) return <span>-</span>;
  return (
    <span className="amount-range">
      {amounts.map((amount, index) => (
        <Fragment key={index}>
          {index > 0 && ' - '}
          <span className="amount">{amount}</span>
        </Fragment>
      ))}
    </span>
  );
}

function sameRowProps(before: RowProps, after: RowProps): boolean {
  for (const key of Object.keys(after) as (keyof RowProps)[]) {
    if (key !== 'row' && before[key] !== after[key]) return false;
  }
  if (before.row === after.row) return true;
  for (const key of Object.keys(after.row) as (keyof ProductListRow)[]) {
    if (!key.startsWith('matching_') && before.row[key] !== after.row[key]) return false;
  }
  return true;
}

const ProductTableRow = memo(function ProductTableRow(props: RowProps) {
  const { row, selected, ticked, pulsing, readOnly, actions } = props;
  const classes = ['product-table-row'];
  if (selected) classes.push('selected');
  if (pulsing) classes.push('focus-pulse');
  const stop = (action: () => void) => (event: { stopPropagation: () => void }) => {
    event.stopPropagation();
    action();
  };
  return (
    <tr
      ref={(element) => actions.keepRow(row.id, element)}
      className={classes.join(' ')}
      data-product-id={row.id}
      aria-selected={selected}
      onClick={() => actions.select(row.id)}
    >
      <td>
        <input
          type="checkbox"
          aria-label={`${row.name} seç`}
          checked={ticked}
          onClick={(e) => e.stopPropagation()}
          onChange={() => actions.toggle(row.id)}
        />
      </td>
      <td>
        <div className="product-name-cell">
          <strong className="product-name" title={row.name}>
            {row.name}
          </strong>
          {hasManagedDifference(row) && <span className="chip danger">Fark var</span>}
        </div>
        <ClippedText as="small" text={productCode(row)} />
        <ClippedText as="small" className="muted-text" text={`Kaynak ${row.supplier_name} / ${row.xml_source_name}`} />
      </td>
      <td>
        <ClippedText text={row.brand ?? '-'} />
        <ClippedText as="small" text={row.category_path ?? '-'} />
      </td>
      <td>{formatCount(row.variant_count)}</td>
      <td>
        {/* The column is narrow: the short form carries the whole words in its title. */}
        {row.unknown_stock_variants > 0 && row.unknown_stock_variants === row.variant_count ? (
          <span className="status-pill product-stock-pill warning" title="Stok bilinmiyor" aria-label="Stok bilinmiyor">
            Stok ?
          </span>
        ) : (
          <span
            className={`status-pill ${stockTone(row.total_stock)}`}
            title={row.unknown_stock_variants > 0 ? unknownStockTitle(row.unknown_stock_variants) : undefined}
          >
            {formatCount(row.total_stock)}
            {row.unknown_stock_variants > 0 && ' +?'}
          </span>
        )}
      </td>
      <td>
        <PriceRange amounts={localPriceAmounts(row)} />
      </td>
      <td>
        <MarketplaceSummary row={row} />
      </td>
      <td>
        <span className={row.status === 'active' ? 'status-pill product-status-pill active' : 'status-pill product-status-pill passive'}>
          {row.status === 'active' ? 'Aktif' : 'Pasif'}
        </span>
      </td>
      <td>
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
      </td>
    </tr>
  );
}, sameRowProps);
