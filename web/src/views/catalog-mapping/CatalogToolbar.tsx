// The marketplace choice of the catalogue mapping, its cache counts and the catalogue sync
// with its progress.

import { ClippedText } from '../../components/ClippedText';
import { formatCount } from '../../format';
import { cacheSummaryText } from './catalogMapping';
import type { CatalogMappingState } from './useCatalogMapping';

export function CatalogToolbar({ mapping: m }: { mapping: CatalogMappingState }) {
  const marketplace = m.marketplaces.find((row) => row.id === m.marketplaceId) ?? null;
  const progress = m.isSyncingCatalog ? m.syncProgress : null;
  return (
    <section className="panel catalog-toolbar" aria-label="Pazaryeri seçimi">
      <label>
        Pazaryeri
        <select value={m.forms.selectedMarketplaceId} onChange={(e) => m.setForm('selectedMarketplaceId', e.target.value)}>
          {m.marketplaces.map((row) => (
            <option key={row.id} value={String(row.id)}>
              {row.name}
            </option>
          ))}
        </select>
      </label>
      <div className="catalog-toolbar-summary">
        <ClippedText as="strong" text={marketplace?.name ?? 'Pazaryeri yok'} />
        <span>{cacheSummaryText(m.marketplaceCategories.length, m.marketplaceBrands.length)}</span>
      </div>
      <button
        type="button"
        className="primary-action"
        disabled={m.isSyncingCatalog}
        onClick={() => void m.handleSyncMarketplaceCatalog()}
      >
        {m.isSyncingCatalog ? 'Güncelleniyor' : 'Kataloğu Güncelle'}
      </button>
      {m.isSyncingCatalog && (
        <div className="catalog-sync-progress" role="status" aria-label="Katalog önbelleği ilerlemesi">
          <span className="text-wrap">
            {progress
              ? `${progress.message} ${formatCount(progress.current)} / ${formatCount(progress.total)}`
              : 'Katalog okunuyor.'}
          </span>
          <progress max={100} value={progress ? Math.min(100, progress.percent) : undefined} />
        </div>
      )}
    </section>
  );
}
