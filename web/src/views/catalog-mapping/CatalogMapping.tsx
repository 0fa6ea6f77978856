// The catalogue mapping view: the product pool's categories, brands, fields and values
// mapped onto one marketplace's catalogue cache, which "Katalog Cache" refreshes.

import { useEffect, useRef } from 'react';
import { MetricCard } from '../../components/MetricCard';
import { AttributeMappingForm, AttributeValueForm } from './AttributeMappingForms';
import { CatalogToolbar } from './CatalogToolbar';
import { cacheCountText, focusMessage } from './catalogMapping';
import { SavedMappings } from './SavedMappings';
import { BrandMappingForm, CategoryMappingForm } from './SourceMappingForms';
import type { CatalogMappingState } from './useCatalogMapping';
import { useFormFocus } from './useFormFocus';
import './catalogMapping.css';

export function CatalogMapping({ mapping }: { mapping: CatalogMappingState }) {
  const m = mapping;
  const forms = { brand: useRef<HTMLFormElement>(null), category: useRef<HTMLFormElement>(null), attribute: useRef<HTMLFormElement>(null) };
  const focus = m.catalogFocusTarget;
  const { clearCatalogFocusTarget, reloadMarketplaceData } = m;

  // Entering the view loads the chosen marketplace's lists afresh.
  useEffect(() => reloadMarketplaceData(), [reloadMarketplaceData]);

  const highlight = useFormFocus(forms, focus?.requestedAt, focus?.kind, clearCatalogFocusTarget);

  return (
    <>
      <header className="topbar">
        <div>
          <h1>Katalog Eşleştirme</h1>
          <p className="text-wrap">
            Pazaryeri marka ve kategori zorunlulukları için kaynak değerlerini hedef katalog değerleriyle eşleştirin.
          </p>
        </div>
        <button type="button" className="ghost-action" onClick={() => void m.refreshCatalogMappings()}>
          Yenile
        </button>
      </header>
      <CatalogMetrics mapping={m} />
      <CatalogMessage mapping={m} />
      <CatalogToolbar mapping={m} />
      <div className="catalog-mapping-grid">
        <CategoryMappingForm mapping={m} focused={highlight === 'category'} formRef={forms.category} />
        <BrandMappingForm mapping={m} focused={highlight === 'brand'} formRef={forms.brand} />
        <AttributeMappingForm mapping={m} focused={highlight === 'attribute'} formRef={forms.attribute} />
        <AttributeValueForm mapping={m} />
      </div>
      <SavedMappings mapping={m} />
    </>
  );
}

function CatalogMetrics({ mapping: m }: { mapping: CatalogMappingState }) {
  return (
    <section className="metrics-grid" aria-label="Katalog eşleştirme metrikleri">
      <MetricCard label="Pazaryeri" value={m.marketplaces.length} note="Yerel katalog hedefleri" />
      <MetricCard label="Kaynak Kategori" value={m.sourceCategories.length} note="Ürün havuzundan çıkarıldı" />
      <MetricCard label="Kaynak Marka" value={m.sourceBrands.length} note="Ürün havuzundan çıkarıldı" />
      <MetricCard
        label="Katalog Önbelleği"
        value={cacheCountText(m.marketplaceCategories.length, m.marketplaceBrands.length)}
        note="Seçili pazaryeri kategori/marka"
      />
    </section>
  );
}

/** The outcome of the last save or sync, or the note of a jump from another view. */
function CatalogMessage({ mapping: m }: { mapping: CatalogMappingState }) {
  const focus = m.catalogFocusTarget;
  const message = focus ? { text: focusMessage(focus), tone: 'success' as const } : m.catalogMessage;
  if (!message) return null;
  return (
    <div
      className={`inline-message text-wrap${focus ? ' catalog-focus-message' : ''}${message.tone === 'danger' ? ' danger' : ''}`}
      role={message.tone === 'danger' ? 'alert' : 'status'}
      data-testid="catalog-mapping-message"
    >
      {message.text}
    </div>
  );
}
