// One saved source: its title, operation state with the next recommended action, its
// facts and policy, and the buttons of its operations.

import { ActionAnswer } from '../../components/ActionAnswer';
import { ClippedText } from '../../components/ClippedText';
import { formatCount } from '../../format';
import {
  attemptFailure,
  describeSourceCheck,
  describeSourcePolicy,
  sourceOperationState,
  variantModeLabel,
  type OperationState,
} from './sourceState';
import type { XmlSourcesViewActions } from './sourceViewActions';
import type { XmlSourceRow } from '../../api/xmlSources';
import { SourcePriceSetting } from './SourcePriceSetting';

interface ActionProps {
  source: XmlSourceRow;
  state: OperationState;
  actions: XmlSourcesViewActions;
}

/**
 * The state's action button, identical on the card and in the detail panel, with the
 * source's last failed action beside it.
 */
export function StateActionButton(props: ActionProps) {
  return (
    <>
      <StateButton {...props} />
      {/* The state's own button already leads to the field mapping. */}
      <SourceErrorNote
        source={props.source}
        actions={props.actions}
        offerFix={props.state.action !== 'fields'}
        stateDetail={props.state.detail}
      />
    </>
  );
}

/** A failed import or check of this source, in the danger tone, with the way to its fix. */
function SourceErrorNote({
  source,
  actions,
  offerFix,
  stateDetail,
}: Omit<ActionProps, 'state'> & { offerFix: boolean; stateDetail: string }) {
  const error = actions.xml.sourceError;
  if (error === null || error.sourceId !== source.id) return null;
  const onAnalyze = actions.onAnalyze;
  const fix = error.fix === 'field-mapping' && offerFix && onAnalyze;
  // The state above already reads the failure: only its way to the fix is left to show.
  const told = stateDetail === error.text;
  if (told && !fix) return null;
  return (
    <div className="xml-source-action-error text-wrap" role="alert" data-testid="xml-source-action-error">
      {!told && <span>{error.text}</span>}
      {fix && (
        <button
          type="button"
          className="small-action"
          disabled={actions.isAnalyzing}
          onClick={() => {
            actions.xml.clearSourceError();
            onAnalyze(source);
          }}
        >
          Alan eşleştirmesine git
        </button>
      )}
    </div>
  );
}

/** A state whose action has no handler in this build offers no button. */
function StateButton({ source, state, actions }: ActionProps) {
  const importing = actions.xml.isImportingSourceId === source.id;
  switch (state.action) {
    case 'health':
      if (!actions.onOpenHealth) return null;
      return (
        <button
          type="button"
          className="small-action danger"
          disabled={actions.isLoadingHealth}
          onClick={() => actions.onOpenHealth!(source)}
        >
          {state.actionText}
        </button>
      );
    case 'fields':
      if (!actions.onAnalyze) return null;
      return (
        <button
          type="button"
          className="small-action danger"
          disabled={actions.isAnalyzing || importing}
          onClick={() => actions.onAnalyze!(source)}
        >
          {state.actionText}
        </button>
      );
    case 'catalog':
      if (!actions.onReviewCatalog) return null;
      return (
        <button
          type="button"
          className="small-action"
          disabled={actions.isAnalyzing || importing}
          onClick={() => actions.onReviewCatalog!(source)}
        >
          {state.actionText}
        </button>
      );
    case 'import':
      return (
        <button
          type="button"
          className="small-action primary-small"
          disabled={importing}
          onClick={() => void actions.xml.handleImportXmlSource(source.id)}
        >
          {state.actionText}
        </button>
      );
    case 'follow-jobs':
      if (!actions.onFollowJobs) return null;
      return (
        <button type="button" className="small-action" onClick={actions.onFollowJobs}>
          {state.actionText}
        </button>
      );
    case 'check': {
      const queueing = actions.xml.isEnqueueingXmlCheckSourceId === source.id;
      return (
        <button
          type="button"
          className="small-action"
          disabled={source.is_active !== 1 || queueing || importing}
          onClick={() => void actions.xml.handleEnqueueXmlPriceStockCheck(source.id)}
        >
          {queueing ? 'Kuyruğa alınıyor' : state.actionText}
        </button>
      );
    }
    case 'changes':
      if (!actions.onViewChanges) return null;
      return (
        <button type="button" className="small-action" onClick={() => actions.onViewChanges!(source.id)}>
          {state.actionText}
        </button>
      );
    default:
      return null;
  }
}

interface CardProps {
  source: XmlSourceRow;
  isOpen: boolean;
  onToggleDetail: () => void;
  actions: XmlSourcesViewActions;
  /** The card answers the dashboard's request. */
  isFocused?: boolean;
}

