// The pool's filter form: the XML source and health chips, search, status and the
// marketplace state. Submitting reloads the list.

import type { FormEvent } from 'react';
import { ClippedText } from '../../components/ClippedText';
import { MARKETPLACE_FILTERS } from './productPool';
import { ISSUE_LABELS } from './productSummary';
import type { ProductsState } from './useProducts';

interface Props {
  pool: ProductsState;
  productSearch: string;
  productStatus: string;
  setProductSearch: (search: string) => void;
  setProductStatus: (status: string) => void;
}

export function ProductPoolFilters({ pool, productSearch, productStatus, setProductSearch, setProductStatus }: Props) {
  const submit = (event: FormEvent) => {
    event.preventDefault();
    void pool.refreshProducts();
  };
  return (
    <form className="panel product-toolbar product-pool-toolbar" onSubmit={submit}>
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
          value={productSearch}
          placeholder="Ürün, marka, kategori, tedarikçi veya kod"
          onChange={(e) => setProductSearch(e.target.value)}
        />
      </label>
      <label>
        Durum
        <select value={productStatus} onChange={(e) => setProductStatus(e.target.value)}>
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
      <button type="submit" className="primary-action secondary" disabled={pool.isLoadingProducts}>
        Uygula
      </button>
    </form>
  );
}
