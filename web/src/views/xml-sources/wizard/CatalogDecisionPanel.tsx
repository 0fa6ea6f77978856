// The three catalogue decision steps: categories, brands (with the bulk binding) and
// options. Each category or brand row can search the local catalogue.

import { useState } from 'react';
import { formatCount } from '../../../format';
import {
  categoryLeaf,
  keepsNewEntry,
  pendingSuggestion,
  scoreLabel,
  scoreTone,
  suggestionLine,
  type CatalogKind,
} from './catalogDecisions';
import type { XmlOptionMatchSuggestion, XmlValueMatchSuggestion } from '../../../api/xmlCatalogMatches';
import type { XmlWizardState } from './useXmlWizard';
import { useCatalogSearch, type SearchHit } from './useCatalogSearch';
import { STEP_HINTS, STEP_TITLES } from './wizardSteps';

function CategoryLabel({ label }: { label: string }) {
  const leaf = categoryLeaf(label);
  return (
    <span className="catalog-target-label">
      <strong className="text-wrap">{leaf}</strong>
      {leaf !== label && <small className="text-wrap">{label}</small>}
    </span>
  );
}

function DecisionRow({ wizard, kind, item }: { wizard: XmlWizardState; kind: CatalogKind; item: XmlValueMatchSuggestion }) {
  const [open, setOpen] = useState(false);
  const [query, setQuery] = useState('');
  const { hits, searching } = useCatalogSearch(kind, open, query);
  const confirmed = (kind === 'categories' ? wizard.confirmedXmlCategorySources : wizard.confirmedXmlBrandSources).includes(
    item.source_value,
  );
  const isCategory = kind === 'categories';
  const decisions = wizard.xmlCatalogDecisions;
  // A target the seller set; a new entry chosen (or stored) replaces the suggestion.
  const chosen = decisions.chosen[kind].includes(item.source_value);
  const keepsNew = keepsNewEntry(decisions, kind, item);
  const suggestion = pendingSuggestion(decisions, kind, item);
  const tone = confirmed ? 'confirmed' : item.matched_id === null ? scoreTone(item.score) : 'review';
  const badgeScore = confirmed ? 100 : item.score;
  const badgeText = confirmed ? 'Onaylandı' : chosen ? 'Seçim yapıldı' : scoreLabel(item.score);
  const firstSuggestion = item.suggestions[0]?.label ?? null;
  const shown = item.matched_label ?? (keepsNew ? null : firstSuggestion) ?? 'Yeni kayıt aç';
  const suggestedOnly = !confirmed && suggestion !== null;
  const choose = (id: string, label?: string) => {
    wizard.handleXmlCatalogMatchChange(kind, item.source_value, id, label);
    setOpen(false);
    setQuery('');
  };
  const blankList: SearchHit[] = isCategory
    ? wizard.localCategories.slice(0, 12).map((entry) => ({ id: entry.id, label: entry.full_path }))
    : wizard.localBrands.slice(0, 12).map((entry) => ({ id: entry.id, label: entry.name }));
  const listed = query.trim() === '' ? blankList : (hits ?? []);
  return (
    <div className={`catalog-match-row catalog-match-row-split ${tone}`} data-testid="catalog-match-row">
      {kind === 'brands' && (
        <input
          type="checkbox"
          className="catalog-bulk-check"
          aria-label={`${item.source_value} toplu bağlama`}
          checked={wizard.selectedXmlBrandSources.includes(item.source_value)}
          onChange={() => wizard.toggleXmlBrandSelection(item.source_value)}
        />
      )}
      <div className="catalog-match-source">
        <small>{isCategory ? "XML'den gelen kategori" : "XML'den gelen marka"}</small>
        <strong className="text-wrap">{item.source_value}</strong>
        <span className="muted-text">{formatCount(item.product_count)} ürün bu değerle gelecek</span>
      </div>
      <div className="catalog-match-target">
        <small>{isCategory ? 'Velmora kategorisi - Trendyol ana katalog' : 'Velmora markası - Trendyol ana katalog'}</small>
        <span className={`status-pill catalog-score ${scoreTone(badgeScore)}`}>
          {badgeText}
          {!confirmed && ` ${item.score}`}
        </span>
        {isCategory ? <CategoryLabel label={shown} /> : <strong className="text-wrap">{shown}</strong>}
        {confirmed && <small>Kullanıcı tarafından onaylandı.</small>}
        {!confirmed && chosen && <small>Seçilen kategori/marka onay bekliyor.</small>}
        {suggestedOnly && <small>Öneri, onaylaman gerekiyor</small>}
      </div>
      <div className="catalog-match-actions">
        <button type="button" className="ghost-action" aria-expanded={open} onClick={() => setOpen(!open)}>
          Değiştir
        </button>
        <button
          type="button"
          className="small-action catalog-approve-action"
          onClick={() => wizard.handleXmlCatalogMatchApprove(kind, item.source_value)}
        >
          {confirmed ? 'Onaylandı' : 'Onayla'}
        </button>
      </div>
      {open ? (
        <div className="catalog-match-search">
          <input
            autoFocus
            aria-label={isCategory ? 'Kategori ara' : 'Marka ara'}
            placeholder={isCategory ? 'Kategori ara' : 'Marka ara'}
            value={query}
            onChange={(event) => setQuery(event.target.value)}
          />
          <div className="catalog-search-results">
            <button type="button" className="catalog-search-choice" onClick={() => choose('')}>
              Yeni kayıt aç
            </button>
            {searching && <span className="muted-text">Aranıyor...</span>}
            {listed.map((hit) => (
              <button
                key={hit.id}
                type="button"
                className="catalog-search-choice"
                onClick={() => choose(String(hit.id), hit.label)}
              >
                {isCategory ? <CategoryLabel label={hit.label} /> : <span className="text-wrap">{hit.label}</span>}
              </button>
            ))}
            {!searching && query.trim() !== '' && hits !== null && hits.length === 0 && (
              <span className="muted-text">Sonuç yok</span>
            )}
          </div>
        </div>
      ) : (
        <p className="catalog-suggestion-line text-wrap">{suggestionLine(item.suggestions, kind)}</p>
      )}
    </div>
  );
}

