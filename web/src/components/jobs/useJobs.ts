// The job queue held by its store: the loaded jobs, the panel's message line, the run
// buttons, clearing and retrying, and the automatic worker. Every run (the worker's, the
// batch button's and the next-job button's) takes one guard, so two never overlap.

import { useCallback, useEffect, useRef, useState } from 'react';
import { call } from '../../api/commands';
import { errorText, hasBridge, listen } from '../../bridge';
import { formatCount, formatTimeOfDay } from '../../format';
import { JOB_RUN_PROGRESS, type JobRow, type JobRunProgress } from '../../api/jobs';
import { nothingDueMessage, runAnswerText } from './jobPanel';

/** Milliseconds between two runs of the automatic worker. */
export const WORKER_INTERVAL_MS = 30_000;

/** Milliseconds between two reads of the queue while the batch button's run lasts. */
const RUN_POLL_MS = 1_500;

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

/** Reloads what a run that processed jobs may have changed besides the queue and the products. */
async function refreshAfterProcessing(options: JobOptions) {
  await options.refreshXmlSources?.();
  await options.refreshOrdersInvoices?.();
}

export function useJobs(options: JobOptions = {}) {
  const optionsRef = useRef(options);
  optionsRef.current = options;

  const [jobs, setJobs] = useState<JobRow[]>([]);
  const [lastJobMessage, setLastJobMessage] = useState<string | null>(null);
  const [lastAutoJobWorkerAt, setLastAutoJobWorkerAt] = useState<string | null>(null);
  const [isAutoJobWorkerEnabled, setIsAutoJobWorkerEnabled] = useState(false);
  const [isRunningJob, setIsRunningJob] = useState(false);
  const [isClearingJobs, setIsClearingJobs] = useState(false);
  const [retryingJobId, setRetryingJobId] = useState<number | null>(null);
  /** The batch button's run while it lasts (its last progress event, null before the first). */
  const [batchRun, setBatchRun] = useState<{ progress: JobRunProgress | null } | null>(null);
  const runGuard = useRef(false);
  const clearing = useRef(false);
  const retrying = useRef(new Set<number>());

  /** Reloads the queue; answers the loaded jobs (none after a failed load). */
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

  const refreshProducts = async () => {
    await optionsRef.current.refreshProducts?.();
  };
  const refreshXmlSources = async () => {
    await optionsRef.current.refreshXmlSources?.();
  };

  /** Runs `body` under the job-run guard; a second start while one runs does nothing. */
  const guarded = async (body: () => Promise<void>) => {
    if (runGuard.current) return;
    runGuard.current = true;
    setIsRunningJob(true);
    try {
      await body();
    } finally {
      runGuard.current = false;
      setIsRunningJob(false);
    }
  };

  const handleRunNextJob = () =>
    guarded(async () => {
      setLastJobMessage(null);
      try {
        const run = await call('run_next_job', {});
        if (run) setLastJobMessage(runAnswerText(run.message, [run.job]));
        const loaded = await loadJobs();
        // Nothing due is not nothing waiting: the strip beside the message counts the waiting jobs.
        if (!run) setLastJobMessage(nothingDueMessage(loaded));
        await refreshProducts();
        if (run) await refreshAfterProcessing(optionsRef.current);
      } catch (error) {
        setLastJobMessage(errorText(error));
      }
    });

  // The run's progress events; the batch button's run shows them.
  useEffect(() => {
    if (!hasBridge()) return;
    const subscription = listen<JobRunProgress>(JOB_RUN_PROGRESS, (progress) =>
      setBatchRun((run) => (run ? { progress } : run)),
    ).catch(() => null);
    return () => void subscription.then((unlisten) => unlisten?.());
  }, []);

  const handleRunDueJobs = () =>
    guarded(async () => {
      setLastJobMessage(null);
      setBatchRun({ progress: null });
      // The queue read again while the run lasts, so the running job shows as running.
      const poll = window.setInterval(() => void loadJobs(), RUN_POLL_MS);
      try {
        const result = await call('run_due_jobs', { limit: 10 }).finally(() => {
          window.clearInterval(poll);
          setBatchRun(null);
        });
        setLastJobMessage(runAnswerText(result.message, result.runs.map((ran) => ran.job)));
        const loaded = await loadJobs();
        // Nothing was due: the panel says when the next waiting job runs, in the seller's time.
        const nothingDue = result.message === 'Bekleyen job yok.' || result.message.startsWith('Zamanı gelen iş yok');
        if (result.processed_count === 0 && nothingDue) setLastJobMessage(nothingDueMessage(loaded));
        await refreshProducts();
        if (result.processed_count > 0) await refreshAfterProcessing(optionsRef.current);
      } catch (error) {
        setLastJobMessage(errorText(error));
      }
    });

  /** Empties the queue of what is not running; answers the refusal's text, or null. */
  const handleClearJobs = async (): Promise<string | null> => {
    if (clearing.current) return null;
    clearing.current = true;
    setIsClearingJobs(true);
    setLastJobMessage(null);
    try {
      const result = await call('clear_jobs', {});
      await refreshJobs();
      await refreshXmlSources();
      const text = `${formatCount(result.deleted_count)} job kaydı temizlendi.`;
      setLastJobMessage(text);
      return null;
    } catch (error) {
      setLastJobMessage(errorText(error));
      return errorText(error);
    } finally {
      clearing.current = false;
      setIsClearingJobs(false);
    }
  };

  const handleRetryFailedJob = async (jobId: number) => {
    if (retrying.current.has(jobId)) return;
    retrying.current.add(jobId);
    setRetryingJobId(jobId);
    setLastJobMessage(null);
    try {
      const job = await call('retry_failed_job', { jobId });
      await refreshJobs();
      await refreshXmlSources();
      await optionsRef.current.refreshChanges?.();
      const text = `Job #${job.id} tekrar kuyruğa alındı.`;
      setLastJobMessage(text);
      optionsRef.current.setReportMessage?.(text, 'success');
    } catch (error) {
      setLastJobMessage(errorText(error));
      optionsRef.current.setReportMessage?.(errorText(error), 'danger');
    } finally {
      retrying.current.delete(jobId);
      setRetryingJobId((id) => (id === jobId ? null : id));
    }
  };

  // The automatic worker: one run at once, then one every 30 seconds while switched on.
  // A run in flight when the switch goes off finishes, but its outcome is dropped.
  useEffect(() => {
    if (!isAutoJobWorkerEnabled) return;
    let live = true;
    const tick = () =>
      void guarded(async () => {
        try {
          const result = await call('run_due_jobs', { limit: 5 });
          if (!live) return;
          setLastAutoJobWorkerAt(formatTimeOfDay(new Date()));
          if (result.processed_count > 0) {
            setLastJobMessage(`Otomatik çalıştırıcı: ${result.message}`);
            await refreshProducts();
            await refreshAfterProcessing(optionsRef.current);
            if (optionsRef.current.isPriceStockReportShown?.()) await optionsRef.current.refreshChanges?.();
          }
          if (live) await refreshJobs();
        } catch (error) {
          if (live) setLastJobMessage(`Otomatik çalıştırıcı hatası: ${errorText(error)}`);
        }
      });
    tick();
    const timer = window.setInterval(tick, WORKER_INTERVAL_MS);
    return () => {
      live = false;
      window.clearInterval(timer);
    };
  }, [isAutoJobWorkerEnabled, refreshJobs]);

  return {
    jobs,
    refreshJobs,
    lastJobMessage,
    setLastJobMessage,
    lastAutoJobWorkerAt,
    isAutoJobWorkerEnabled,
    setIsAutoJobWorkerEnabled,
    isRunningJob,
    isClearingJobs,
    retryingJobId,
    batchRun,
    handleRunNextJob,
    handleRunDueJobs,
    handleClearJobs,
    handleRetryFailedJob,
  };
}

export type JobsState = ReturnType<typeof useJobs>;
