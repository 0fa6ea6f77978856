// The two run buttons of the job panel: the next due job, and a batch of due jobs with its
// progress events and the queue read again while it lasts. Both run under the queue's guard.

import { useEffect, useState } from 'react';
import { call } from '../../api/commands';
import { errorText, hasBridge, listen } from '../../bridge';
import { JOB_RUN_PROGRESS, type JobRow, type JobRunProgress } from '../../api/jobs';
import { nothingDueMessage, runAnswerText } from './jobPanel';
import type { JobRunContext } from './jobRunContext';

/** Milliseconds between two reads of the queue while the batch button's run lasts. */
const RUN_POLL_MS = 1_500;

/** The batch button's run while it lasts (its last progress event, null before the first). */
export type BatchRun = { progress: JobRunProgress | null } | null;

export function useJobRuns(context: JobRunContext) {
  const { guarded, loadJobs, setMessage, refreshProducts, refreshAfterProcessing } = context;
  const [batchRun, setBatchRun] = useState<BatchRun>(null);

  const handleRunNextJob = () =>
    guarded(async () => {
      setMessage(null);
      try {
        const run = await call('run_next_job', {});
        if (run) setMessage(runAnswerText(run.message, [run.job]));
        const loaded: JobRow[] = await loadJobs();
        // Nothing due is not nothing waiting: the strip beside the message counts the waiting jobs.
        if (!run) setMessage(nothingDueMessage(loaded));
        await refreshProducts();
        if (run) await refreshAfterProcessing();
      } catch (error) {
        setMessage(errorText(error));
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
      setMessage(null);
      setBatchRun({ progress: null });
      // The queue read again while the run lasts, so the running job shows as running.
      const poll = window.setInterval(() => void loadJobs(), RUN_POLL_MS);
      try {
        const result = await call('run_due_jobs', { limit: 10 }).finally(() => {
          window.clearInterval(poll);
          setBatchRun(null);
        });
        setMessage(runAnswerText(result.message, result.runs.map((ran) => ran.job)));
        const loaded = await loadJobs();
        // Nothing was due: the panel says when the next waiting job runs, in the seller's time.
        const nothingDue = result.message === 'Bekleyen job yok.' || result.message.startsWith('Zamanı gelen iş yok');
        if (result.processed_count === 0 && nothingDue) setMessage(nothingDueMessage(loaded));
        await refreshProducts();
        if (result.processed_count > 0) await refreshAfterProcessing();
      } catch (error) {
        setMessage(errorText(error));
      }
    });

  return { batchRun, handleRunNextJob, handleRunDueJobs };
}
