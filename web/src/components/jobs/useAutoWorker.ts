// The automatic worker: one run at once, then one every 30 seconds while switched on.
// A run in flight when the switch goes off finishes, but its outcome is dropped.

import { useEffect, useState } from 'react';
import { call } from '../../api/commands';
import { errorText } from '../../bridge';
import { formatTimeOfDay } from '../../format';
import type { JobRunContext } from './jobRunContext';

/** Milliseconds between two runs of the automatic worker. */
export const WORKER_INTERVAL_MS = 30_000;

export function useAutoWorker(context: JobRunContext) {
  const [lastAutoJobWorkerAt, setLastAutoJobWorkerAt] = useState<string | null>(null);
  const [isAutoJobWorkerEnabled, setIsAutoJobWorkerEnabled] = useState(false);
  // The context of the render that switched the worker on; its parts read refs and stable callbacks.
  const { guarded, refreshJobs } = context;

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
            context.setMessage(`Otomatik çalıştırıcı: ${result.message}`);
            await context.refreshProducts();
            await context.refreshAfterProcessing();
            if (context.options.current.isPriceStockReportShown?.()) await context.options.current.refreshChanges?.();
          }
          if (live) await refreshJobs();
        } catch (error) {
          if (live) context.setMessage(`Otomatik çalıştırıcı hatası: ${errorText(error)}`);
        }
      });
    tick();
    const timer = window.setInterval(tick, WORKER_INTERVAL_MS);
    return () => {
      live = false;
      window.clearInterval(timer);
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the worker restarts only with its switch
  }, [isAutoJobWorkerEnabled, refreshJobs, guarded]);

  return { lastAutoJobWorkerAt, isAutoJobWorkerEnabled, setIsAutoJobWorkerEnabled };
}