function DecisionSummary({ pending, lines, figures }: { pending: number; lines: [string, string]; figures: [string, number][] }) {
  return (
    <div className={`catalog-decision-summary ${pending > 0 ? 'needs-action' : 'ready'}`}>
      <div>
        <strong className="text-wrap">{lines[0]}</strong>
        <p className="text-wrap">{lines[1]}</p>
      </div>
      <dl>
        {figures.map(([label, value]) => (
          <div key={label}>
            <dt>{label}</dt>
            <dd>{formatCount(value)}</dd>
          </div>
        ))}
      </dl>
    </div>
  );
}

function ValueGroup({ wizard, kind }: { wizard: XmlWizardState; kind: CatalogKind }) {
  const items = wizard.xmlCatalogPreparation?.[kind] ?? [];
  const confirmedList = kind === 'categories' ? wizard.confirmedXmlCategorySources : wizard.confirmedXmlBrandSources;
  const isConfirmed = (item: XmlValueMatchSuggestion) => confirmedList.includes(item.source_value);
  const count = (tone: string) => items.filter((item) => scoreTone(item.score) === tone).length;
  const approved = items.filter(isConfirmed).length;
  const pending = items.length - approved;
  const createNew = items.filter((item) => item.will_create_new || item.matched_id === null).length;
  const word = kind === 'categories' ? 'kategori' : 'marka';
  const source = kind === 'categories' ? 'XML kategorisi' : 'XML markası';
  const shown = kind === 'brands' ? items.slice(0, 12) : items;
  const hasBrand = wizard.bulkXmlBrandTargetId !== '';
  return (
    <section className="catalog-decision-group" aria-label={kind === 'categories' ? 'Kategori Eşleştirme' : 'Marka Eşleştirme'}>
      <div className="panel-header">
        <div className="panel-header-text">
          <h3>{kind === 'categories' ? 'Kategori Eşleştirme' : 'Marka Eşleştirme'}</h3>
          <span className="muted-text">
            {count('matched')} kesin / {count('review')} emin değilim / {count('missing')} eşleşmedi / {approved} onaylı
          </span>
        </div>
        <button
          type="button"
          className="secondary-soft-action"
          disabled={pending === 0}
          onClick={() => wizard.handleApproveAllXmlCatalogMatches(kind)}
        >
          Tümünü Onayla
        </button>
      </div>
      <DecisionSummary
        pending={pending}
        lines={
          pending > 0
            ? [
                `${formatCount(pending)} ${source} karar bekliyor`,
                `Devam edebilmek için her satırı onayla. Emin değilsen Değiştir ile doğru Velmora ${word} kaydını seç.`,
              ]
            : [`Tüm ${word} kararları tamam`, `Bu adımda görünen tüm ${source} değerleri kullanıcı tarafından onaylandı.`]
        }
        figures={[
          ['Toplam', items.length],
          ['Onaylı', approved],
          ['Yeni açılacak', createNew],
        ]}
      />
      {kind === 'brands' && (
        <div className="catalog-bulk-bar">
          <select
            aria-label="Toplu bağlanacak marka"
            value={wizard.bulkXmlBrandTargetId}
            onChange={(event) => wizard.setBulkXmlBrandTargetId(event.target.value)}
          >
            <option value="">Kendi markanı seç</option>
            {wizard.localBrands.map((brand) => (
              <option key={brand.id} value={String(brand.id)}>
                {brand.name}
              </option>
            ))}
          </select>
          <button
            type="button"
            className="ghost-action"
            disabled={!hasBrand}
            onClick={() => wizard.applyBulkXmlBrandMatch('selected')}
          >
            Seçili markaları bağla
          </button>
          <button type="button" className="ghost-action" disabled={!hasBrand} onClick={() => wizard.applyBulkXmlBrandMatch('all')}>
            Tümünü bağla
          </button>
        </div>
      )}
      {items.length === 0 ? (
        <p className="muted-note">XML içinde değer bulunamadı.</p>
      ) : (
        <>
          {kind === 'categories' && (
            <div className="catalog-match-columns" aria-hidden="true">
              <span>XML'den Gelen Kategoriler</span>
              <span>Velmora Kategorileri (Trendyol ana katalog)</span>
            </div>
          )}
          {shown.map((item) => (
            <DecisionRow key={item.source_value} wizard={wizard} kind={kind} item={item} />
          ))}
          {items.length > shown.length && (
            <p className="muted-note">+{formatCount(items.length - shown.length)} kayıt daha</p>
          )}
        </>
      )}
    </section>
  );
}

