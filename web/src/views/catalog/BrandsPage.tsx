// The brands page: the new-brand form and the brand table with in-place renaming.

import type { LocalBrandRow } from '../../api/catalog';
import { ClippedText } from '../../components/ClippedText';
import { EditableTable } from '../../components/EditableTable';
import { CatalogPanel, submitted } from './CatalogPanel';
import type { PendingDelete } from './localCatalog';
import type { LocalCatalogState } from './useLocalCatalog';

interface Props {
  catalog: LocalCatalogState;
  onDelete: (pending: PendingDelete) => void;
}

export function BrandsPage({ catalog, onDelete }: Props) {
  const busy = catalog.isSavingLocalCatalog;
  return (
    <div className="local-catalog-grid local-catalog-grid-full">
      <CatalogPanel
        title="Marka Ekle"
        action={
          <button
            type="button"
            className="ghost-action"
            disabled={catalog.isSyncingTrendyolBrands || busy}
            onClick={() => void catalog.handleSyncTrendyolBrandsToLocal()}
          >
            {catalog.isSyncingTrendyolBrands ? 'Güncelleniyor' : 'Trendyol Markalarını Güncelle'}
          </button>
        }
      >
        <form className="form-panel local-catalog-form" onSubmit={submitted(catalog.handleSaveLocalBrand)}>
          <label>
            <span>Marka adı</span>
            <input
              value={catalog.localBrandName}
              placeholder="Örn. Nike"
              required
              onChange={(e) => catalog.setLocalBrandName(e.target.value)}
            />
          </label>
          <button type="submit" className="primary-action" disabled={busy}>
            Kaydet
          </button>
        </form>
      </CatalogPanel>
      <CatalogPanel title="Markalar">
        <EditableTable<LocalBrandRow, string>
          className="local-catalog-table"
          rows={catalog.localBrands}
          headings={['Marka', 'Ürün', 'İşlem']}
          emptyText="Henüz marka yok."
          busy={busy}
          rowId={(brand) => brand.id}
          rowTestId={(brand) => `brand-row-${brand.id}`}
          rowCount={(brand) => brand.product_count}
          renderText={(brand) => <ClippedText text={brand.name} />}
          draftOf={(brand) => brand.name}
          renderEditor={(_, name, setName) => (
            <input aria-label="Marka adı düzenle" value={name} onChange={(e) => setName(e.target.value)} />
          )}
          onSave={(brand, name) => catalog.handleUpdateLocalBrand(brand.id, name)}
          onDelete={(brand) => onDelete({ kind: 'brand', id: brand.id, label: brand.name })}
        />
      </CatalogPanel>
    </div>
  );
}
