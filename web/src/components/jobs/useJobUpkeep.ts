// Clearing the queue and retrying a failed job, each ignoring a second start while it runs.

import { useRef, useState } from 'react';
import { call } from '../../api/commands';
import { errorText } from '../../bridge';
import { formatCount } from '../../format';
import type { JobRunContext } from './jobRunContext';

export function useJobUpkeep(context: JobRunContext) {
  const { options, refreshJobs, refreshXmlSources, setMessage } = context;
  const [isClearingJobs, setIsClearingJobs] = useState(false);
  const [retryingJobId, setRetryingJobId] = useState<number | null>(null);
  const clearing = useRef(false);
  const retrying = useRef(new Set<number>());

  /** Empties the queue of what is not running; answers the refusal's text, or null. */
  const handleClearJobs = async (): Promise<string | null> => {
    if (clearing.current) return null;
    clearing.current = true;
    setIsClearingJobs(true);
    setMessage(null);
    try {
      const result = await call('clear_jobs', {});
      await refreshJobs();
      await refreshXmlSources();
      const text = `${formatCount(result.deleted_count)} job kaydı temizlendi.`;
      setMessage(text);
      return null;
    } catch (error) {
      setMessage(errorText(error));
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
    setMessage(null);
    try {
      const job = await call('retry_failed_job', { jobId });
      await refreshJobs();
      await refreshXmlSources();
      await options.current.refreshChanges?.();
      const text = `Job #${job.id} tekrar kuyruğa alındı.`;
      setMessage(text);
      options.current.setReportMessage?.(text, 'success');
    } catch (error) {
      setMessage(errorText(error));
      options.current.setReportMessage?.(errorText(error), 'danger');
    } finally {
      retrying.current.delete(jobId);
      setRetryingJobId((id) => (id === jobId ? null : id));
    }
  };

  return { isClearingJobs, retryingJobId, handleClearJobs, handleRetryFailedJob };
}
