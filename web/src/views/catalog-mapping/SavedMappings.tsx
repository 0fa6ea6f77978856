// The chosen marketplace's saved category, brand, value and attribute mappings.

import { attributeMappingType, sourceFieldLabel } from './catalogMapping';
import { MappingTable } from './MappingParts';
import type { CatalogMappingState } from './useCatalogMapping';

export function SavedMappings({ mapping: m }: { mapping: CatalogMappingState }) {
  return (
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
        rows={m.brandMappings.map((r) => [r.source_brand, r.marketplace_brand_id, r.is_approved === 1 ? 'Onaylı' : 'Onay bekliyor'])}
      />
      <MappingTable
        title="Değer Eşleşmeleri"
        headings={['Kaynak Değer', 'Pazaryeri Değeri', 'Özellik']}
        empty="Henüz value eşleştirmesi yok."
        rows={m.valueMappings.map((r) => [
          r.source_value,
          r.no_longer_listed === 1 ? `${r.marketplace_value_name} · Son eşitlemede listelenmiyor` : r.marketplace_value_name,
          r.marketplace_attribute_name || r.marketplace_attribute_id,
        ])}
      />
      <MappingTable
        title="Özellik Eşleşmeleri"
        headings={['Kaynak Alan', 'Özellik', 'Tip']}
        empty="Henüz özellik eşleştirmesi yok."
        rows={m.attributeMappings.map((r) => [
          sourceFieldLabel(r.source_field),
          r.marketplace_attribute_name || r.marketplace_attribute_id,
          attributeMappingType(r),
        ])}
      />
    </div>
  );
}
