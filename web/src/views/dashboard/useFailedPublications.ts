// The refused publications the dashboard counts among its critical figures: loaded when the
// dashboard opens and again whenever the job list changes (a send or a batch check ran).

import { useEffect, useState } from 'react';
import { call } from '../../api/commands';
import type { FailedPublicationCounts } from '../../api/listings';

/** The counts, null until the first answer; `failed` true when the last load failed. */
export function useFailedPublications(jobsKey: unknown): { counts: FailedPublicationCounts | null; failed: boolean } {
  const [counts, setCounts] = useState<FailedPublicationCounts | null>(null);
  const [failed, setFailed] = useState(false);
  useEffect(() => {
    let current = true;
    call('count_failed_publications', {}).then(
      (answer) => {
        if (!current) return;
        setCounts(answer);
        setFailed(false);
      },
      () => {
        if (current) setFailed(true);
      },
    );
    return () => {
      current = false;
    };
  }, [jobsKey]);
  return { counts, failed };
}
