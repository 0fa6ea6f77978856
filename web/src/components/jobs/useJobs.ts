// The job queue held by its store: the loaded jobs, the panel's message line, the run
// buttons, clearing and retrying, and the automatic worker. Every run (the worker's, the
// batch button's and the next-job button's) takes one guard, so two never overlap.

import { useRef, useState } from 'react';
import { useJobList, useRunGuard, type JobOptions, type JobRunContext } from './jobRunContext';
import { useAutoWorker } from './useAutoWorker';
import { useJobRuns } from './useJobRuns';
import { useJobUpkeep } from './useJobUpkeep';

export type { JobOptions } from './jobRunContext';
export { WORKER_INTERVAL_MS } from './useAutoWorker';

export function useJobs(options: JobOptions = {}) {
  const optionsRef = useRef(options);
  optionsRef.current = options;
  const [lastJobMessage, setLastJobMessage] = useState<string | null>(null);
  const list = useJobList();
  const guard = useRunGuard();

  const context: JobRunContext = {
    options: optionsRef,
    loadJobs: list.loadJobs,
    refreshJobs: list.refreshJobs,
    guarded: guard.guarded,
    setMessage: setLastJobMessage,
    refreshProducts: async () => {
      await optionsRef.current.refreshProducts?.();
    },
    refreshXmlSources: async () => {
      await optionsRef.current.refreshXmlSources?.();
    },
    refreshAfterProcessing: async () => {
      await optionsRef.current.refreshXmlSources?.();
      await optionsRef.current.refreshOrdersInvoices?.();
    },
  };
  const runs = useJobRuns(context);
  const upkeep = useJobUpkeep(context);
  const worker = useAutoWorker(context);

  return {
    jobs: list.jobs,
    refreshJobs: list.refreshJobs,
    lastJobMessage,
    setLastJobMessage,
    lastAutoJobWorkerAt: worker.lastAutoJobWorkerAt,
    isAutoJobWorkerEnabled: worker.isAutoJobWorkerEnabled,
    setIsAutoJobWorkerEnabled: worker.setIsAutoJobWorkerEnabled,
    isRunningJob: guard.isRunningJob,
    isClearingJobs: upkeep.isClearingJobs,
    retryingJobId: upkeep.retryingJobId,
    batchRun: runs.batchRun,
    handleRunNextJob: runs.handleRunNextJob,
    handleRunDueJobs: runs.handleRunDueJobs,
    handleClearJobs: upkeep.handleClearJobs,
    handleRetryFailedJob: upkeep.handleRetryFailedJob,
  };
}

export type JobsState = ReturnType<typeof useJobs>;
