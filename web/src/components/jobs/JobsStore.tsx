// The job queue's store: the job list, the panel's message line and the automatic worker
// live here, above the views, so that leaving a view neither stops the worker nor loses
// the panel's state.

import { createContext, useContext, type ReactNode } from 'react';
import { useJobs, type JobOptions, type JobsState } from './useJobs';

const JobsContext = createContext<JobsState | null>(null);

export function JobsStore({ options, children }: { options: JobOptions; children: ReactNode }) {
  const jobs = useJobs(options);
  return <JobsContext.Provider value={jobs}>{children}</JobsContext.Provider>;
}

export function useJobsStore(): JobsState {
  const jobs = useContext(JobsContext);
  if (!jobs) throw new Error('İş kuyruğu kurulmadı.');
  return jobs;
}
