// The product pool: the active profile's catalogue products with their filters, the
// selection, deletion and the product, variant and variant-list dialogs. A profile that
// reads a main catalogue sees the pool read-only.

import { Eye, ListTree, Pencil, Plus, RefreshCw, Trash2 } from 'lucide-react';
import { useEffect, useRef, useState, type FormEvent } from 'react';
import { errorText, invoke } from '../../bridge';
import { ClippedText } from '../../components/ClippedText';
import { ConfirmDialog } from '../../components/ConfirmDialog';
import { useSingleFlight } from '../../components/useSingleFlight';
import type { ViewKey } from '../../frame/navigation';
import { formatCount } from '../../format';
import { MarketplaceSummary } from './MarketplaceSummary';
import { ProductDialog, type DialogMessage } from './ProductDialog';
import { ISSUE_LABELS, hasManagedDifference, localPriceRange } from './productSummary';
import type { ProductListRow, ProductVariantRow } from './productTypes';
import type { ProductsState } from './useProducts';
import { VariantDialog } from './VariantDialog';
import { VariantListDialog } from './VariantListDialog';

export const READ_ONLY_POOL_NOTICE =
  'Bu profil ana katalogdan ürün kullanıyor. Ürün adı, kategori, marka, varyant, fiyat/stok ana verisi ve silme işlemleri sadece ana katalog profilinde düzenlenebilir.';

const MARKETPLACE_FILTERS: { value: string; label: string }[] = [
  { value: '', label: 'Tümü' },
  { value: 'not_sent', label: 'Gönderilmemiş' },
  { value: 'published', label: 'Yayında / bağlı' },
  { value: 'managed', label: 'Velmora yönetiyor' },
  { value: 'unmanaged', label: 'Yönetim dışı' },
  { value: 'price_stock_diff', label: 'Fiyat/Stok farkı var' },
  { value: 'price_stock_pending', label: 'Fiyat-stok bekliyor' },
  { value: 'error', label: 'Hata aldı' },
];

export interface ProductPoolProps {
  pool: ProductsState;
  productSearch: string;
  productStatus: string;
  setProductSearch: (search: string) => void;
  setProductStatus: (status: string) => void;
  isCatalogReadOnly: boolean;
  setActiveView: (view: ViewKey) => void;
}

type OpenDialog =
  | { kind: 'product'; row: ProductListRow }
  | { kind: 'variant'; row: ProductListRow; variant: ProductVariantRow | null }
  | null;

function stockTone(stock: number): string {
  if (stock <= 0) return 'product-stock-pill danger';
  if (stock < 5) return 'product-stock-pill warning';
  return 'product-stock-pill';
}