/** The view's answer when it is this card's own (a card button gave it). */
function cardAnswer(message: XmlSourcesViewActions['xml']['formMessage'], sourceId: number) {
  const place = message?.place;
  return place !== undefined && place !== 'scan' && place.sourceId === sourceId ? message : null;
}

export function XmlSourceCard({ source, isOpen, onToggleDetail, actions, isFocused = false }: CardProps) {
  const { xml } = actions;
  const state = sourceOperationState(source, attemptFailure(xml.sourceError, source.id));
  const importing = xml.isImportingSourceId === source.id;
  const deleting = xml.isDeletingXmlSource || xml.isDeletingXmlSourceProducts;
  const analyzing = actions.isAnalyzing ?? false;
  const address = source.source_url || source.file_path || '-';
  return (
    <article
      className={`xml-source-card ${state.tone}${isFocused ? ' dashboard-focus-card' : ''}`}
      aria-label={source.name}
    >
      <div className="xml-source-card-title">
        <span className="xml-source-avatar" aria-hidden="true">
          {source.supplier_name.slice(0, 2).toLocaleUpperCase('tr-TR')}
        </span>
        <div>
          <ClippedText as="h3" text={source.name} />
          <ClippedText as="p" text={source.supplier_name} />
        </div>
      </div>
      <div className="xml-source-address">
        <span>XML adresi</span>
        <ClippedText text={address} />
      </div>

      <div className={`xml-source-operation-state ${state.tone}`}>
        <span className="xml-source-state-label">{state.label}</span>
        <strong>{state.title}</strong>
        <p className="text-wrap">{state.detail}</p>
        <StateActionButton source={source} state={state} actions={actions} />
      </div>

      <dl className="xml-source-facts">
        <div>
          <dt>Ürün</dt>
          <dd>{formatCount(source.product_count)}</dd>
        </div>
        <div>
          <dt>Varyant modu</dt>
          <dd>{variantModeLabel(source.variant_mode)}</dd>
        </div>
        <div>
          <dt>Ürün node</dt>
          <dd>
            <ClippedText text={source.product_node_path || '-'} />
          </dd>
        </div>
      </dl>
      <dl className="xml-source-policy">
        <div>
          <dt>Eksik ürün politikası</dt>
          <dd className="text-wrap">{describeSourcePolicy(source)}</dd>
        </div>
        <div>
          <dt>Fiyat/Stok kontrolü</dt>
          <dd className="text-wrap">{describeSourceCheck(source)}</dd>
        </div>
      </dl>
      <SourcePriceSetting source={source} onSaved={xml.refreshXmlSources} />

      <div className="xml-source-card-actions">
        <button type="button" className="small-action neutral" aria-expanded={isOpen} onClick={onToggleDetail}>
          {isOpen ? 'Detayı Kapat' : 'Detay'}
        </button>
        {state.action !== 'import' && (
          // An import can always be started, whatever the state recommends first.
          <button
            type="button"
            className="small-action neutral"
            disabled={importing}
            onClick={() => void xml.handleImportXmlSource(source.id)}
          >
            Ürünleri Aktar
          </button>
        )}
        {actions.onAnalyze && (
          <button
            type="button"
            className="small-action neutral"
            disabled={analyzing}
            onClick={() => actions.onAnalyze!(source)}
          >
            Analiz
          </button>
        )}
      </div>
      <ActionAnswer answer={cardAnswer(xml.formMessage, source.id)} testId="xml-source-card-answer" />
      <details className="xml-source-more">
        <summary>Diğer işlemler</summary>
        <div className="xml-source-more-actions">
          {actions.onOpenHealth && (
            <button
              type="button"
              className="small-action neutral"
              disabled={actions.isLoadingHealth}
              onClick={() => actions.onOpenHealth!(source)}
            >
              Sorunları İncele
            </button>
          )}
          {actions.onOpenProducts && (
            <button type="button" className="small-action neutral" onClick={() => actions.onOpenProducts!(source)}>
              Ürün havuzunda göster
            </button>
          )}
          {actions.onViewChanges && (
            <button type="button" className="small-action neutral" onClick={() => actions.onViewChanges!(source.id)}>
              Değişimleri Gör
            </button>
          )}
          <button
            type="button"
            className="small-action neutral"
            disabled={xml.isSavingMissingPolicy}
            onClick={() => xml.requestEditXmlMissingPolicy(source)}
          >
            Politika
          </button>
          <button
            type="button"
            className="small-action danger"
            disabled={analyzing || deleting || importing || source.product_count === 0}
            onClick={() => xml.requestDeleteXmlSourceProducts(source)}
          >
            Ürünleri Sil
          </button>
          <button
            type="button"
            className="small-action danger"
            disabled={analyzing || deleting || importing}
            onClick={() => xml.requestDeleteXmlSource(source)}
          >
            Sil
          </button>
        </div>
      </details>
    </article>
  );
}
