// The job panel, the last section of the XML sources view (or of the dashboard for a
// profile that may not open it): the run, batch and clear (after a confirmation)
// buttons with the worker switch, the status summary, the filters and the job list with
// one detail panel at a time. The filters belong to the view that shows the panel.

import { ListChecks, RefreshCw, Trash2 } from 'lucide-react';
import { useState, type Ref } from 'react';
import { ClippedText } from '../../components/ClippedText';
import { ConfirmDialog } from '../../components/ConfirmDialog';
import { formatDateTime } from '../../format';
import { JobSummary } from './JobSummary';
import {
  filterJobs,
  isRetryWait,
  jobDetailCell,
  jobLockText,
  jobTargetText,
  jobTargetTitle,
  readPayload,
  runProgressText,
  scopeLabel,
  type JobFilters,
} from './jobPanel';
import { jobBadge, jobTypeLabel } from './jobLabels';
import type { JobRow } from '../../api/jobs';
import type { JobsState } from './useJobs';
import './jobPanel.css';

interface Props {
  jobs: JobsState;
  filters: JobFilters;
  setFilters: (filters: JobFilters) => void;
  /** Marks the panel while a dashboard request for the job queue stands. */
  highlighted?: boolean;
  panelRef?: Ref<HTMLElement>;
}

export function JobPanel({ jobs, filters, setFilters, highlighted = false, panelRef }: Props) {
  const [openJobId, setOpenJobId] = useState<number | null>(null);
  // Clearing deletes waiting work, so it is asked for first; the refusal stays in the dialog.
  const [confirmingClear, setConfirmingClear] = useState(false);
  const [clearError, setClearError] = useState<string | null>(null);
  const confirmClear = async () => {
    const refusal = await jobs.handleClearJobs();
    setClearError(refusal);
    if (refusal === null) setConfirmingClear(false);
  };
  const loaded = jobs.jobs;
  const { passingCount, shown } = filterJobs(loaded, filters);
  return (
    <section
      ref={panelRef}
      className={`panel import-result-panel job-panel${highlighted ? ' dashboard-focus-highlight' : ''}`}
      aria-labelledby="job-panel-title"
    >
      <div className="panel-header compact">
        <div>
          <h2 id="job-panel-title">İşlem Durumu</h2>
          {/* Present from the first render, so every answer of a run is announced. */}
          <p className="text-wrap job-message" role="status" data-testid="job-message">
            {jobs.lastJobMessage ?? ''}
          </p>
          {jobs.batchRun && (
            <p className="text-wrap job-run-progress" role="status" data-testid="job-run-progress">
              {runProgressText(jobs.batchRun.progress, jobs.jobs)}
            </p>
          )}
          {jobs.lastAutoJobWorkerAt && <p>Son otomatik kontrol: {jobs.lastAutoJobWorkerAt}</p>}
        </div>
      </div>
      <div className="row-actions">
        <label className="inline-check worker-toggle">
          <input
            type="checkbox"
            checked={jobs.isAutoJobWorkerEnabled}
            onChange={(event) => jobs.setIsAutoJobWorkerEnabled(event.target.checked)}
          />
          Otomatik çalıştırıcı
        </label>
        <button
          type="button"
          className="small-action"
          disabled={jobs.isRunningJob}
          onClick={() => void jobs.handleRunDueJobs()}
        >
          <ListChecks size={16} aria-hidden="true" />
          Sıradaki İşleri Çalıştır
        </button>
        <button
          type="button"
          className="small-action danger"
          disabled={jobs.isRunningJob || jobs.isClearingJobs || loaded.length === 0}
          onClick={() => {
            setClearError(null);
            setConfirmingClear(true);
          }}
        >
          <Trash2 size={16} aria-hidden="true" />
          {jobs.isClearingJobs ? 'Temizleniyor' : 'Kuyruğu Temizle'}
        </button>
        <button
          type="button"
          className="primary-action form-action"
          disabled={jobs.isRunningJob}
          onClick={() => void jobs.handleRunNextJob()}
        >
          <RefreshCw size={18} aria-hidden="true" />
          Sıradaki İşi Çalıştır
        </button>
      </div>

      <JobSummary loaded={loaded} passingCount={passingCount} filters={filters} setFilters={setFilters} />

      <div className="job-list">
        {loaded.length === 0 ? (
          <p className="empty-row">Henüz iş yok.</p>
        ) : shown.length === 0 ? (
          <p className="empty-row">Bu filtreye uyan iş yok.</p>
        ) : (
          shown.map((job) => (
            <JobItem
              key={job.id}
              job={job}
              jobs={jobs}
              isOpen={openJobId === job.id}
              onToggle={() => setOpenJobId((id) => (id === job.id ? null : job.id))}
            />
          ))
        )}
      </div>
      {confirmingClear && (
        <ConfirmDialog
          title="Kuyruğu Temizle"
          message={
            <p className="text-wrap">
              Çalışan joblar dışındaki tüm job kayıtları (bekleyen, tamamlanan ve hatalı) silinecek. Bekleyen işler
              çalıştırılmadan kaldırılır; bu işlem geri alınamaz.
            </p>
          }
          confirmText="Kuyruğu Temizle"
          busyText="Temizleniyor"
          tone="danger"
          busy={jobs.isClearingJobs}
          error={clearError}
          onConfirm={() => void confirmClear()}
          onCancel={() => setConfirmingClear(false)}
        />
      )}
    </section>
  );
}