export function ProductPool(props: ProductPoolProps) {
  const { pool, isCatalogReadOnly: readOnly } = props;
  const { products, isLoadingProducts, selectedProductId, refreshProducts, handleSelectProduct } = pool;
  const [ticked, setTicked] = useState<Set<number>>(new Set());
  const [pendingDelete, setPendingDelete] = useState<number[]>([]);
  const [message, setMessage] = useState<DialogMessage | null>(null);
  const [dialog, setDialog] = useState<OpenDialog>(null);
  const [variantListRow, setVariantListRow] = useState<ProductListRow | null>(null);
  const [pulseId, setPulseId] = useState<number | null>(null);
  const rowRefs = useRef(new Map<number, HTMLTableRowElement>());
  const deleting = useSingleFlight();

  const notice = () => setMessage({ text: READ_ONLY_POOL_NOTICE, tone: 'danger' });

  // Ticked ids that are no longer listed leave the set.
  useEffect(() => {
    setTicked((current) => {
      const listed = new Set(products.map((p) => p.id));
      const next = new Set([...current].filter((id) => listed.has(id)));
      return next.size === current.size ? current : next;
    });
  }, [products]);

  // The selected row pulses and scrolls into the middle of the table.
  useEffect(() => {
    if (selectedProductId === null) return;
    const element = rowRefs.current.get(selectedProductId);
    if (!element) return;
    setPulseId(selectedProductId);
    const frame = requestAnimationFrame(() => element.scrollIntoView({ block: 'center', behavior: 'smooth' }));
    const id = selectedProductId;
    const timer = window.setTimeout(() => setPulseId((current) => (current === id ? null : current)), 1800);
    return () => {
      cancelAnimationFrame(frame);
      window.clearTimeout(timer);
    };
  }, [selectedProductId, products]);

  const openProductDialog = (row: ProductListRow) => {
    if (readOnly) {
      notice();
      return;
    }
    handleSelectProduct(row.id);
    setDialog({ kind: 'product', row });
  };

  // Another view's edit request waits until its product is listed.
  useEffect(() => {
    const requested = pool.productEditRequestId;
    if (requested === null) return;
    const row = products.find((p) => p.id === requested);
    if (!row) return;
    openProductDialog(row);
    pool.clearProductEditRequest();
  }, [pool.productEditRequestId, products]);

  const openVariantDialog = (row: ProductListRow, variant: ProductVariantRow | null) => {
    if (readOnly) {
      notice();
      return;
    }
    handleSelectProduct(row.id);
    setDialog({ kind: 'variant', row, variant });
  };

  const openVariantList = (row: ProductListRow) => {
    handleSelectProduct(row.id);
    setVariantListRow(row);
  };

  const afterSave = async (productId: number) => {
    await refreshProducts();
    handleSelectProduct(productId);
  };

  const openDelete = (ids: number[]) => {
    if (readOnly) {
      notice();
      return;
    }
    const unique = [...new Set(ids)];
    if (unique.length === 0 || deleting.running) return;
    setPendingDelete(unique);
    setMessage(null);
  };

  const confirmDelete = () =>
    deleting.run(async () => {
      if (readOnly) {
        notice();
        setPendingDelete([]);
        return;
      }
      setMessage(null);
      try {
        const result = await invoke<{ deleted_count: number }>('delete_products', { request: { ids: pendingDelete } });
        setTicked((current) => new Set([...current].filter((id) => !pendingDelete.includes(id))));
        setVariantListRow(null);
        await refreshProducts();
        setMessage({ text: `${result.deleted_count} ürün silindi.`, tone: 'success' });
        setPendingDelete([]);
      } catch (error) {
        setMessage({ text: errorText(error), tone: 'danger' });
      }
    });

  const toggle = (id: number) =>
    setTicked((current) => {
      const next = new Set(current);
      if (next.has(id)) next.delete(id);
      else next.add(id);
      return next;
    });
  const allTicked = products.length > 0 && products.every((p) => ticked.has(p.id));
  const toggleAll = () => setTicked(allTicked ? new Set() : new Set(products.map((p) => p.id)));

  const submitFilters = (event: FormEvent) => {
    event.preventDefault();
    void refreshProducts();
  };

  const variantTotal = products.reduce((sum, p) => sum + p.variant_count, 0);
  const stockTotal = products.reduce((sum, p) => sum + p.total_stock, 0);
  const tickedCount = ticked.size;
  const tickedIds = products.filter((p) => ticked.has(p.id)).map((p) => p.id);

  return (
    <section className="product-pool-view">
      <header className="topbar">
        <div>
          <h1>Ürün Havuzu</h1>
          <p data-testid="pool-totals">{`${products.length} ürün / ${variantTotal} varyant / ${stockTotal} stok`}</p>
        </div>
        <div className="topbar-actions">
          {!readOnly && (
            <button type="button" className="primary-action" onClick={() => props.setActiveView('manual-product')}>
              <Plus size={16} aria-hidden="true" />
              Ürün Ekle
            </button>
          )}
          <button type="button" className="ghost-action tall" disabled={isLoadingProducts} onClick={() => void refreshProducts()}>
            <RefreshCw size={15} aria-hidden="true" />
            Yenile
          </button>
          {!readOnly && (
            <button
              type="button"
              className="primary-action danger"
              disabled={tickedCount === 0 || deleting.running}
              onClick={() => openDelete(tickedIds)}
            >
              <Trash2 size={15} aria-hidden="true" />
              {tickedCount > 0 ? `${tickedCount} Ürünü Sil` : 'Seçileni Sil'}
            </button>
          )}
        </div>
      </header>

      {readOnly && (
        <div className="info-message text-wrap" role="note" data-testid="read-only-notice">
          {READ_ONLY_POOL_NOTICE}
        </div>
      )}

      <form className="panel product-toolbar product-pool-toolbar" onSubmit={submitFilters}>
        {pool.productXmlSourceFilter && (
          <div className="product-source-filter-chip">
            <span>XML kaynak filtresi</span>
            <ClippedText as="strong" text={pool.productXmlSourceFilter.name} />
            <ClippedText as="small" text={pool.productXmlSourceFilter.supplier_name} />
            <button type="button" className="ghost-action" onClick={pool.clearProductXmlSourceFilter}>
              Tüm ürünleri göster
            </button>
          </div>
        )}
        {pool.productIssueFilter && (
          <div className="product-source-filter-chip issue">
            <span>Sağlık filtresi</span>
            <strong>{ISSUE_LABELS[pool.productIssueFilter] ?? pool.productIssueFilter}</strong>
            <small>XML sağlık raporundan gelen problemli kayıtlar</small>
            <button type="button" className="ghost-action" onClick={pool.clearProductIssueFilter}>
              Sorun filtresini kaldır
            </button>
          </div>
        )}
        <label>
          Arama
          <input
            value={props.productSearch}
            placeholder="Ürün, marka, kategori, tedarikçi veya kod"
            onChange={(e) => props.setProductSearch(e.target.value)}
          />
        </label>
        <label>
          Durum
          <select value={props.productStatus} onChange={(e) => props.setProductStatus(e.target.value)}>
            <option value="">Tümü</option>
            <option value="active">Aktif</option>
            <option value="passive">Pasif</option>
          </select>
        </label>
        <label>
          Pazaryeri
          <select value={pool.productMarketplaceFilter} onChange={(e) => pool.setProductMarketplaceFilter(e.target.value)}>
            {MARKETPLACE_FILTERS.map((o) => (
              <option key={o.value} value={o.value}>
                {o.label}
              </option>
            ))}
          </select>
        </label>
        <button type="submit" className="primary-action secondary" disabled={isLoadingProducts}>
          Uygula
        </button>
      </form>

      {message && !pendingDelete.length && (
        <div
          className={`inline-message text-wrap${message.tone === 'danger' ? ' danger' : ''}`}
          role={message.tone === 'danger' ? 'alert' : 'status'}
          data-testid="pool-message"
        >
          {message.text}
        </div>
      )}

      <section className="panel table-panel" aria-labelledby="product-table-title">
        <div className="panel-header">
          <div className="panel-header-text">
            <h2 id="product-table-title">Normalize Ürünler</h2>
            <p className="text-wrap">
              Ürünleri, varyant sayılarını, stok/fiyat durumunu ve pazaryeri bağlantılarını tek listede kontrol edin.
            </p>
          </div>
          <div className="panel-header-actions">
            <span className="product-count-pill">{formatCount(products.length)} ürün</span>
            <span className="product-count-pill">{formatCount(tickedCount)} seçili</span>
          </div>
        </div>
        <table className="product-table">
          <colgroup>
            <col className="col-check" />
            <col className="col-name" />
            <col className="col-info" />
            <col className="col-number" />
            <col className="col-number" />
            <col className="col-price" />
            <col className="col-marketplace" />
            <col className="col-status" />
            <col className="col-actions" />
          </colgroup>
          <thead>
            <tr>
              <th>
                <input type="checkbox" aria-label="Tüm ürünleri seç" checked={allTicked} onChange={toggleAll} />
              </th>
              <th>Ürün</th>
              <th>Bilgi</th>
              <th>Varyant</th>
              <th>Stok</th>
              <th>Fiyat</th>
              <th>Pazaryeri</th>
              <th>Durum</th>
              <th>İşlem</th>
            </tr>
          </thead>
          <tbody>
            {isLoadingProducts ? (
              <tr>
                <td colSpan={9} className="empty-row">
                  Ürünler yükleniyor.
                </td>
              </tr>
            ) : products.length === 0 ? (
              <tr>
                <td colSpan={9} className="empty-row">
                  Henüz import edilmiş ürün yok.
                </td>
              </tr>
            ) : (
              products.map((row) => {
                const classes = ['product-table-row'];
                if (row.id === selectedProductId) classes.push('selected');
                if (row.id === pulseId) classes.push('focus-pulse');
                const code = row.external_product_code || row.group_code || `#${row.id}`;
                const stop = (action: () => void) => (event: { stopPropagation: () => void }) => {
                  event.stopPropagation();
                  action();
                };
                return (
                  <tr
                    key={row.id}
                    ref={(element) => {
                      if (element) rowRefs.current.set(row.id, element);
                      else rowRefs.current.delete(row.id);
                    }}
                    className={classes.join(' ')}
                    data-product-id={row.id}
                    aria-selected={row.id === selectedProductId}
                    onClick={() => handleSelectProduct(row.id)}
                  >
                    <td>
                      <input
                        type="checkbox"
                        aria-label={`${row.name} seç`}
                        checked={ticked.has(row.id)}
                        onClick={(e) => e.stopPropagation()}
                        onChange={() => toggle(row.id)}
                      />
                    </td>
                    <td>
                      <div className="product-name-cell">
                        <ClippedText as="strong" text={row.name} />
                        {hasManagedDifference(row) && <span className="chip danger">Fark var</span>}
                      </div>
                      <ClippedText as="small" text={code} />
                      <ClippedText as="small" className="muted-text" text={`Kaynak ${row.supplier_name} / ${row.xml_source_name}`} />
                    </td>
                    <td>
                      <ClippedText text={row.brand ?? '-'} />
                      <ClippedText as="small" text={row.category_path ?? '-'} />
                    </td>
                    <td>{formatCount(row.variant_count)}</td>
                    <td>
                      <span className={stockTone(row.total_stock)}>{formatCount(row.total_stock)}</span>
                    </td>
                    <td>
                      <span className="text-wrap">{localPriceRange(row)}</span>
                    </td>
                    <td>
                      <MarketplaceSummary row={row} />
                    </td>
                    <td>
                      <span className={row.status === 'active' ? 'product-status-pill active' : 'product-status-pill passive'}>
                        {row.status === 'active' ? 'Aktif' : 'Pasif'}
                      </span>
                    </td>
                    <td>
                      <div className="row-actions">
                        {!readOnly && (
                          <button
                            type="button"
                            className="icon-table-action"
                            aria-label="Düzenle"
                            title="Düzenle"
                            onClick={stop(() => openProductDialog(row))}
                          >
                            <Pencil size={14} aria-hidden="true" />
                          </button>
                        )}
                        <button
                          type="button"
                          className="icon-table-action"
                          aria-label="Varyantlar"
                          title="Varyantlar"
                          onClick={stop(() => openVariantList(row))}
                        >
                          {readOnly ? <Eye size={14} aria-hidden="true" /> : <ListTree size={14} aria-hidden="true" />}
                        </button>
                        {!readOnly && (
                          <button
                            type="button"
                            className="icon-table-action"
                            aria-label="Varyant Ekle"
                            title="Varyant Ekle"
                            onClick={stop(() => openVariantDialog(row, null))}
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
                            disabled={deleting.running}
                            onClick={stop(() => openDelete([row.id]))}
                          >
                            <Trash2 size={14} aria-hidden="true" />
                          </button>
                        )}
                      </div>
                    </td>
                  </tr>
                );
              })
            )}
          </tbody>
        </table>
      </section>

      {pendingDelete.length > 0 && (
        <ConfirmDialog
          title="Ürün Sil"
          label="Ürün sil"
          message={
            <>
              <p className="text-wrap">
                {pendingDelete.length === 1
                  ? 'Seçili ürün ve bağlı varyantları silinecek.'
                  : `${pendingDelete.length} ürün ve bağlı varyantları silinecek.`}
              </p>
              <p className="text-wrap">
                Bu işlem ürün havuzundaki ürün, varyant, görsel ve pazaryeri hazırlık kayıtlarını kaldırır.
              </p>
            </>
          }
          confirmText="Sil"
          busyText="Siliniyor"
          tone="danger"
          busy={deleting.running}
          error={message?.text ?? null}
          onConfirm={() => void confirmDelete()}
          onCancel={() => setPendingDelete([])}
        />
      )}
      {dialog?.kind === 'product' && (
        <ProductDialog row={dialog.row} onClose={() => setDialog(null)} onSaved={afterSave} />
      )}
      {dialog?.kind === 'variant' && (
        <VariantDialog product={dialog.row} variant={dialog.variant} onClose={() => setDialog(null)} onSaved={afterSave} />
      )}
      {variantListRow && dialog === null && (
        <VariantListDialog
          product={variantListRow}
          editable={!readOnly}
          onEdit={(variant) => openVariantDialog(variantListRow, variant)}
          onClose={() => setVariantListRow(null)}
        />
      )}
    </section>
  );
}
