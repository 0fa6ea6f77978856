// The whole queue's counts by status, read natively whenever the loaded job list changes:
// the list holds only the newest jobs, the counts every one.

import { useEffect, useState } from 'react';
import { call } from '../../api/commands';
import type { JobCounts } from '../../api/jobs';

/** The counts, null until the first answer or after a failed one. */
export function useJobCounts(jobsKey: unknown): JobCounts | null {
  const [counts, setCounts] = useState<JobCounts | null>(null);
  useEffect(() => {
    let current = true;
    call('count_jobs', {}).then(
      (answer) => current && setCounts(answer),
      () => current && setCounts(null),
    );
    return () => {
      current = false;
    };
  }, [jobsKey]);
  return counts;
}
