// The catalogue mapping view: the product pool's categories, brands, fields and values
// mapped onto one marketplace's catalogue cache, which "Katalog Cache" refreshes.

import { useEffect, useRef } from 'react';
import { ClippedText } from '../../components/ClippedText';
import { MetricCard } from '../../components/MetricCard';
import { formatCount } from '../../format';
import {
  SOURCE_FIELDS,
  attributeLabel,
  cacheSummaryText,
  attributeMappingType,
  categoryLabel,
  encodeAttributeValue,
  focusMessage,
  sourceFieldLabel,
} from './catalogMapping';
import { MappingForm, MappingTable, submitted } from './MappingParts';
import type { CatalogMappingState } from './useCatalogMapping';
import { useFormFocus } from './useFormFocus';
import './catalogMapping.css';

export function CatalogMapping({ mapping }: { mapping: CatalogMappingState }) {
  const m = mapping;
  const marketplace = m.marketplaces.find((row) => row.id === m.marketplaceId) ?? null;
  const noMarketplace = m.marketplaceId === null;
  const forms = { brand: useRef<HTMLFormElement>(null), category: useRef<HTMLFormElement>(null), attribute: useRef<HTMLFormElement>(null) };
  const focus = m.catalogFocusTarget;
  const { clearCatalogFocusTarget, reloadMarketplaceData } = m;

  // Entering the view loads the chosen marketplace's lists afresh.
  useEffect(() => reloadMarketplaceData(), [reloadMarketplaceData]);

  const highlight = useFormFocus(forms, focus?.requestedAt, focus?.kind, clearCatalogFocusTarget);

  const message = focus ? { text: focusMessage(focus), tone: 'success' as const } : m.catalogMessage;
  const progress = m.isSyncingCatalog ? m.syncProgress : null;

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
      <section className="metrics-grid" aria-label="Katalog eşleştirme metrikleri">
        <MetricCard label="Pazaryeri" value={m.marketplaces.length} note="Yerel katalog hedefleri" />
        <MetricCard label="Kaynak Kategori" value={m.sourceCategories.length} note="Ürün havuzundan çıkarıldı" />
        <MetricCard label="Kaynak Marka" value={m.sourceBrands.length} note="Ürün havuzundan çıkarıldı" />
        <MetricCard
          label="Cache Katalog"
          value={m.marketplaceCategories.length + m.marketplaceBrands.length}
          note="Seçili pazaryeri kategori/marka"
        />
      </section>
      {message && (
        <div
          className={`inline-message text-wrap${focus ? ' catalog-focus-message' : ''}${message.tone === 'danger' ? ' danger' : ''}`}
          role={message.tone === 'danger' ? 'alert' : 'status'}
          data-testid="catalog-mapping-message"
        >
          {message.text}
        </div>
      )}
      <section className="panel catalog-toolbar" aria-label="Pazaryeri seçimi">
        <label>
          Pazaryeri
          <select value={m.selectedMarketplaceId} onChange={(e) => m.setSelectedMarketplaceId(e.target.value)}>
            {m.marketplaces.map((row) => (
              <option key={row.id} value={String(row.id)}>
                {row.name}
              </option>
            ))}
          </select>
        </label>
        <div className="catalog-toolbar-summary">
          <ClippedText as="strong" text={marketplace?.name ?? 'Pazaryeri yok'} />
          <span>
            {cacheSummaryText(m.marketplaceCategories.length, m.marketplaceBrands.length)}
          </span>
        </div>
        <button
          type="button"
          className="primary-action"
          disabled={m.isSyncingCatalog}
          onClick={() => void m.handleSyncMarketplaceCatalog()}
        >
          {m.isSyncingCatalog ? 'Güncelleniyor' : 'Katalog Cache'}
        </button>
        {m.isSyncingCatalog && (
          <div className="catalog-sync-progress" role="status" aria-label="Katalog önbelleği ilerlemesi">
            <span className="text-wrap">{progress ? `${progress.message} ${formatCount(progress.current)} / ${formatCount(progress.total)}` : 'Katalog okunuyor.'}</span>
            <progress max={100} value={progress ? Math.min(100, progress.percent) : undefined} />
          </div>
        )}
      </section>
      <div className="catalog-mapping-grid">
        <MappingForm title="Kategori Eşleştir" focused={highlight === 'category'} onSubmit={m.handleSaveCategoryMapping} formRef={forms.category}>
          <label>
            Kaynak kategori
            <select required value={m.categorySourceValue} title={m.categorySourceValue || undefined} onChange={(e) => m.setCategorySourceValue(e.target.value)}>
              {m.sourceCategories.length === 0 && <option value="">Ürün kategorisi yok</option>}
              {m.sourceCategories.map((c) => (
                <option key={c.category_path} value={c.category_path}>
                  {`${c.category_path} (${c.product_count})`}
                </option>
              ))}
            </select>
          </label>
          <label>
            Pazaryeri kategori ID / adı
            <input
              required
              list="catalog-category-targets"
              value={m.categoryTargetValue}
              placeholder="Örn. TY-12345 / Kadın Giyim"
              onChange={(e) => m.setCategoryTargetValue(e.target.value)}
            />
            <datalist id="catalog-category-targets">
              {m.categorySuggestions.map((c) => (
                <option key={c.id} value={c.marketplace_category_id} label={categoryLabel(c)} />
              ))}
            </datalist>
          </label>
          <button type="submit" className="primary-action" disabled={noMarketplace}>
            Kaydet
          </button>
        </MappingForm>
        <MappingForm title="Marka Eşleştir" focused={highlight === 'brand'} onSubmit={m.handleSaveBrandMapping} formRef={forms.brand}>
          <label>
            Kaynak marka
            <select required value={m.brandSourceValue} onChange={(e) => m.setBrandSourceValue(e.target.value)}>
              {m.sourceBrands.length === 0 && <option value="">Ürün markası yok</option>}
              {m.sourceBrands.map((b) => (
                <option key={b.brand} value={b.brand}>
                  {`${b.brand} (${b.product_count})`}
                </option>
              ))}
            </select>
          </label>
          <label>
            Pazaryeri marka ID / adı
            <input
              required
              list="catalog-brand-targets"
              value={m.brandTargetValue}
              placeholder="Örn. TY-BRAND-99 / Nike"
              onChange={(e) => m.setBrandTargetValue(e.target.value)}
            />
            <datalist id="catalog-brand-targets">
              {m.brandSuggestions.map((b) => (
                <option key={b.id} value={b.marketplace_brand_id} label={b.name} />
              ))}
            </datalist>
          </label>
          <button type="submit" className="primary-action" disabled={noMarketplace}>
            Kaydet
          </button>
        </MappingForm>
        <MappingForm title="Attribute Eşleştir" focused={highlight === 'attribute'} onSubmit={m.handleSaveAttributeMapping} formRef={forms.attribute}>
          <label>
            Pazaryeri kategori
            <select required value={m.attributeCategoryValue} onChange={(e) => m.handleAttributeCategoryChange(e.target.value)}>
              {m.marketplaceCategories.length === 0 && <option value="">Kategori cache yok</option>}
              {m.marketplaceCategories.map((c) => (
                <option key={c.id} value={c.marketplace_category_id}>
                  {categoryLabel(c)}
                </option>
              ))}
            </select>
          </label>
          <label>
            Kaynak alan
            <select value={m.attributeSourceField} onChange={(e) => m.setAttributeSourceField(e.target.value)}>
              {SOURCE_FIELDS.map((f) => (
                <option key={f.value} value={f.value}>
                  {f.label}
                </option>
              ))}
            </select>
          </label>
          <label>
            Pazaryeri attribute
            <select required value={m.attributeTargetValue} onChange={(e) => void m.handleAttributeTargetChange(e.target.value)}>
              {m.attributes.length === 0 && <option value="">Attribute cache yok</option>}
              {m.attributes.map((a) => (
                <option key={a.id} value={a.marketplace_attribute_id}>
                  {attributeLabel(a)}
                </option>
              ))}
            </select>
          </label>
          <button
            type="submit"
            className="primary-action"
            disabled={noMarketplace || m.attributeCategoryValue === '' || m.attributeTargetValue === ''}
          >
            Kaydet
          </button>
        </MappingForm>
        <section className="panel catalog-mapping-form" aria-label="Attribute Değerleri">
          <h2>Attribute Değerleri</h2>
          <form className="catalog-value-form" onSubmit={submitted(m.handleSaveAttributeValueMapping)}>
            <label>
              Kaynak değer
              <input
                required
                value={m.attributeSourceValue}
                placeholder="Örn. Lacivert"
                onChange={(e) => m.setAttributeSourceValue(e.target.value)}
              />
            </label>
            <label>
              Pazaryeri value
              <select required value={m.attributeMarketplaceValue} onChange={(e) => m.setAttributeMarketplaceValue(e.target.value)}>
                {m.attributeValues.length === 0 && <option value="">Value cache yok</option>}
                {m.attributeValues.map((v) => (
                  <option key={v.id} value={encodeAttributeValue(v)}>
                    {v.value_name}
                  </option>
                ))}
              </select>
            </label>
            <button
              type="submit"
              className="primary-action"
              disabled={m.attributeTargetValue === '' || m.attributeValues.length === 0}
            >
              Value Kaydet
            </button>
          </form>
          {m.attributeValues.length === 0 ? (
            <p className="muted-text">Seçili attribute için value cache yok.</p>
          ) : (
            <table className="mapping-list-table">
              <thead>
                <tr>
                  <th>Value ID</th>
                  <th>Değer</th>
                  <th>Normalize</th>
                </tr>
              </thead>
              <tbody>
                {m.attributeValues.slice(0, 8).map((v) => (
                  <tr key={v.id}>
                    <td><ClippedText text={v.marketplace_value_id ?? '-'} /></td>
                    <td><ClippedText text={v.value_name} /></td>
                    <td><ClippedText text={v.normalized_value ?? '-'} /></td>
                  </tr>
                ))}
              </tbody>
            </table>
          )}
        </section>
      </div>
      <div className="catalog-mapping-grid">
        <MappingTable
          title="Kategori Eşleşmeleri"
          headings={['Kaynak', 'Hedef', 'Durum']}
          empty="Henüz kategori eşleştirmesi yok."
          rows={m.categoryMappings.map((r) => [r.source_category_path, r.marketplace_category_id, r.is_active === 1 ? 'active' : 'passive'])}
        />
        <MappingTable
          title="Marka Eşleşmeleri"
          headings={['Kaynak', 'Hedef', 'Onay']}
          empty="Henüz marka eşleştirmesi yok."
          rows={m.brandMappings.map((r) => [r.source_brand, r.marketplace_brand_id, r.is_approved === 1 ? 'approved' : 'pending'])}
        />
        <MappingTable
          title="Value Eşleşmeleri"
          headings={['Kaynak Değer', 'Pazaryeri Value', 'Attribute']}
          empty="Henüz value eşleştirmesi yok."
          rows={m.valueMappings.map((r) => [
            r.source_value,
            r.marketplace_value_name,
            r.marketplace_attribute_name || r.marketplace_attribute_id,
          ])}
        />
        <MappingTable
          title="Attribute Eşleşmeleri"
          headings={['Kaynak Alan', 'Attribute', 'Tip']}
          empty="Henüz attribute eşleştirmesi yok."
          rows={m.attributeMappings.map((r) => [
            sourceFieldLabel(r.source_field),
            r.marketplace_attribute_name || r.marketplace_attribute_id,
            attributeMappingType(r),
          ])}
        />
      </div>
    </>
  );
}
