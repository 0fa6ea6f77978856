// The pool's table: a tick box, the product, its brand and category, counts, prices, the
// marketplace summary, the status and the row actions (price/stock queueing, edit,
// variants, add variant, delete).

import type { ProductListRow } from '../../api/products';
import { allListedTicked, poolListPlaceholder } from './productPool';
import { useRowActions } from './ProductRowActions';
import { ProductTableRow } from './ProductTableRow';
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
