// The XML sources view: the figures, the saved sources with their state and next
// action, one detail panel at a time, the import modal, the policy form and the two
// deletions, and the job panel at the bottom. The source wizard, the catalogue decisions
// and the health report mount into it through the optional slots and handlers below.

import { Fragment, useEffect, useRef, useState, type ReactNode } from 'react';
import { MetricCard } from '../../components/MetricCard';
import type { FocusRequest } from '../../frame/navigation';
import { JobPanel } from '../../components/jobs/JobPanel';
import { ALL_JOB_FILTERS, RUNNING_IMPORT_FILTERS, jobStatusCounts, type JobFilters } from '../../components/jobs/jobPanel';
import type { JobsState } from '../../components/jobs/useJobs';
import { DeleteSourceDialog, DeleteSourceProductsDialog } from './DeleteSourceDialogs';
import { ImportModal, LastImportPanel } from './ImportModal';
import { PolicyModal } from './PolicyModal';
import { XmlSourceCard } from './XmlSourceCard';
import { XmlSourceDetail } from './XmlSourceDetail';
import { FOCUS_SCROLL_DELAY_MS, focusSection, isFocusCard, sourcesFocusPlan } from './sourceFocus';
import { isListedXmlSource, sourceFigures } from './sourceState';
import { runningImportLines } from './runningImports';
import type { XmlSourcesViewActions } from './sourceViewActions';
import './wizard/wizard.css';
import './xmlSources.css';
import { ActionAnswer } from '../../components/ActionAnswer';

export interface XmlSourcesProps extends XmlSourcesViewActions {
  /** The analysing band, guide and entry form of the wizard, above the saved sources. */
  entryPanel?: ReactNode;
  /** The health report, shown under the saved sources while open. */
  healthReport?: ReactNode;
  /** The wizard's modal. */
  wizardDialogs?: ReactNode;
  /** The job queue; its panel is the view's last section. */
  jobs?: JobsState;
  /** The dashboard's last request for this view; it stands until the next one. */
  focus?: FocusRequest | null;
}

export function XmlSources(props: XmlSourcesProps) {
  const { xml } = props;
  const [openDetailId, setOpenDetailId] = useState<number | null>(null);
  const [jobFilters, setJobFilters] = useState<JobFilters>(ALL_JOB_FILTERS);
  const actions: XmlSourcesViewActions = props.jobs
    ? { ...props, onFollowJobs: () => setJobFilters(RUNNING_IMPORT_FILTERS) }
    : props;
  const listed = xml.xmlSources.filter(isListedXmlSource);
  const figures = sourceFigures(listed);
  const focus = props.focus ?? null;
  const section = focusSection(focus?.target);
  const sourcePanelRef = useRef<HTMLElement>(null);
  const jobPanelRef = useRef<HTMLElement>(null);

  // A standing request is applied when the view is shown, when a new one arrives and
  // whenever the listed sources or the failed and running job counts change.
  const loadedJobs = props.jobs?.jobs ?? [];
  const jobCounts = jobStatusCounts(loadedJobs);
  const listedKey = JSON.stringify(listed);
  useEffect(() => {
    const plan = sourcesFocusPlan(focus, listed, loadedJobs);
    if (!plan.section) return;
    if (plan.openSourceId !== null) setOpenDetailId(plan.openSourceId);
    if (plan.jobFilters) setJobFilters(plan.jobFilters);
    const target = plan.section === 'jobs' ? jobPanelRef : sourcePanelRef;
    const timer = window.setTimeout(
      () => target.current?.scrollIntoView({ behavior: 'smooth', block: 'start' }),
      FOCUS_SCROLL_DELAY_MS,
    );
    return () => window.clearTimeout(timer);
    // Keyed on what the request reads, not on the arrays, which are new on every render.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [focus?.target, focus?.token, listedKey, jobCounts.failed, jobCounts.running]);
  return (
    <section className="xml-sources-view">
      <header className="topbar">
        <div>
          <h1>XML Kaynakları</h1>
          <p className="text-wrap">
            Yeni bir tedarikçi XML'ini tarayın, şablonu onaylayın ve ürünleri kontrollü şekilde içe aktarın.
          </p>
        </div>
      </header>

      <section className="metrics-grid xml-source-metrics" aria-label="XML kaynak metrikleri">
        <MetricCard
          label="XML tedarikçisi"
          value={figures.suppliers}
          note="En az bir XML kaynağı bağlı tedarikçi"
        />
        <MetricCard
          label="Aktif XML kaynak"
          value={figures.active}
          note="Fiyat/stok ve import için kullanılabilir kaynak"
        />
        <MetricCard
          label="Toplam XML kaynak"
          value={figures.total}
          note="Bu profilde kayıtlı URL tabanlı XML"
        />
      </section>

      {runningImportLines(listed).map((line) => (
        <p key={line.id} className="text-wrap" role="status" data-testid="running-import">
          {line.text}
        </p>
      ))}

      {/* The scan's answer stands beside its button in the entry form. */}
      <ActionAnswer answer={xml.formMessage?.place === undefined ? xml.formMessage : null} testId="xml-sources-message" />

      {props.entryPanel}

      <section
        ref={sourcePanelRef}
        className={`panel xml-source-panel${section === 'sources' ? ' dashboard-focus-highlight' : ''}`}
        aria-labelledby="xml-source-panel-title"
      >
        <div className="panel-header">
          <div>
            <h2 id="xml-source-panel-title">Kayıtlı XML Kaynakları</h2>
            <p>Eklenmiş tedarikçi XML'lerini, ürün sayılarını ve operasyonlarını buradan yönetin.</p>
          </div>
        </div>
        {listed.length === 0 ? (
          <p className="muted-note">Henüz XML kaynağı yok.</p>
        ) : (
          <div className="xml-source-list">
            {listed.map((source) => (
              <Fragment key={source.id}>
                <XmlSourceCard
                  source={source}
                  isOpen={openDetailId === source.id}
                  onToggleDetail={() => setOpenDetailId((id) => (id === source.id ? null : source.id))}
                  actions={actions}
                  isFocused={isFocusCard(focus?.target, source)}
                />
                {openDetailId === source.id && <XmlSourceDetail source={source} actions={actions} />}
              </Fragment>
            ))}
          </div>
        )}
      </section>

      {props.healthReport}
      {xml.pendingDeleteXmlSource && <DeleteSourceDialog xml={xml} />}
      {xml.pendingDeleteXmlSourceProducts && <DeleteSourceProductsDialog xml={xml} />}
      {xml.policyXmlSource && <PolicyModal xml={xml} />}
      {props.wizardDialogs}
      {xml.isImportModalOpen && <ImportModal xml={xml} />}
      {xml.importResult && <LastImportPanel result={xml.importResult} />}
      {props.jobs && (
        <JobPanel
          jobs={props.jobs}
          filters={jobFilters}
          setFilters={setJobFilters}
          highlighted={section === 'jobs'}
          panelRef={jobPanelRef}
        />
      )}
    </section>
  );
}
