// The job panel on the dashboard, for a profile that may not open the XML sources view:
// the same panel with its worker switch, run, clear and retry buttons. A request of the
// dashboard's `jobs` target sets its filters, marks it and scrolls it into view.

import { useEffect, useRef, useState } from 'react';
import { JobPanel } from '../../components/jobs/JobPanel';
import { ALL_JOB_FILTERS, dashboardJobFilters, jobStatusCounts, type JobFilters } from '../../components/jobs/jobPanel';
import type { JobsState } from '../../components/jobs/useJobs';
import type { FocusRequest } from '../../frame/navigation';

/** Delay before the panel scrolls into view, so that it has been laid out. */
const SCROLL_DELAY_MS = 80;

export function DashboardJobs({ jobs, focus }: { jobs: JobsState; focus: FocusRequest | null }) {
  const [filters, setFilters] = useState<JobFilters>(ALL_JOB_FILTERS);
  const panelRef = useRef<HTMLElement>(null);
  const requested = focus?.target === 'jobs';
  const counts = jobStatusCounts(jobs.jobs);

  // A standing request is applied when the dashboard is shown, when a new one arrives and
  // whenever the failed and running job counts change.
  useEffect(() => {
    if (!requested) return;
    setFilters(dashboardJobFilters(jobs.jobs));
    const timer = window.setTimeout(
      () => panelRef.current?.scrollIntoView({ behavior: 'smooth', block: 'start' }),
      SCROLL_DELAY_MS,
    );
    return () => window.clearTimeout(timer);
    // Keyed on what the request reads, not on the job list, which is new on every load.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [requested, focus?.token, counts.failed, counts.running]);

  return <JobPanel jobs={jobs} filters={filters} setFilters={setFilters} highlighted={requested} panelRef={panelRef} />;
}
