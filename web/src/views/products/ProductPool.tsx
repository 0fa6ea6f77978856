// The product pool: the active profile's catalogue products with their filters, the
// selection, deletion and the product, variant and variant-list dialogs. A profile that
// reads a main catalogue sees the pool read-only.

import { WorkerOffNote } from '../../components/jobs/WorkerOffNote';
import { Plus, RefreshCw, Trash2, UploadCloud } from 'lucide-react';
import { ConfirmDialog } from '../../components/ConfirmDialog';
import type { JobRow } from '../../api/jobs';
import type { ViewKey } from '../../frame/navigation';
import { formatCount } from '../../format';
import { ProductDialog } from './ProductDialog';
import { ProductPoolFilters } from './ProductPoolFilters';
import {
  PRODUCT_SAVED_TEXT,
  allMatchingOffer,
  allMatchingSelectedText,
  selectAllMatchingText,
  READ_ONLY_POOL_NOTICE,
  VARIANT_SAVED_TEXT,
  deleteButtonLabel,
  deleteConfirmText,
  listedPillText,
  poolCutNote,
  poolTotalsText,
  tickedInOrder,
} from './productPool';
import { ProductPanels } from './ProductPanels';
import { hasManagedDifference } from './productSummary';
import { ProductTable } from './ProductTable';
import { usePriceStockDiff } from './usePriceStockDiff';
import { useProductPool } from './useProductPool';
import { runningDeletionText } from './useRunningDeletion';
import type { ProductsState } from './useProducts';
import { VariantDialog } from './VariantDialog';
import { VariantListDialog } from './VariantListDialog';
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
  const { message, pendingDelete, dialog, variantListRow } = state;
  const tickedCount = state.ticked.size;
  const diff = usePriceStockDiff(pool);
  const tickedRows = products.filter((p) => state.ticked.has(p.id));
  const canQueueDiff = tickedRows.some(hasManagedDifference) && !diff.bulkRunning;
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
            <button type="button" className="primary-action" onClick={() => props.setActiveView('manual-product')}>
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

      {message && !pendingDelete.length && (
        <div
          className={`inline-message text-wrap${message.tone === 'danger' ? ' danger' : ''}`}
          role={message.tone === 'danger' ? 'alert' : 'status'}
          data-testid="pool-message"
        >
          {message.text}
        </div>
      )}

      {state.runningDeletion && (
        <div className="inline-message text-wrap" role="status" data-testid="running-deletion">
          {runningDeletionText(state.runningDeletion)}
        </div>
      )}

      {diff.diffMessage && (
        <div className="inline-message text-wrap" role="status" data-testid="pool-diff-message">
          {diff.diffMessage}
        </div>
      )}
      {diff.diffMessage && <WorkerOffNote />}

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
        {state.allMatching ? (
          <p className="info-message text-wrap" role="status" data-testid="pool-all-matching">
            <span>{allMatchingSelectedText(state.allMatching.count)}</span>
            <button type="button" className="small-action" onClick={state.clearAllMatching}>
              Yalnız görünenler
            </button>
          </p>
        ) : (
          matchingOffer !== null && (
            <p className="info-message text-wrap" role="note">
              <button
                type="button"
                className="small-action"
                data-testid="pool-select-all-matching"
                onClick={() => state.selectAllMatching(matchingOffer)}
              >
                {selectAllMatchingText(matchingOffer)}
              </button>
            </p>
          )
        )}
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

      {pendingDelete.length > 0 && (
        <ConfirmDialog
          title="Ürün Sil"
          label="Ürün sil"
          message={
            <>
              <p className="text-wrap">{deleteConfirmText(pendingCount)}</p>
              <p className="text-wrap">
                Bu işlem ürün havuzundaki ürün, varyant, görsel ve pazaryeri hazırlık kayıtlarını kaldırır.
              </p>
              {state.deletionProgress && (
                <p className="text-wrap" role="status" data-testid="pool-deletion-progress">
                  {state.deletionProgress.message}
                </p>
              )}
            </>
          }
          confirmText="Sil"
          busyText="Siliniyor"
          tone="danger"
          busy={state.isDeleting}
          error={message?.text ?? null}
          onConfirm={() => void state.confirmDelete()}
          onCancel={state.cancelDelete}
        />
      )}
      {dialog?.kind === 'product' && (
        <ProductDialog
          row={dialog.row}
          onClose={state.closeDialog}
          onSaved={(productId) => state.afterSave(productId, PRODUCT_SAVED_TEXT)}
        />
      )}
      {dialog?.kind === 'variant' && (
        <VariantDialog
          product={dialog.row}
          variant={dialog.variant}
          onClose={state.closeDialog}
          onSaved={(productId) => state.afterSave(productId, VARIANT_SAVED_TEXT)}
        />
      )}
      {variantListRow && dialog === null && (
        <VariantListDialog
          product={variantListRow}
          editable={!readOnly}
          onEdit={(variant) => state.openVariantDialog(variantListRow, variant)}
          onClose={state.closeVariantList}
        />
      )}
    </section>
  );
}
