// The job queue's store joined to the views: its runs reload the products, the changes and
// the XML sources and write to the report's message line through the links (the panel's own
// answers stand in the panel, beside its buttons), and it offers its reload and its message
// line back.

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
