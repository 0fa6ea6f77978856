// The job queue's store joined to the views: its runs reload the products, the changes and
// the XML sources and write to the XML sources' and the report's message lines through the
// links, and it offers its reload and its message line back.

import { useMemo, type ReactNode } from 'react';
import { JobsStore, useJobsStore } from '../components/jobs/JobsStore';
import type { JobOptions } from '../components/jobs/useJobs';
import { useLinks } from './links';

export function LinkedJobsStore({ children }: { children: ReactNode }) {
  const { call } = useLinks();
  const options = useMemo<JobOptions>(
    () => ({
      refreshProducts: call.refreshProducts,
      refreshChanges: call.refreshChanges,
      refreshOrdersInvoices: call.refreshOrdersInvoices,
      refreshXmlSources: call.refreshXmlSources,
      setFormMessage: call.setSourcesMessage,
      setReportMessage: call.setReportMessage,
      isPriceStockReportShown: call.isPriceStockReportShown,
    }),
    [call],
  );
  return (
    <JobsStore options={options}>
      <JobLinks />
      {children}
    </JobsStore>
  );
}

function JobLinks() {
  const jobs = useJobsStore();
  useLinks().provide({ refreshJobs: jobs.refreshJobs, setJobMessage: jobs.setLastJobMessage });
  return null;
}
