// One row of the pool's table: a tick box, the product, its brand and category, counts,
// prices, the marketplace summary, the status and the row's buttons. It is drawn again only
// when its own props change.

import { Fragment, memo } from 'react';
import type { ProductListRow } from '../../api/products';
import { ClippedText } from '../../components/ClippedText';
import { unknownStockTitle } from '../../components/productTotals';
import { formatCount } from '../../format';
import { MarketplaceSummary } from './MarketplaceSummary';
import { productCode, stockTone } from './productPool';
import { ProductRowButtons, type RowActions } from './ProductRowActions';
import { hasManagedDifference, localPriceAmounts } from './productSummary';

export interface RowProps {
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

/** The stock of a row; the column is narrow, so the short form carries the whole words in its title. */
function StockCell({ row }: { row: ProductListRow }) {
  if (row.unknown_stock_variants > 0 && row.unknown_stock_variants === row.variant_count) {
    return (
      <span className="status-pill product-stock-pill warning" title="Stok bilinmiyor" aria-label="Stok bilinmiyor">
        Stok ?
      </span>
    );
  }
  return (
    <span
      className={`status-pill ${stockTone(row.total_stock)}`}
      title={row.unknown_stock_variants > 0 ? unknownStockTitle(row.unknown_stock_variants) : undefined}
    >
      {formatCount(row.total_stock)}
      {row.unknown_stock_variants > 0 && ' +?'}
    </span>
  );
}

/** The totals' answer carries every row again with the selection's totals, which no row shows. */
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

export const ProductTableRow = memo(function ProductTableRow(props: RowProps) {
  const { row, selected, ticked, pulsing, readOnly, actions } = props;
  const classes = ['product-table-row'];
  if (selected) classes.push('selected');
  if (pulsing) classes.push('focus-pulse');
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
        <StockCell row={row} />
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
        <ProductRowButtons
          row={row}
          readOnly={readOnly}
          queueBusy={props.queueBusy}
          queueSpinning={props.queueSpinning}
          deleteBusy={props.deleteBusy}
          actions={actions}
        />
      </td>
    </tr>
  );
}, sameRowProps);
