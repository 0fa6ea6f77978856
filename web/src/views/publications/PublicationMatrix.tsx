// The publication management view: the product pool against the profile's verified
// marketplace accounts, one cell per product and account, with single and bulk actions
// that queue jobs or switch management. The matrix and its actions live in the store.

import { WorkerOffNote } from '../../components/jobs/WorkerOffNote';
import { RefreshCw } from 'lucide-react';
import { useState } from 'react';
import type { MarketplacePublicationProductRow } from '../../api/listings';
import { MetricCard } from '../../components/MetricCard';
import type { ViewKey } from '../../frame/navigation';
import { formatCount } from '../../format';
import { MatrixFilters } from './MatrixFilters';
import { productFigure } from './matrixWindow';
import type { MarketplacePublicationMatrix } from '../../api/listings';
import { ApprovalRefresh } from './ApprovalRefresh';
import { BulkConfirmDialog } from './BulkConfirmDialog';
import { EmptyState } from './EmptyState';
import { MatrixTable } from './MatrixTable';
import { RefusalText } from './PublicationCell';
import { PublicationDetail } from './PublicationDetail';
import { bulkPlan, type BulkPlan } from './publicationBulk';
import { RemovalDialog, type Removal } from './RemovalDialog';
import type { PublicationsState } from './usePublications';
import { useTickedProducts } from './useTickedProducts';
import './publications.css';

export interface PublicationMatrixProps {
  state: PublicationsState;
  setActiveView: (view: ViewKey) => void;
}

const NO_PRODUCTS: readonly MarketplacePublicationProductRow[] = [];