function OptionRow({ wizard, item }: { wizard: XmlWizardState; item: XmlOptionMatchSuggestion }) {
  const confirmed = wizard.confirmedXmlOptionSources.includes(item.source_name);
  const rejected = item.rejected || wizard.rejectedXmlOptionSources.includes(item.source_name);
  return (
    <div
      className={`catalog-match-row option-match-row ${rejected ? 'rejected' : scoreTone(item.score)}`}
      data-testid="option-match-row"
    >
      <div className="catalog-match-source">
        <strong className="text-wrap">{item.source_name}</strong>
        <span className="muted-text">{formatCount(item.usage_count)} kullanım</span>
      </div>
      <div className="catalog-match-target">
        <span className={`status-pill catalog-score ${scoreTone(item.score)}`}>
          {scoreLabel(item.score)} {item.score}
        </span>
        <strong className="text-wrap">{item.matched_label ?? 'Yeni seçenek açılacak'}</strong>
        <p className="catalog-suggestion-line text-wrap">{suggestionLine(item.suggestions, 'options')}</p>
      </div>
      <div className="catalog-match-actions">
        <button type="button" className="small-action catalog-approve-action" onClick={() => wizard.handleXmlOptionMatchApprove(item.source_name)}>
          {confirmed ? 'Onaylandı' : 'Onayla'}
        </button>
        <button type="button" className="small-action danger catalog-reject-action" onClick={() => wizard.handleXmlOptionMatchReject(item.source_name)}>
          {rejected ? 'Reddedildi' : 'Reddet'}
        </button>
      </div>
      <div className="option-value-chips">
        {item.values.slice(0, 4).map((value) => (
          <span key={value.source_value} className="option-value-chip text-wrap">
            {value.will_create_new || value.matched_id === null
              ? `${value.source_value} yeni`
              : `${value.source_value} → ${value.matched_label}`}
          </span>
        ))}
      </div>
    </div>
  );
}

