// The pool's table: a tick box, the product, its brand and category, counts, prices, the
// marketplace summary, the status and the row actions (price/stock queueing, edit,
// variants, add variant, delete).

import { Eye, ListTree, Pencil, Plus, RefreshCw, Trash2 } from 'lucide-react';
import type { ProductListRow } from '../../api/products';
import { ClippedText } from '../../components/ClippedText';
import { formatCount } from '../../format';
import { MarketplaceSummary } from './MarketplaceSummary';
import { allListedTicked, poolListPlaceholder, productCode, stockTone } from './productPool';
import { hasManagedDifference, localPriceRange } from './productSummary';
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
          products.map((row) => (
            <ProductTableRow
              key={row.id}
              row={row}
              selected={row.id === selectedId}
              readOnly={readOnly}
              state={state}
              diff={diff}
              onSelect={onSelect}
            />
          ))
        )}
      </tbody>
    </table>
  );
}

interface RowProps {
  row: ProductListRow;
  selected: boolean;
  readOnly: boolean;
  state: ProductPoolState;
  diff: PriceStockDiffState;
  onSelect: (productId: number) => void;
}

function ProductTableRow({ row, selected, readOnly, state, diff, onSelect }: RowProps) {
  const classes = ['product-table-row'];
  if (selected) classes.push('selected');
  if (row.id === state.pulseId) classes.push('focus-pulse');
  const stop = (action: () => void) => (event: { stopPropagation: () => void }) => {
    event.stopPropagation();
    action();
  };
  return (
    <tr
      ref={(element) => {
        if (element) state.rowRefs.current.set(row.id, element);
        else state.rowRefs.current.delete(row.id);
      }}
      className={classes.join(' ')}
      data-product-id={row.id}
      aria-selected={selected}
      onClick={() => onSelect(row.id)}
    >
      <td>
        <input
          type="checkbox"
          aria-label={`${row.name} seç`}
          checked={state.ticked.has(row.id)}
          onClick={(e) => e.stopPropagation()}
          onChange={() => state.toggle(row.id)}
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
        <span className={`status-pill ${stockTone(row.total_stock)}`}>{formatCount(row.total_stock)}</span>
      </td>
      <td>
        <span className="text-wrap">{localPriceRange(row)}</span>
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
              disabled={diff.rowRunning !== null || diff.bulkRunning}
              onClick={stop(() => diff.queueRow(row))}
            >
              <RefreshCw size={14} aria-hidden="true" className={diff.rowRunning === row.id ? 'spin' : undefined} />
            </button>
          )}
          {!readOnly && (
            <button
              type="button"
              className="icon-table-action"
              aria-label="Düzenle"
              title="Düzenle"
              onClick={stop(() => state.openProductDialog(row))}
            >
              <Pencil size={14} aria-hidden="true" />
            </button>
          )}
          <button
            type="button"
            className="icon-table-action"
            aria-label="Varyantlar"
            title="Varyantlar"
            onClick={stop(() => state.openVariantList(row))}
          >
            {readOnly ? <Eye size={14} aria-hidden="true" /> : <ListTree size={14} aria-hidden="true" />}
          </button>
          {!readOnly && (
            <button
              type="button"
              className="icon-table-action"
              aria-label="Varyant Ekle"
              title="Varyant Ekle"
              onClick={stop(() => state.openVariantDialog(row, null))}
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
              disabled={state.isDeleting}
              onClick={stop(() => state.openDelete([row.id]))}
            >
              <Trash2 size={14} aria-hidden="true" />
            </button>
          )}
        </div>
      </td>
    </tr>
  );
}
