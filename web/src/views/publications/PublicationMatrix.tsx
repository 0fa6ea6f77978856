// The publication management view: the product pool against the profile's verified
// marketplace accounts, one cell per product and account, with single and bulk actions
// that queue jobs or switch management. The matrix and its actions live in the store.

import { Eye, RefreshCw } from 'lucide-react';
import { useEffect, useMemo, useState, type ReactNode } from 'react';
import type { MarketplaceAccountOptionRow, MarketplacePublicationCell, MarketplacePublicationProductRow } from '../../api/listings';
import { ClippedText } from '../../components/ClippedText';
import { Dialog } from '../../components/Dialog';
import { localPriceRange, shortMarketplaceCode } from '../../components/marketplaceTexts';
import { MetricCard } from '../../components/MetricCard';
import type { ViewKey } from '../../frame/navigation';
import { formatCount } from '../../format';
import { PublicationMatrixCell } from './PublicationCell';
import { PublicationDetail } from './PublicationDetail';
import {
  BULK_ORDER,
  BULK_TEXTS,
  brandAndCategory,
  bulkEnabled,
  bulkPlan,
  matrixCounts,
  shownProducts,
  STATUS_PILLS,
  type BulkPlan,
  type StatusFilter,
} from './publications';
import type { PublicationsState } from './usePublications';
import './publications.css';

export interface PublicationMatrixProps {
  state: PublicationsState;
  setActiveView: (view: ViewKey) => void;
}

type Removal = { product: MarketplacePublicationProductRow; cell: MarketplacePublicationCell } | null;

