// The option dictionary page: new options, new values of an option, and a card per
// option with its first values.

import { ClippedText } from '../../components/ClippedText';
import { CatalogPanel, submitted } from './CatalogPanel';
import { optionCardValues, selectedOptionText } from './localCatalog';
import type { LocalCatalogState } from './useLocalCatalog';

export function OptionsPage({ catalog }: { catalog: LocalCatalogState }) {
  const busy = catalog.isSavingLocalCatalog;
  const options = catalog.localOptions;
  const selected = selectedOptionText(catalog.localOptionValueOptionId, options);
  return (
    <div className="local-catalog-grid">
      <CatalogPanel title="Seçenek Sözlüğü">
        <form className="form-panel local-catalog-form" onSubmit={submitted(catalog.handleSaveLocalOption)}>
          <label>
            <span>Seçenek adı</span>
            <input
              value={catalog.localOptionName}
              placeholder="Örn. Renk, Beden, Boy"
              required
              onChange={(e) => catalog.setLocalOptionName(e.target.value)}
            />
          </label>
          <button type="submit" className="primary-action" disabled={busy}>
            Seçenek Kaydet
          </button>
        </form>
        <form className="form-panel local-catalog-form" onSubmit={submitted(catalog.handleSaveLocalOptionValue)}>
          <label>
            <span>Seçenek</span>
            <select aria-label="Seçenek" required value={selected} onChange={(e) => catalog.setLocalOptionValueOptionId(e.target.value)}>
              {options.length === 0 && <option value="">Seçenek yok</option>}
              {options.map((o) => (
                <option key={o.id} value={String(o.id)}>
                  {o.name}
                </option>
              ))}
            </select>
          </label>
          <label>
            <span>Değer</span>
            <input
              value={catalog.localOptionValueName}
              placeholder="Örn. Siyah, M, 42"
              required
              onChange={(e) => catalog.setLocalOptionValueName(e.target.value)}
            />
          </label>
          <button type="submit" className="primary-action" disabled={busy || options.length === 0}>
            Değer Kaydet
          </button>
        </form>
      </CatalogPanel>
      <CatalogPanel title="Seçenekler ve Değerler">
        {options.length === 0 ? (
          <p className="empty-state">Henüz seçenek yok.</p>
        ) : (
          <div className="local-option-grid">
            {options.map((option) => (
              <article key={option.id} className="local-option-card" data-testid={`option-card-${option.id}`}>
                <h3>
                  <ClippedText text={option.name} />
                </h3>
                <span className="muted-text">{option.value_count} değer</span>
                <ul className="local-option-values" aria-label={`${option.name} değerleri`}>
                  {optionCardValues(catalog.localOptionValues, option.id).map((v) => (
                    <li key={v.id}>
                      <ClippedText text={v.value} />
                    </li>
                  ))}
                </ul>
              </article>
            ))}
          </div>
        )}
      </CatalogPanel>
    </div>
  );
}
