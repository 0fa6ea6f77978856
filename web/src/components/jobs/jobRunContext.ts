// What the parts of the job queue share: the queue's load, its single run guard, the
// panel's message line and the reloads a run that processed jobs calls for.

import { useCallback, useRef, useState } from 'react';
import { call } from '../../api/commands';
import type { JobRow } from '../../api/jobs';

export interface JobOptions {
  refreshProducts?: () => Promise<void>;
  refreshChanges?: () => Promise<void>;
  /** The orders and invoices overview, reloaded after runs that processed jobs. */
  refreshOrdersInvoices?: () => Promise<void>;
  /** The XML sources list, whose cards show the import jobs waiting or running. */
  refreshXmlSources?: () => Promise<void>;
  /** The price/stock report's message line (success or failure of a retry). */
  setReportMessage?: (text: string, tone: 'success' | 'danger') => void;
  /** Whether the price/stock report is the view shown at this moment. */
  isPriceStockReportShown?: () => boolean;
}

export interface JobRunContext {
  options: { readonly current: JobOptions };
  /** Reloads the queue; answers the loaded jobs (none after a failed load). */
  loadJobs: () => Promise<JobRow[]>;
  refreshJobs: () => Promise<void>;
  /** Runs `body` under the job-run guard; a second start while one runs does nothing. */
  guarded: (body: () => Promise<void>) => Promise<void>;
  setMessage: (text: string | null) => void;
  refreshProducts: () => Promise<void>;
  refreshXmlSources: () => Promise<void>;
  /** Reloads what a run that processed jobs may have changed besides the queue and the products. */
  refreshAfterProcessing: () => Promise<void>;
}

/** The loaded queue with its reload. */
export function useJobList() {
  const [jobs, setJobs] = useState<JobRow[]>([]);
  const loadJobs = useCallback(async (): Promise<JobRow[]> => {
    try {
      const loaded = await call('list_jobs', {});
      setJobs(loaded);
      return loaded;
    } catch {
      setJobs([]);
      return [];
    }
  }, []);
  const refreshJobs = useCallback(async () => {
    await loadJobs();
  }, [loadJobs]);
  return { jobs, loadJobs, refreshJobs };
}

/** One guard for every run (the worker's and both buttons'), so two never overlap. */
export function useRunGuard() {
  const [isRunningJob, setIsRunningJob] = useState(false);
  const runGuard = useRef(false);
  const guarded = useCallback(async (body: () => Promise<void>) => {
    if (runGuard.current) return;
    runGuard.current = true;
    setIsRunningJob(true);
    try {
      await body();
    } finally {
      runGuard.current = false;
      setIsRunningJob(false);
    }
  }, []);
  return { isRunningJob, guarded };
}
