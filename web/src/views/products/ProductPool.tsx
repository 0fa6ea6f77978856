// The product pool: the active profile's catalogue products with their filters, the
// selection, deletion and the product, variant and variant-list dialogs. A profile that
// reads a main catalogue sees the pool read-only.

import type { JobRow } from '../../api/jobs';
import type { ViewKey } from '../../frame/navigation';
import { formatCount } from '../../format';
import { ProductPoolFilters } from './ProductPoolFilters';
import { ProductPoolDialogs, DeleteConfirm } from './ProductPoolDialogs';
import { ProductPoolHeader } from './ProductPoolHeader';
import { AllMatchingNote, ProductPoolMessages } from './ProductPoolNotes';
import { allMatchingOffer, READ_ONLY_POOL_NOTICE, listedPillText, poolCutNote } from './productPool';
import { ProductPanels } from './ProductPanels';
import { ProductTable } from './ProductTable';
import { usePriceStockDiff } from './usePriceStockDiff';
import { useProductPool } from './useProductPool';
import type { ProductsState } from './useProducts';
import './products.css';

export interface ProductPoolProps {
  pool: ProductsState;
  productSearch: string;
  productStatus: string;
  setProductSearch: (search: string) => void;
  setProductStatus: (status: string) => void;
  isCatalogReadOnly: boolean;
  setActiveView: (view: ViewKey) => void;
  /** The profile's job list and its reload, for the selected product's panels. */
  jobs: readonly JobRow[];
  refreshJobs: () => Promise<void>;
}

export function ProductPool(props: ProductPoolProps) {
  const { pool, isCatalogReadOnly: readOnly } = props;
  const { products, isLoadingProducts } = pool;
  const state = useProductPool(pool, readOnly);
  const { pendingDelete } = state;
  const tickedCount = state.ticked.size;
  const diff = usePriceStockDiff(pool);
  const tickedRows = products.filter((p) => state.ticked.has(p.id));
  const totalsFailed = pool.totalsError !== null;
  const cutNote = poolCutNote(products, totalsFailed);
  const matchingOffer = readOnly ? null : allMatchingOffer(products, tickedCount);
  const deleteCount = state.allMatching ? state.allMatching.count : tickedCount;
  const pendingCount = state.pendingAll ? state.pendingAll.count : pendingDelete.length;
  const filtered =
    props.productSearch !== '' ||
    props.productStatus !== '' ||
    pool.productMarketplaceFilter !== '' ||
    pool.productXmlSourceFilter !== null ||
    pool.productIssueFilter !== null;
  const clearFilters = () => {
    props.setProductSearch('');
    props.setProductStatus('');
    pool.setProductMarketplaceFilter('');
    pool.clearProductXmlSourceFilter();
  };

  return (
    <section className="product-pool-view">
      <ProductPoolHeader
        pool={pool}
        readOnly={readOnly}
        state={state}
        diff={diff}
        tickedRows={tickedRows}
        totalsFailed={totalsFailed}
        deleteCount={deleteCount}
        setActiveView={props.setActiveView}
      />

      {pool.dashboardFocus?.target === 'products' && (
        <section className="dashboard-context-band warning" aria-label="Genel Bakış bağlamı" data-testid="pool-dashboard-band">
          <div>
            <strong className="text-wrap">Ürün havuzu kontrolü</strong>
            <p className="text-wrap">Genel Bakış bu ekranı ürün, stok ve pazaryeri hazırlığını kontrol etmek için açtı.</p>
          </div>
        </section>
      )}

      {readOnly && (
        <div className="info-message text-wrap" role="note" data-testid="read-only-notice">
          {READ_ONLY_POOL_NOTICE}
        </div>
      )}

      <ProductPoolFilters
        pool={pool}
        productSearch={props.productSearch}
        productStatus={props.productStatus}
        setProductSearch={props.setProductSearch}
        setProductStatus={props.setProductStatus}
      />

      <ProductPoolMessages state={state} diff={diff} />

      <section className="panel table-panel" aria-labelledby="product-table-title">
        <div className="panel-header">
          <div className="panel-header-text">
            <h2 id="product-table-title">Havuzdaki Ürünler</h2>
            <p className="text-wrap">
              Ürünleri, varyant sayılarını, stok/fiyat durumunu ve pazaryeri bağlantılarını tek listede kontrol edin.
            </p>
          </div>
          <div className="panel-header-actions">
            <span className="status-pill product-count-pill">{listedPillText(products)}</span>
            <span className="status-pill product-count-pill">{formatCount(tickedCount)} seçili</span>
          </div>
        </div>
        {cutNote && (
          <p className="info-message text-wrap" role="note" data-testid="pool-cut-note">
            {cutNote}
          </p>
        )}
        <AllMatchingNote state={state} matchingOffer={matchingOffer} />
        <ProductTable
          products={products}
          isLoading={isLoadingProducts}
          error={pool.productsError}
          filtered={filtered}
          onClearFilters={clearFilters}
          selectedId={pool.selectedProductId}
          readOnly={readOnly}
          state={state}
          diff={diff}
          onSelect={pool.handleSelectProduct}
        />
      </section>

      <ProductPanels
        product={products.find((p) => p.id === pool.selectedProductId) ?? null}
        syncs={pool.selectedProductMarketplaceSyncs}
        isLoadingSyncs={pool.isLoadingSelectedProductMarketplaceSyncs}
        syncMessage={pool.selectedProductMarketplaceSyncMessage}
        jobs={props.jobs}
        refreshJobs={props.refreshJobs}
        refreshProducts={pool.refreshProducts}
        handleSelectProduct={pool.handleSelectProduct}
      />

      <DeleteConfirm state={state} pendingCount={pendingCount} />
      <ProductPoolDialogs state={state} readOnly={readOnly} />
    </section>
  );
}