export function PublicationMatrix({ state, setActiveView }: PublicationMatrixProps) {
  const { matrix, isLoading, message, actionKey, bulkActionKey } = state;
  const busy = actionKey !== null || bulkActionKey !== null;
  const [removal, setRemoval] = useState<Removal>(null);
  const [confirm, setConfirm] = useState<BulkPlan | null>(null);
  const [detail, setDetail] = useState<MarketplacePublicationProductRow | null>(null);

  const columns = matrix?.columns ?? [];
  const shown = matrix?.products ?? NO_PRODUCTS;

  const selection = useTickedProducts(shown);

  const runConfirmed = (plan: BulkPlan) => {
    setConfirm(null);
    const marketplaceId = plan.column.marketplace_id;
    switch (plan.type) {
      case 'publish':
        return state.onBulkPublishProducts(plan.productIds, marketplaceId);
      case 'price_stock':
        return state.onBulkSyncPriceStock(plan.productIds, marketplaceId);
      case 'managed_off':
      case 'managed_on':
        return state.onBulkToggleManagement(plan.syncIds, plan.type === 'managed_on');
      case 'open_sale':
      case 'close_sale':
        return state.onBulkChangeSaleStatus(plan.productIds, marketplaceId, plan.type === 'open_sale');
    }
  };

  return (
    <section className="publication-view" data-testid="publication-view">
      <header className="topbar">
        <div>
          <h1>Yayın Yönetimi</h1>
          <p>Ürün havuzundaki ürünlerin aktif pazaryerlerinde hangi durumda olduğunu tek ekrandan yönetin.</p>
        </div>
        <div className="topbar-actions">
          <button type="button" className="ghost-action tall" disabled={isLoading} onClick={() => void state.onRefresh()}>
            <RefreshCw size={15} aria-hidden className={isLoading ? 'spin' : undefined} />
            Yenile
          </button>
        </div>
      </header>

      {message && (
        <div className="inline-message text-wrap" role="status" data-testid="publication-message">
          <RefusalText text={message} onOpenReadiness={state.onOpenReadiness} />
        </div>
      )}
      {(message || state.actionAnswer?.tone === 'success') && <WorkerOffNote />}

      <MatrixSummary matrix={matrix} query={state.place.query} />

      <section className="panel publication-matrix-panel">
        <h2>Ürün - Pazaryeri Matrisi</h2>
        <p>Kolonlar sadece bu profilde aktif ve doğrulanmış pazaryeri hesaplarından oluşur.</p>
        {isLoading && matrix === null ? (
          <EmptyState title="Yayın durumları okunuyor." text="Ürün havuzu ve aktif pazaryeri bağlantıları hazırlanıyor." />
        ) : columns.length === 0 ? (
          <EmptyState
            title="Aktif pazaryeri hesabı yok."
            text="Önce Pazaryerleri ekranından API bilgilerini doğrulayın; doğrulanan hesap burada kolon olarak görünür."
          >
            <button type="button" className="primary-action" onClick={() => setActiveView('marketplaces')}>
              Pazaryerlerine Git
            </button>
          </EmptyState>
        ) : matrix && matrix.catalog_product_count === 0 ? (
          <EmptyState
            title="Ürün havuzunda ürün yok."
            text="XML veya manuel ürün ekledikten sonra yayın yönetimi satırları burada oluşur."
          />
        ) : matrix ? (
          <>
            <MatrixFilters matrix={matrix} state={state} busy={busy} />

            <div className="publication-bulk-toolbar">
              <strong>{formatCount(selection.tickedShown.length)} ürün seçili</strong>
              <span className="text-wrap">Toplu aksiyonlar yalnızca seçili ürünlere ve ilgili pazaryeri kolonuna uygulanır.</span>
              <button type="button" className="small-action" disabled={busy} onClick={selection.toggleAll}>
                {selection.allTicked ? 'Seçimi Temizle' : 'Görünenleri Seç'}
              </button>
              <ApprovalRefresh columns={columns} tickedIds={selection.tickedShown.map((p) => p.product_id)} disabled={busy} />
            </div>

            <MatrixTable
              columns={columns}
              shown={shown}
              selection={selection}
              busy={busy}
              state={state}
              onBulk={(type, column) => setConfirm(bulkPlan(type, column, selection.tickedShown))}
              onOpenDetail={setDetail}
              onRemove={(product, cell) => setRemoval({ product, cell })}
            />
          </>
        ) : null}
      </section>

      {confirm && (
        <BulkConfirmDialog
          plan={confirm}
          tickedCount={selection.tickedShown.length}
          busy={busy}
          onCancel={() => setConfirm(null)}
          onConfirm={runConfirmed}
        />
      )}
      {detail && (
        <PublicationDetail
          product={detail}
          columns={columns}
          state={state}
          onClose={() => setDetail(null)}
          onRemove={(cell) => setRemoval({ product: detail, cell })}
        />
      )}
      {removal && (
        <RemovalDialog
          removal={removal}
          busy={busy}
          onCancel={() => setRemoval(null)}
          onCloseSale={() => {
            state.onCloseSale(removal.product.product_id, removal.cell.marketplace_id);
            setRemoval(null);
          }}
          onUnmanage={() => {
            if (removal.cell.sync_id !== null) state.onToggleManagement(removal.cell.sync_id, false);
            setRemoval(null);
          }}
        />
      )}
    </section>
  );
}

/** The summary cards: the profile's figures, counted natively over every product the search finds. */
function MatrixSummary({ matrix, query }: { matrix: MarketplacePublicationMatrix | null; query: string }) {
  const counts = matrix?.counts;
  const figure = matrix ? productFigure(matrix, query) : { value: '-', note: 'Katalogdaki ürün' };
  return (
    <div className="metrics-grid publication-summary publication-summary-grid">
      <MetricCard label="Aktif pazaryeri" value={matrix?.columns.length ?? 0} note="Doğrulanmış hesap kolonu" />
      <MetricCard label="Ürün havuzu" value={figure.value} note={figure.note} />
      <MetricCard label="Pazaryerine bağlı" value={formatCount(counts?.linked)} note="Yayın/eşitleme kaydı" />
      <MetricCard label="Gönderilmemiş" value={formatCount(counts?.not_sent)} note="Kolon bazlı eksik yayın" />
      <MetricCard label="Fiyat/stok farkı" value={formatCount(counts?.difference)} note="Güncelleme adayı" />
      <MetricCard label="Yönetim dışı" value={formatCount(counts?.unmanaged)} note="Velmora dokunmaz" />
    </div>
  );
}
