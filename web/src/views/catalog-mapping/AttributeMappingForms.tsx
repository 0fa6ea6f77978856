// The forms that map a source field onto a marketplace category's attribute and a source
// value onto one of that attribute's values, with the first cached values listed.

import type { Ref } from 'react';
import { ClippedText } from '../../components/ClippedText';
import { SOURCE_FIELDS, attributeLabel, attributeOriginText, categoryLabel, encodeAttributeValue } from './catalogMapping';
import { MappingForm, submitted } from './MappingParts';
import type { CatalogMappingState } from './useCatalogMapping';

export function AttributeMappingForm(props: { mapping: CatalogMappingState; focused: boolean; formRef: Ref<HTMLFormElement> }) {
  const { mapping: m } = props;
  const { attributeCategory, attributeTarget } = m.forms;
  const origin = attributeOriginText(m.attributes);
  return (
    <MappingForm title="Özellik Eşleştir" focused={props.focused} onSubmit={m.handleSaveAttributeMapping} formRef={props.formRef}>
      <label>
        Pazaryeri kategori
        <select required value={attributeCategory} onChange={(e) => m.chooseAttributeCategory(e.target.value)}>
          {m.marketplaceCategories.length === 0 && <option value="">Kategori önbelleği boş</option>}
          {m.marketplaceCategories.map((c) => (
            <option key={c.id} value={c.marketplace_category_id}>
              {categoryLabel(c)}
            </option>
          ))}
        </select>
      </label>
      <label>
        Kaynak alan
        <select value={m.forms.attributeSourceField} onChange={(e) => m.setForm('attributeSourceField', e.target.value)}>
          {SOURCE_FIELDS.map((f) => (
            <option key={f.value} value={f.value}>
              {f.label}
            </option>
          ))}
        </select>
      </label>
      <label>
        Pazaryeri özelliği
        <select required value={attributeTarget} onChange={(e) => void m.chooseAttribute(e.target.value)}>
          {m.attributes.length === 0 && <option value="">Özellik önbelleği boş</option>}
          {m.attributes.map((a) => (
            <option key={a.id} value={a.marketplace_attribute_id}>
              {attributeLabel(a)}
            </option>
          ))}
        </select>
      </label>
      {origin && <ClippedText className="muted-text attribute-origin" text={origin} />}
      <button
        type="submit"
        className="primary-action"
        disabled={m.marketplaceId === null || attributeCategory === '' || attributeTarget === ''}
      >
        Kaydet
      </button>
    </MappingForm>
  );
}

export function AttributeValueForm({ mapping: m }: { mapping: CatalogMappingState }) {
  return (
    <section className="panel catalog-mapping-form" aria-label="Özellik Değerleri">
      <h2>Özellik Değerleri</h2>
      <form className="catalog-value-form" onSubmit={submitted(m.handleSaveAttributeValueMapping)}>
        <label>
          Kaynak değer
          <input
            required
            value={m.forms.attributeSourceValue}
            placeholder="Örn. Lacivert"
            onChange={(e) => m.setForm('attributeSourceValue', e.target.value)}
          />
        </label>
        <label>
          Değer ara
          <input
            type="search"
            value={m.forms.attributeValueSearch}
            placeholder="Örn. Siyah"
            disabled={m.forms.attributeTarget === ''}
            onChange={(e) => m.setForm('attributeValueSearch', e.target.value)}
          />
        </label>
        <label>
          Pazaryeri değeri
          <select
            required
            value={m.forms.attributeMarketplaceValue}
            onChange={(e) => m.setForm('attributeMarketplaceValue', e.target.value)}
          >
            {m.attributeValues.length === 0 && (
              <option value="">{m.forms.attributeValueSearch.trim() === '' ? 'Değer önbelleği boş' : 'Eşleşen değer yok'}</option>
            )}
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
          disabled={m.forms.attributeTarget === '' || m.attributeValues.length === 0}
        >
          Değeri Kaydet
        </button>
      </form>
      {m.attributeValues.length === 0 ? (
        <p className="muted-text">Seçili özellik için değer önbelleği boş.</p>
      ) : (
        <table className="mapping-list-table">
          <thead>
            <tr>
              <th>Değer ID</th>
              <th>Değer</th>
              <th>Sadeleştirilmiş</th>
            </tr>
          </thead>
          <tbody>
            {m.attributeValues.slice(0, 8).map((v) => (
              <tr key={v.id}>
                <td>
                  <ClippedText text={v.marketplace_value_id ?? '-'} />
                </td>
                <td>
                  <ClippedText text={v.value_name} />
                </td>
                <td>
                  <ClippedText text={v.normalized_value ?? '-'} />
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </section>
  );
}