function OptionGroup({ wizard }: { wizard: XmlWizardState }) {
  const items = wizard.xmlCatalogPreparation?.options ?? [];
  const isRejected = (item: XmlOptionMatchSuggestion) =>
    item.rejected || wizard.rejectedXmlOptionSources.includes(item.source_name);
  const isConfirmed = (item: XmlOptionMatchSuggestion) => wizard.confirmedXmlOptionSources.includes(item.source_name);
  const matched = items.filter((item) => !item.will_create_new).length;
  const approved = items.filter(isConfirmed).length;
  const rejected = items.filter(isRejected).length;
  const pending = items.filter((item) => !isConfirmed(item) && !isRejected(item)).length;
  return (
    <section className="catalog-decision-group" aria-label="Seçenek Eşleştirme">
      <div className="panel-header">
        <div className="panel-header-text">
          <h3>Seçenek Eşleştirme</h3>
          <span className="muted-text">
            {matched} eşleşti / {items.length - matched} yeni / {approved} onaylı / {rejected} reddedildi
          </span>
        </div>
        <button type="button" className="secondary-soft-action" disabled={pending === 0} onClick={wizard.handleApproveAllXmlOptions}>
          Tümünü Onayla
        </button>
      </div>
      <DecisionSummary
        pending={pending}
        lines={
          pending > 0
            ? [
                `${formatCount(pending)} seçenek kararı bekliyor`,
                'Devam edebilmek için her seçeneği onayla veya reddet. Reddedilen seçeneği taşıyan ürünler içe aktarılmaz.',
              ]
            : [
                'Tüm seçenek kararları tamam',
                'Bu XML kaynağındaki seçeneklerin tamamı onaylandı veya bilinçli olarak reddedildi.',
              ]
        }
        figures={[
          ['Toplam', items.length],
          ['Onaylı', approved],
          ['Reddedildi', rejected],
        ]}
      />
      {items.length === 0 ? (
        <p className="muted-note">XML içinde seçenek değeri bulunamadı.</p>
      ) : (
        items.map((item) => <OptionRow key={item.source_name} wizard={wizard} item={item} />)
      )}
    </section>
  );
}

export function CatalogDecisionPanel({ wizard }: { wizard: XmlWizardState }) {
  const step = wizard.xmlTemplateStep;
  if (step === 'fields') return null;
  const { isPreparingXmlCatalog, xmlCatalogPreparationError, xmlCatalogPreparation } = wizard;
  if (!isPreparingXmlCatalog && !xmlCatalogPreparationError && !xmlCatalogPreparation) return null;
  return (
    <section className="xml-catalog-preparation" aria-label="Kategori, Marka ve Seçenek Hazırlığı">
      <div className="panel-header">
        <div className="panel-header-text">
          <h3>Kategori, Marka ve Seçenek Hazırlığı</h3>
          <p className="text-wrap">{STEP_HINTS[step]}</p>
        </div>
        {isPreparingXmlCatalog && <span className="status-pill product-count-pill">Taranıyor</span>}
      </div>
      {isPreparingXmlCatalog ? (
        <div className="info-message" role="status">
          <strong>{STEP_TITLES[step]} hazırlanıyor</strong>
          <span>XML içindeki benzersiz değerler okunuyor ve Velmora kayıtlarıyla karşılaştırılıyor.</span>
        </div>
      ) : xmlCatalogPreparationError ? (
        <div className="inline-message danger text-wrap" role="alert">
          {xmlCatalogPreparationError}
        </div>
      ) : step === 'options' ? (
        <OptionGroup wizard={wizard} />
      ) : (
        <ValueGroup wizard={wizard} kind={step} />
      )}
    </section>
  );
}