interface ItemProps {
  job: JobRow;
  jobs: JobsState;
  isOpen: boolean;
  onToggle: () => void;
}

function JobItem({ job, jobs, isOpen, onToggle }: ItemProps) {
  const detail = jobDetailCell(job);
  const badge = jobBadge(job);
  const retrying = jobs.retryingJobId === job.id;
  return (
    <article className="job-item" aria-label={`İş #${job.id}`}>
      <div className="job-row">
        <strong>#{job.id}</strong>
        <span className="job-type-label text-wrap">{jobTypeLabel(job.job_type)}</span>
        <span>
          <span className={`status-pill job-status-badge ${badge.tone}`} title={badge.label}>
            {badge.label}
          </span>
        </span>
        <span className="job-attempt-pill">
          {job.attempt_count}/{job.max_attempts}
        </span>
        <div className="job-target-cell">
          <ClippedText as="strong" text={jobTargetTitle(job)} />
          <ClippedText as="small" text={jobTargetText(job)} />
        </div>
        <div className={`job-detail-cell${detail.waits ? ' waits' : ''}`}>
          <strong>{detail.heading}</strong>
          <ClippedText as="small" text={detail.line} />
        </div>
        <div className="job-row-actions">
          <button type="button" className="small-action neutral" aria-expanded={isOpen} onClick={onToggle}>
            {isOpen ? 'Kapat' : 'Detay'}
          </button>
          {job.status === 'failed' && (
            <button
              type="button"
              className="small-action"
              disabled={jobs.isRunningJob || retrying}
              onClick={() => void jobs.handleRetryFailedJob(job.id)}
            >
              <RefreshCw size={15} aria-hidden="true" />
              {retrying ? 'Alınıyor' : 'Tekrar Dene'}
            </button>
          )}
        </div>
      </div>
      {isOpen && <JobDetailPanel job={job} />}
    </article>
  );
}

function JobDetailPanel({ job }: { job: JobRow }) {
  const payload = readPayload(job.payload);
  const facts: [string, string][] = [
    ['Hedef', jobTargetText(job)],
    ['Öncelik', String(job.priority)],
    ['Oluşturma', formatDateTime(job.created_at)],
    ['Güncelleme', formatDateTime(job.updated_at)],
    ['Sıradaki çalışma', formatDateTime(job.next_run_at)],
    ['Kilit', jobLockText(job)],
  ];
  if (payload && typeof payload.scope === 'string') facts.push(['Kapsam', scopeLabel(payload.scope)]);
  if (payload && typeof payload.force_stock_zero === 'boolean') {
    facts.push(['Eksik ürün politikası', payload.force_stock_zero ? 'Stok sıfırlama' : 'Normal güncelleme']);
  }
  return (
    <div className="job-detail-panel" role="region" aria-label={`İş #${job.id} detayı`}>
      <dl className="job-detail-grid">
        {facts.map(([label, value]) => (
          <div key={label}>
            <dt>{label}</dt>
            <dd className="text-wrap">{value}</dd>
          </div>
        ))}
      </dl>
      {job.error_message && (
        <div className={isRetryWait(job) ? 'job-error-box waits' : 'job-error-box'}>
          <strong>{isRetryWait(job) ? 'Bekleme nedeni' : 'Hata mesajı'}</strong>
          <p className="text-wrap">{job.error_message}</p>
        </div>
      )}
    </div>
  );
}