export function PublicationMatrix({ state, setActiveView }: PublicationMatrixProps) {
  const { matrix, isLoading, message, actionKey, bulkActionKey } = state;
  const busy = actionKey !== null || bulkActionKey !== null;
  const [ticked, setTicked] = useState<ReadonlySet<number>>(new Set());
  const [statusFilter, setStatusFilter] = useState<StatusFilter>('all');
  const [marketplaceFilter, setMarketplaceFilter] = useState('all');
  const [removal, setRemoval] = useState<Removal>(null);
  const [confirm, setConfirm] = useState<BulkPlan | null>(null);
  const [detail, setDetail] = useState<MarketplacePublicationProductRow | null>(null);

  const counts = matrixCounts(matrix);
  const columns = matrix?.columns ?? [];
  const products = matrix?.products;
  const shown = useMemo(
    () => shownProducts(products ?? [], statusFilter, marketplaceFilter),
    [products, statusFilter, marketplaceFilter],
  );

  // The ticked ids follow the shown products.
  useEffect(() => {
    setTicked((current) => {
      const kept = new Set(shown.filter((p) => current.has(p.product_id)).map((p) => p.product_id));
      return kept.size === current.size ? current : kept;
    });
  }, [shown]);

  const tickedShown = shown.filter((p) => ticked.has(p.product_id));
  const allTicked = shown.length > 0 && tickedShown.length === shown.length;
  const toggleAll = () => setTicked(allTicked ? new Set() : new Set(shown.map((p) => p.product_id)));
  const toggle = (id: number) =>
    setTicked((current) => {
      const next = new Set(current);
      if (next.has(id)) next.delete(id);
      else next.add(id);
      return next;
    });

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
          {message}
        </div>
      )}

      <div className="metrics-grid publication-summary publication-summary-grid">
        <MetricCard label="Aktif pazaryeri" value={columns.length} note="Doğrulanmış hesap kolonu" />
        <MetricCard label="Ürün havuzu" value={counts.products} note="Listelenen ürün" />
        <MetricCard label="Pazaryerine bağlı" value={counts.linked} note="Yayın/sync kaydı" />
        <MetricCard label="Gönderilmemiş" value={counts.notSent} note="Kolon bazlı eksik yayın" />
        <MetricCard label="Fiyat/stok farkı" value={counts.difference} note="Güncelleme adayı" />
        <MetricCard label="Yönetim dışı" value={counts.unmanaged} note="Velmora dokunmaz" />
      </div>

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
        ) : (products ?? []).length === 0 ? (
          <EmptyState
            title="Ürün havuzunda ürün yok."
            text="XML veya manuel ürün ekledikten sonra yayın yönetimi satırları burada oluşur."
          />
        ) : (
          <>
            <div className="publication-filter-bar">
              <span className="text-wrap">
                Görünüm: {formatCount(shown.length)} / {formatCount(counts.products)} ürün gösteriliyor.
              </span>
              <select
                aria-label="Pazaryeri filtresi"
                value={marketplaceFilter}
                disabled={busy}
                onChange={(e) => setMarketplaceFilter(e.target.value)}
              >
                <option value="all">Tüm aktif pazaryerleri</option>
                {columns.map((column) => (
                  <option key={column.account_id} value={String(column.marketplace_id)}>
                    {column.marketplace_name}
                  </option>
                ))}
              </select>
              <div className="publication-pills" role="group" aria-label="Yayın durumu filtresi">
                {STATUS_PILLS.map((pill) => (
                  <button
                    key={pill.key}
                    type="button"
                    className={`filter-pill${statusFilter === pill.key ? ' active' : ''}`}
                    disabled={busy}
                    onClick={() => setStatusFilter(pill.key)}
                  >
                    {pill.label} <b>{formatCount(counts[pill.count])}</b>
                  </button>
                ))}
              </div>
            </div>

            <div className="publication-bulk-toolbar">
              <strong>{formatCount(tickedShown.length)} ürün seçili</strong>
              <span className="text-wrap">Toplu aksiyonlar yalnızca seçili ürünlere ve ilgili pazaryeri kolonuna uygulanır.</span>
              <button type="button" className="small-action" disabled={busy} onClick={toggleAll}>
                {allTicked ? 'Seçimi Temizle' : 'Görünenleri Seç'}
              </button>
            </div>

            <div className="publication-table-wrap">
              <table className="publication-table">
                <thead>
                  <tr>
                    <th>
                      <label className="publication-head-check">
                        <input
                          type="checkbox"
                          aria-label="Görünen ürünleri seç"
                          checked={allTicked}
                          disabled={busy}
                          onChange={toggleAll}
                        />
                        Ürün
                      </label>
                    </th>
                    {columns.map((column) => (
                      <ColumnHead
                        key={column.account_id}
                        column={column}
                        ticked={tickedShown}
                        busy={busy}
                        onBulk={(type) => setConfirm(bulkPlan(type, column, tickedShown))}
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
                            checked={ticked.has(product.product_id)}
                            disabled={busy}
                            onToggle={() => toggle(product.product_id)}
                            onOpenDetail={() => setDetail(product)}
                          />
                        </td>
                        {product.marketplaces.map((cell) => (
                          <td key={`${cell.account_id}-${cell.marketplace_id}`}>
                            <PublicationMatrixCell
                              product={product}
                              cell={cell}
                              state={state}
                              onRemove={() => setRemoval({ product, cell })}
                            />
                          </td>
                        ))}
                      </tr>
                    ))
                  )}
                </tbody>
              </table>
            </div>
          </>
        )}
      </section>

      {confirm && (
        <BulkConfirm plan={confirm} tickedCount={tickedShown.length} busy={busy} onCancel={() => setConfirm(null)} onConfirm={runConfirmed} />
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

function EmptyState({ title, text, children }: { title: string; text: string; children?: ReactNode }) {
  return (
    <div className="publication-empty">
      <strong>{title}</strong>
      <p className="text-wrap">{text}</p>
      {children}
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
              title={BULK_TEXTS[type].title}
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

function BulkConfirm(props: {
  plan: BulkPlan;
  tickedCount: number;
  busy: boolean;
  onCancel: () => void;
  onConfirm: (plan: BulkPlan) => void;
}) {
  const { plan, tickedCount, busy } = props;
  const texts = BULK_TEXTS[plan.type];
  const account = `${plan.column.marketplace_name} · ${plan.column.account_name}`;
  return (
    <Dialog
      title="Toplu İşlemi Onayla"
      subtitle={account}
      onCancel={props.onCancel}
      busy={busy}
      className="marketplace-bulk-modal"
      footer={
        <>
          <button type="button" className="ghost-action" onClick={props.onCancel}>
            Vazgeç
          </button>
          <button
            type="button"
            className={texts.warning ? 'primary-action danger danger-button' : 'primary-action primary-button'}
            disabled={busy || plan.count === 0}
            onClick={() => props.onConfirm(plan)}
          >
            {texts.title}
          </button>
        </>
      }
    >
      <div className={`bulk-confirm-hero${texts.warning ? ' warning' : ''}`}>
        <strong>{texts.title}</strong>
        <span>{formatCount(plan.count)} kayıt etkilenecek</span>
        <p className="text-wrap">{texts.description}</p>
      </div>
      <dl className="bulk-confirm-figures">
        <div>
          <dt>Pazaryeri</dt>
          <dd className="text-wrap">{account}</dd>
        </div>
        <div>
          <dt>Seçim kapsamı</dt>
          <dd>{formatCount(tickedCount)} ürün</dd>
          <small>Aktif filtrede seçilen ürünler</small>
        </div>
        <div>
          <dt>Çalışma şekli</dt>
          <dd>Kuyruklu işlem</dd>
          <small>İşler arka planda sırayla çalışır</small>
        </div>
      </dl>
      <div className="inline-message warning text-wrap">
        <strong>Toplu işlem geri alınamaz olabilir.</strong> İşlem yalnızca seçili ürünlere ve seçilen pazaryeri
        kolonuna uygulanır. Özellikle satıştan çekme ve yönetim dışı bırakma işlemlerinde sonuçları kontrol ederek
        devam edin.
      </div>
    </Dialog>
  );
}

function RemovalDialog(props: {
  removal: NonNullable<Removal>;
  busy: boolean;
  onCancel: () => void;
  onCloseSale: () => void;
  onUnmanage: () => void;
}) {
  const { removal, busy } = props;
  const disabled = busy || removal.cell.sync_id === null;
  return (
    <Dialog
      title="Pazaryeri Yayınını Kaldır"
      subtitle={removal.product.product_name}
      onCancel={props.onCancel}
      busy={busy}
      className="marketplace-delete-modal"
      footer={
        <button type="button" className="ghost-action" onClick={props.onCancel}>
          Vazgeç
        </button>
      }
    >
      <div className="inline-message warning text-wrap">
        <strong>Fiziksel silme şu an kapalı.</strong> Pazaryerinden kalıcı silme her pazaryerinde farklı çalışır ve
        yorum/satış geçmişi kaybı riski taşır. Bu yüzden güvenli kaldırma adımı satıştan çekme ve Velmora yönetiminden
        çıkarma olarak uygulanır.
      </div>
      <div className="removal-choices">
        <button type="button" className="removal-choice" disabled={disabled} onClick={props.onCloseSale}>
          <strong>Satıştan Çek</strong>
          <span>Pazaryerinde stok 0 gönderilir; ilan satışa kapatılır ama kayıt korunur.</span>
        </button>
        <button type="button" className="removal-choice" disabled={disabled} onClick={props.onUnmanage}>
          <strong>Yönetim Dışı Bırak</strong>
          <span>Velmora bu yayına fiyat/stok veya satış güncellemesi uygulamaz.</span>
        </button>
        <button type="button" className="removal-choice" disabled>
          <strong>Pazaryerinden Kalıcı Sil</strong>
          <span>Adaptör ve çift onay politikası tamamlanınca açılacak.</span>
        </button>
      </div>
    </Dialog>
  );
}
