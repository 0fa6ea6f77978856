// The health report modal "XML Sorunlarını İncele ve Düzelt": figures, summary, fix plan,
// unmatched values and sample products, each leading to an action of the view.

import { Dialog } from '../../../components/Dialog';
import { formatCount } from '../../../format';
import type { XmlSourceSummary } from '../../../api/xmlSources';
import { ImportWarnings } from '../ImportWarnings';
import { FailedSourceStory } from './FailedSourceStory';
import { attemptFailure, lastImportFailure, recordedFetchFailure } from '../sourceState';
import { runHealthAction, type HealthActionHandlers } from './healthActions';
import {
  buildHealthFixPlan,
  diagnoseHealthReport,
  issueTypeFilter,
  issueTypeLabel,
  severityTone,
  type HealthAction,
} from './healthReport';
import { type XmlMatchIssue, type XmlSourceHealthReport } from '../../../api/xmlSources';
import type { XmlSourceHealthState } from './useXmlSourceHealth';

interface Props {
  health: XmlSourceHealthState;
  handlers: HealthActionHandlers;
  /** The seller's last failed import or check in this window, of whichever source. */
  attemptError?: { sourceId: number; text: string } | null;
}

function IssueColumn({
  title,
  empty,
  issues,
  act,
}: {
  title: string;
  empty: string;
  issues: XmlMatchIssue[];
  act: (action: HealthAction) => void;
}) {
  return (
    <section className="xml-health-issues" aria-label={title}>
      <div className="panel-header">
        <h3>{title}</h3>
        <span className="muted-text">{formatCount(issues.length)} kaynak değer</span>
      </div>
      {issues.length === 0 ? (
        <p className="muted-note">{empty}</p>
      ) : (
        issues.slice(0, 8).map((issue, index) => (
          <article key={`${issue.source_value}-${index}`} className="xml-health-issue">
            <strong className="text-wrap">{issue.source_value}</strong>
            <span className="muted-text">{formatCount(issue.product_count)} ürün etkileniyor</span>
            <span className={`xml-health-severity ${severityTone(issue.severity)}`}>
              {issue.severity} {issue.score}
            </span>
            {issue.best_candidate && (
              <p className="text-wrap">
                Önerilen karşılık <strong>{issue.best_candidate}</strong>
              </p>
            )}
            <p className="text-wrap">{issue.explanation}</p>
            <strong className="text-wrap">{issue.action_label}</strong>
            <button type="button" className="ghost-action" onClick={() => act({ kind: 'catalog' })}>
              Eşleştirmeyi aç
            </button>
          </article>
        ))
      )}
    </section>
  );
}

