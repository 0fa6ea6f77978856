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

interface SourceTargetFormProps extends FormProps {
  title: string;
  onSubmit: CatalogMappingState['handleSaveCategoryMapping'];
  source: { label: string; value: string; onChange: (value: string) => void; empty: string; values: { value: string; count: number }[] };
  target: {
    label: string;
    value: string;
    onChange: (value: string) => void;
    placeholder: string;
    listId: string;
    suggestions: { key: number; value: string; label: string }[];
  };
}

// One source value chosen from the products' own, one marketplace value typed with suggestions.
function SourceTargetForm({ mapping: m, focused, formRef, title, onSubmit, source, target }: SourceTargetFormProps) {
  return (
    <MappingForm title={title} focused={focused} onSubmit={onSubmit} formRef={formRef}>
      <label>
        {source.label}
        <select required value={source.value} title={source.value || undefined} onChange={(e) => source.onChange(e.target.value)}>
          {source.values.length === 0 && <option value="">{source.empty}</option>}
          {source.values.map((s) => (
            <option key={s.value} value={s.value}>
              {`${s.value} (${s.count})`}
            </option>
          ))}
        </select>
      </label>
      <label>
        {target.label}
        <input
          required
          list={target.listId}
          value={target.value}
          placeholder={target.placeholder}
          onChange={(e) => target.onChange(e.target.value)}
        />
        <datalist id={target.listId}>
          {target.suggestions.map((s) => (
            <option key={s.key} value={s.value} label={s.label} />
          ))}
        </datalist>
      </label>
      <button type="submit" className="primary-action" disabled={m.marketplaceId === null}>
        Kaydet
      </button>
    </MappingForm>
  );
}

export function CategoryMappingForm(props: FormProps) {
  const m = props.mapping;
  return (
    <SourceTargetForm
      {...props}
      title="Kategori Eşleştir"
      onSubmit={m.handleSaveCategoryMapping}
      source={{
        label: 'Kaynak kategori',
        value: m.forms.categorySource,
        onChange: (value) => m.setForm('categorySource', value),
        empty: 'Ürün kategorisi yok',
        values: m.sourceCategories.map((c) => ({ value: c.category_path, count: c.product_count })),
      }}
      target={{
        label: 'Pazaryeri kategori ID / adı',
        value: m.forms.categoryTarget,
        onChange: (value) => m.setForm('categoryTarget', value),
        placeholder: 'Örn. TY-12345 / Kadın Giyim',
        listId: 'catalog-category-targets',
        suggestions: m.categorySuggestions.map((c) => ({ key: c.id, value: c.marketplace_category_id, label: categoryLabel(c) })),
      }}
    />
  );
}

export function BrandMappingForm(props: FormProps) {
  const m = props.mapping;
  return (
    <SourceTargetForm
      {...props}
      title="Marka Eşleştir"
      onSubmit={m.handleSaveBrandMapping}
      source={{
        label: 'Kaynak marka',
        value: m.forms.brandSource,
        onChange: (value) => m.setForm('brandSource', value),
        empty: 'Ürün markası yok',
        values: m.sourceBrands.map((b) => ({ value: b.brand, count: b.product_count })),
      }}
      target={{
        label: 'Pazaryeri marka ID / adı',
        value: m.forms.brandTarget,
        onChange: (value) => m.setForm('brandTarget', value),
        placeholder: 'Örn. TY-BRAND-99 / Nike',
        listId: 'catalog-brand-targets',
        suggestions: m.brandSuggestions.map((b) => ({ key: b.id, value: b.marketplace_brand_id, label: b.name })),
      }}
    />
  );
}
