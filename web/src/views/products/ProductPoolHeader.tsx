// The product pool's top bar: the totals, adding, reloading, queueing the price and stock
// differences of the ticked rows and deleting them.

import { Plus, RefreshCw, Trash2, UploadCloud } from 'lucide-react';
import type { ViewKey } from '../../frame/navigation';
import type { ProductListRow } from '../../api/products';
import { deleteButtonLabel, poolTotalsText, tickedInOrder } from './productPool';
import { hasManagedDifference } from './productSummary';
import type { PriceStockDiffState } from './usePriceStockDiff';
import type { ProductPoolState } from './useProductPool';
import type { ProductsState } from './useProducts';

interface Props {
  pool: ProductsState;
  readOnly: boolean;
  state: ProductPoolState;
  diff: PriceStockDiffState;
  tickedRows: ProductListRow[];
  totalsFailed: boolean;
  deleteCount: number;
  setActiveView: (view: ViewKey) => void;
}

export function ProductPoolHeader({ pool, readOnly, state, diff, tickedRows, totalsFailed, deleteCount, setActiveView }: Props) {
  const { products, isLoadingProducts } = pool;
  const tickedCount = state.ticked.size;
  const canQueueDiff = tickedRows.some(hasManagedDifference) && !diff.bulkRunning;
  return (
    <header className="topbar">
      <div>
        <h1>Ürün Havuzu</h1>
        <p data-testid="pool-totals">{poolTotalsText(products, totalsFailed)}</p>
        {pool.totalsError !== null && (
          <p className="inline-message danger pool-totals-error text-wrap" role="alert">
            <span>Toplamlar sayılamadı: {pool.totalsError}</span>
            <button
              type="button"
              className="small-action"
              disabled={isLoadingProducts}
              onClick={() => void pool.refreshProducts()}
            >
              Tekrar dene
            </button>
          </p>
        )}
      </div>
      <div className="topbar-actions">
        {!readOnly && (
          <button type="button" className="primary-action" onClick={() => setActiveView('manual-product')}>
            <Plus size={16} aria-hidden="true" />
            Ürün Ekle
          </button>
        )}
        <button type="button" className="ghost-action tall" disabled={isLoadingProducts} onClick={() => void pool.refreshProducts()}>
          <RefreshCw size={15} aria-hidden="true" />
          Yenile
        </button>
        <button
          type="button"
          className="primary-action"
          disabled={!canQueueDiff}
          onClick={() => diff.queueTicked(tickedRows)}
        >
          <UploadCloud size={15} aria-hidden="true" className={diff.bulkRunning ? 'spin' : undefined} />
          {diff.bulkRunning ? 'Kuyruğa alınıyor' : 'Farkları Güncelle'}
        </button>
        {!readOnly && (
          <button
            type="button"
            className="primary-action danger"
            disabled={tickedCount === 0 || state.isDeleting}
            onClick={() => state.openDelete(tickedInOrder(products, state.ticked))}
          >
            <Trash2 size={15} aria-hidden="true" />
            {deleteButtonLabel(deleteCount)}
          </button>
        )}
      </div>
    </header>
  );
}