function ReportBody({
  report,
  act,
  failure,
}: {
  report: XmlSourceHealthReport;
  act: (action: HealthAction) => void;
  failure: string | null;
}) {
  const summary = diagnoseHealthReport(report);
  // While the last import failed, its story holds the one import button.
  const plan = buildHealthFixPlan(report).filter((step) => failure === null || step.action.kind !== 'import');
  const figures: [string, number][] = [
    ['Ürün', report.product_count],
    ['Varyant', report.variant_count],
    ['Katalog hazır', report.catalog_ready_count],
    ['Onay bekleyen', report.catalog_pending_count],
    ['Kategori eksik', report.category_missing_count],
    ['Marka eksik', report.brand_missing_count],
    ['Görsel eksik', report.image_missing_count],
    ['Fiyat eksik', report.price_missing_count],
    ['Son aktarımda uyarılı', report.import_warning_count ?? 0],
  ];
  const pending = report.catalog_pending_count;
  const ready = pending === 0 && failure === null;
  return (
    <>
      {failure !== null && <h3 className="xml-health-earlier">Daha önce aktarılmış ürünler</h3>}
      <dl className="xml-health-figures">
        {figures.map(([label, value]) => (
          <div key={label} className={label === 'Son aktarımda uyarılı' && value > 0 ? 'warning' : undefined}>
            <dt>{label}</dt>
            <dd>{formatCount(value)}</dd>
          </div>
        ))}
      </dl>
      <section className={`xml-health-diagnosis ${summary.tone}`} aria-label="Rapor özeti">
        <span className="section-kicker">Rapor özeti</span>
        <strong className="text-wrap">{summary.title}</strong>
        <p className="text-wrap">{summary.description}</p>
        {(failure === null || summary.action.kind !== 'import') && (
          <button type="button" className="primary-action" onClick={() => act(summary.action)}>
            {summary.button}
          </button>
        )}
      </section>
      <div className="xml-health-summary-line">
        <strong>{ready ? 'Aktarım yapısı hazır görünüyor' : 'Düzeltme gerekiyor'}</strong>
        <p className="text-wrap">
          {failure !== null
            ? 'Son aktarım tamamlanamadı: önce yukarıdaki hatayı giderin, sonra tekrar içe aktarın.'
            : pending === 0
            ? 'Bu XML kaynağındaki ürünlerde kategori ve marka eşleşmeleri ürün kayıtlarıyla uyumlu. İstersen tekrar içe aktarım veya fiyat/stok kontrolü çalıştırabilirsin.'
            : `${formatCount(pending)} ürün katalog açısından hazır değil. Önce düzeltme planındaki aksiyonları tamamla; sonra kaynak kartındaki hazır sayısını tekrar kontrol et.`}
        </p>
        <div className="modal-actions">
          <button type="button" className="secondary-soft-action" onClick={() => act({ kind: 'catalog' })}>
            {pending > 0 ? 'Katalog eşleştirmeyi aç' : 'Kataloğu kontrol et'}
          </button>
          {failure === null && (
            <button type="button" className="ghost-action" onClick={() => act({ kind: 'import' })}>
              Tekrar içe aktar
            </button>
          )}
          <button type="button" className="ghost-action" onClick={() => act({ kind: 'products', filter: null })}>
            Ürün havuzunda göster
          </button>
          <button type="button" className="ghost-action" onClick={() => act({ kind: 'priceStock' })}>
            Fiyat/Stok değişimleri
          </button>
        </div>
      </div>
      <section className="xml-health-plan" aria-label="Düzeltme planı">
        <div className="panel-header">
          <h3>Düzeltme planı</h3>
          <span className="muted-text">{plan.length} adım</span>
        </div>
        <ol>
          {plan.map((step, index) => (
            <li key={step.title} className={`xml-health-fix-step ${step.tone}`}>
              <span className="xml-step-number">{index + 1}</span>
              <div>
                <strong>{step.title}</strong>
                <p className="text-wrap">{step.description}</p>
                {step.detail && <em className="text-wrap">{step.detail}</em>}
              </div>
              <button type="button" className="ghost-action" onClick={() => act(step.action)}>
                {step.button}
              </button>
            </li>
          ))}
        </ol>
      </section>
      <ImportWarnings count={report.import_warning_count ?? 0} warnings={report.import_warnings ?? []} />
      <div className="xml-health-columns">
        <IssueColumn title="Kategori sorunları" empty="Kategori eşleşme sorunu yok." issues={report.unmatched_categories} act={act} />
        <IssueColumn title="Marka sorunları" empty="Marka eşleşme sorunu yok." issues={report.unmatched_brands} act={act} />
      </div>
      <section className="xml-health-samples" aria-label="Örnek problemli ürünler">
        <div className="panel-header">
          <h3>Örnek problemli ürünler</h3>
          <span className="muted-text">İlk 20 kayıt</span>
        </div>
        {report.sample_product_issues.length === 0 ? (
          <p className="muted-note">Ürün seviyesinde örnek problem bulunmadı.</p>
        ) : (
          report.sample_product_issues.map((issue, index) => {
            const catalog = issue.issue_type === 'category' || issue.issue_type === 'brand';
            return (
              <article key={`${issue.product_id}-${index}`} className="xml-health-sample">
                <strong className="text-wrap">{issue.product_name}</strong>
                <span className="muted-text text-wrap">
                  SKU: {issue.sku || '-'} / Barkod: {issue.barcode || '-'}
                </span>
                <p className="text-wrap">
                  <span className="status-pill product-count-pill">{issueTypeLabel(issue.issue_type)}</span> {issue.explanation}
                </p>
                <strong className="text-wrap">{issue.action_label}</strong>
                <button
                  type="button"
                  className="ghost-action"
                  onClick={() =>
                    act(catalog ? { kind: 'catalog' } : { kind: 'products', filter: issueTypeFilter(issue.issue_type) })
                  }
                >
                  {catalog ? 'Katalog eşleştirmeyi aç' : 'Ürün havuzunda düzelt'}
                </button>
              </article>
            );
          })
        )}
      </section>
    </>
  );
}

export function XmlHealthModal({ health, handlers, attemptError = null }: Props) {
  const source: XmlSourceSummary | null = health.healthXmlSource;
  if (!source) return null;
  const failure = attemptFailure(attemptError, source.id) ?? lastImportFailure(source) ?? recordedFetchFailure(source);
  const act = (action: HealthAction) => {
    health.closeXmlSourceHealth();
    runHealthAction(handlers, source, action);
  };
  return (
    <Dialog
      title="XML Sorunlarını İncele ve Düzelt"
      label="XML sorunlarını incele ve düzelt"
      subtitle={`${source.name} için katalog, ürün verisi ve fiyat/stok kontrolleri`}
      className="xml-health-modal"
      busy={health.isLoadingXmlSourceHealth}
      onCancel={health.closeXmlSourceHealth}
    >
      {health.isLoadingXmlSourceHealth ? (
        <div className="info-message" role="status">
          <strong>XML sorunları inceleniyor</strong>
          <span>Kategori, marka, görsel, fiyat ve ürün örnekleri kontrol ediliyor.</span>
        </div>
      ) : health.xmlSourceHealthError ? (
        <div className="inline-message danger text-wrap" role="alert">
          <strong>Rapor hazırlanamadı</strong> {health.xmlSourceHealthError}
        </div>
      ) : health.xmlSourceHealthReport ? (
        <>
          {failure !== null && (
            <FailedSourceStory source={source} text={failure} act={act} onSourceSaved={handlers.sourceSaved} />
          )}
          {/* An import that did not happen has no figures: only a source with earlier products shows them. */}
          {(failure === null || health.xmlSourceHealthReport.product_count > 0) && (
            <ReportBody report={health.xmlSourceHealthReport} act={act} failure={failure} />
          )}
        </>
      ) : null}
    </Dialog>
  );
}
