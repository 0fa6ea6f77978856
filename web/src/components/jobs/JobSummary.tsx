// The job panel's status strip and filters. The strip counts the whole queue natively;
// the list and its filters hold the newest jobs, and say so beside the queue's total.

import type { JobRow } from '../../api/jobs';
import { formatCount } from '../../format';
import { ALL_JOB_FILTERS, JOB_STATUS_FILTERS, JOB_TYPE_FILTERS, jobStatusCounts, listedJobsText, type JobFilters } from './jobPanel';
import { useJobCounts } from './useJobCounts';

interface Props {
  loaded: readonly JobRow[];
  passingCount: number;
  filters: JobFilters;
  setFilters: (filters: JobFilters) => void;
}

export function JobSummary({ loaded, passingCount, filters, setFilters }: Props) {
  const whole = useJobCounts(loaded);
  // Until the queue is counted, the loaded jobs' own counts stand.
  const counts = whole ?? jobStatusCounts(loaded);
  const filtered = filters.status !== 'all' || filters.type !== 'all';
  return (
    <>
      {loaded.length > 0 && (
        <div className="job-status-strip" role="group" aria-label="İş durum özeti">
          {(
            [
              ['Bekleyen', counts.pending],
              ['Çalışan', counts.running],
              ['Tamamlanan', counts.success],
              ['Hatalı', counts.failed],
            ] as const
          ).map(([label, count]) => (
            <div key={label}>
              <span>{label}</span>
              <strong>{formatCount(count)}</strong>
            </div>
          ))}
        </div>
      )}

      <div className="job-filter-bar">
        <label>
          İşlem tipi
          <select value={filters.type} onChange={(event) => setFilters({ ...filters, type: event.target.value })}>
            {JOB_TYPE_FILTERS.map((option) => (
              <option key={option.value} value={option.value}>
                {option.label}
              </option>
            ))}
          </select>
        </label>
        <label>
          Durum
          <select value={filters.status} onChange={(event) => setFilters({ ...filters, status: event.target.value })}>
            {JOB_STATUS_FILTERS.map((option) => (
              <option key={option.value} value={option.value}>
                {option.label}
              </option>
            ))}
          </select>
        </label>
        <span className="job-filter-summary text-wrap" data-testid="job-filter-summary">
          {listedJobsText(passingCount, loaded.length, whole?.total ?? null)}
        </span>
        {filtered && (
          <button type="button" className="small-action neutral" onClick={() => setFilters(ALL_JOB_FILTERS)}>
            Filtreyi Temizle
          </button>
        )}
      </div>
    </>
  );
}
