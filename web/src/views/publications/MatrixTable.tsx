// The product-by-account table of the matrix: a head per account column with its bulk
// buttons, a row per shown product with its tick and detail button, and one cell per
// account.

import { Eye } from 'lucide-react';
import type { MarketplaceAccountOptionRow, MarketplacePublicationCell, MarketplacePublicationProductRow } from '../../api/listings';
import { ClippedText } from '../../components/ClippedText';
import { localPriceRange, shortMarketplaceCode } from '../../components/marketplaceTexts';
import { formatCount } from '../../format';
import { EmptyState } from './EmptyState';
import { PublicationMatrixCell } from './PublicationCell';
import { BULK_ORDER, BULK_TEXTS, bulkEnabled, type BulkType } from './publicationBulk';
import { brandAndCategory } from './publications';
import type { PublicationsState } from './usePublications';
import type { TickedProducts } from './useTickedProducts';

export interface MatrixTableProps {
  columns: readonly MarketplaceAccountOptionRow[];
  shown: readonly MarketplacePublicationProductRow[];
  selection: TickedProducts;
  busy: boolean;
  state: PublicationsState;
  onBulk: (type: BulkType, column: MarketplaceAccountOptionRow) => void;
  onOpenDetail: (product: MarketplacePublicationProductRow) => void;
  onRemove: (product: MarketplacePublicationProductRow, cell: MarketplacePublicationCell) => void;
}

export function MatrixTable({ columns, shown, selection, busy, state, onBulk, onOpenDetail, onRemove }: MatrixTableProps) {
  return (
    <div className="publication-table-wrap">
      <table className="publication-table">
        <thead>
          <tr>
            <th>
              <label className="publication-head-check">
                <input
                  type="checkbox"
                  aria-label="Görünen ürünleri seç"
                  checked={selection.allTicked}
                  disabled={busy}
                  onChange={selection.toggleAll}
                />
                Ürün
              </label>
            </th>
            {columns.map((column) => (
              <ColumnHead
                key={column.account_id}
                column={column}
                ticked={selection.tickedShown}
                busy={busy}
                onBulk={(type) => onBulk(type, column)}
              />
            ))}
          </tr>
        </thead>
        <tbody>
          {shown.length === 0 ? (
            <tr>
              <td colSpan={columns.length + 1}>
                <EmptyState
                  title="Bu filtrede ürün yok."
                  text="Başka bir pazaryeri veya yayın durumu filtresi seçerek devam edin."
                />
              </td>
            </tr>
          ) : (
            shown.map((product) => (
              <tr key={product.product_id} data-product-id={product.product_id}>
                <td>
                  <ProductHead
                    product={product}
                    checked={selection.ticked.has(product.product_id)}
                    disabled={busy}
                    onToggle={() => selection.toggle(product.product_id)}
                    onOpenDetail={() => onOpenDetail(product)}
                  />
                </td>
                {product.marketplaces.map((cell) => (
                  <td key={`${cell.account_id}-${cell.marketplace_id}`}>
                    <PublicationMatrixCell
                      product={product}
                      cell={cell}
                      state={state}
                      onRemove={() => onRemove(product, cell)}
                    />
                  </td>
                ))}
              </tr>
            ))
          )}
        </tbody>
      </table>
    </div>
  );
}

function ColumnHead(props: {
  column: MarketplaceAccountOptionRow;
  ticked: readonly MarketplacePublicationProductRow[];
  busy: boolean;
  onBulk: (type: (typeof BULK_ORDER)[number]) => void;
}) {
  const { column, ticked, busy, onBulk } = props;
  return (
    <th>
      <div className="publication-column-head">
        <span className="marketplace-code-badge">{shortMarketplaceCode(column.marketplace_code)}</span>
        <ClippedText as="strong" text={column.marketplace_name} />
        <ClippedText as="small" text={column.account_name} />
        <div className="publication-column-actions">
          {BULK_ORDER.map((type) => (
            <button
              key={type}
              type="button"
              className="small-action"
              title={`${BULK_TEXTS[type].title}: seçili ürünler, ${column.marketplace_name}`}
              disabled={busy || !bulkEnabled(type, column, ticked)}
              onClick={() => onBulk(type)}
            >
              {BULK_TEXTS[type].button}
            </button>
          ))}
        </div>
      </div>
    </th>
  );
}

function ProductHead(props: {
  product: MarketplacePublicationProductRow;
  checked: boolean;
  disabled: boolean;
  onToggle: () => void;
  onOpenDetail: () => void;
}) {
  const { product, checked, disabled, onToggle } = props;
  return (
    <div className="publication-product">
      <input type="checkbox" aria-label={`${product.product_name} seç`} checked={checked} disabled={disabled} onChange={onToggle} />
      <div className="publication-product-text">
        <ClippedText as="strong" text={product.product_name} />
        <ClippedText as="small" text={brandAndCategory(product)} />
        <small>
          {formatCount(product.variant_count)} varyant · {formatCount(product.total_stock)} stok · {localPriceRange(product)}
        </small>
        <ClippedText as="small" text={`SKU: ${product.sku || '-'} · Barkod: ${product.barcode || '-'}`} />
        <button type="button" className="small-action publication-detail-open" onClick={props.onOpenDetail}>
          <Eye size={13} aria-hidden />
          Yayın detayını aç
        </button>
      </div>
    </div>
  );
}
