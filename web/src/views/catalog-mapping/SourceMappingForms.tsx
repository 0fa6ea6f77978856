// The forms that map a source category or a source brand onto a marketplace's own, with
// the typed target's suggestions from the catalogue cache.

import type { Ref } from 'react';
import { categoryLabel } from './catalogMapping';
import { MappingForm } from './MappingParts';
import type { CatalogMappingState } from './useCatalogMapping';

interface FormProps {
  mapping: CatalogMappingState;
  focused: boolean;
  formRef: Ref<HTMLFormElement>;
}

export function CategoryMappingForm({ mapping: m, focused, formRef }: FormProps) {
  return (
    <MappingForm title="Kategori Eşleştir" focused={focused} onSubmit={m.handleSaveCategoryMapping} formRef={formRef}>
      <label>
        Kaynak kategori
        <select
          required
          value={m.forms.categorySource}
          title={m.forms.categorySource || undefined}
          onChange={(e) => m.setForm('categorySource', e.target.value)}
        >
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
          value={m.forms.categoryTarget}
          placeholder="Örn. TY-12345 / Kadın Giyim"
          onChange={(e) => m.setForm('categoryTarget', e.target.value)}
        />
        <datalist id="catalog-category-targets">
          {m.categorySuggestions.map((c) => (
            <option key={c.id} value={c.marketplace_category_id} label={categoryLabel(c)} />
          ))}
        </datalist>
      </label>
      <button type="submit" className="primary-action" disabled={m.marketplaceId === null}>
        Kaydet
      </button>
    </MappingForm>
  );
}

export function BrandMappingForm({ mapping: m, focused, formRef }: FormProps) {
  return (
    <MappingForm title="Marka Eşleştir" focused={focused} onSubmit={m.handleSaveBrandMapping} formRef={formRef}>
      <label>
        Kaynak marka
        <select required value={m.forms.brandSource} onChange={(e) => m.setForm('brandSource', e.target.value)}>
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
          value={m.forms.brandTarget}
          placeholder="Örn. TY-BRAND-99 / Nike"
          onChange={(e) => m.setForm('brandTarget', e.target.value)}
        />
        <datalist id="catalog-brand-targets">
          {m.brandSuggestions.map((b) => (
            <option key={b.id} value={b.marketplace_brand_id} label={b.name} />
          ))}
        </datalist>
      </label>
      <button type="submit" className="primary-action" disabled={m.marketplaceId === null}>
        Kaydet
      </button>
    </MappingForm>
  );
}
