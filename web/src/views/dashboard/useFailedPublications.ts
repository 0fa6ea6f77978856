// The refused publications the dashboard counts among its critical figures: loaded when the
// dashboard opens and again whenever the job list changes (a send or a batch check ran).

import type { FailedPublicationCounts } from '../../api/listings';
import { useCommandAnswer } from '../../components/useCommandAnswer';

/** The counts, null until the first answer; `failed` true when the last load failed. */
export function useFailedPublications(jobsKey: unknown): { counts: FailedPublicationCounts | null; failed: boolean } {
  const { answer, error } = useCommandAnswer('count_failed_publications', {}, [jobsKey]);
  return { counts: answer, failed: error !== null };
}
