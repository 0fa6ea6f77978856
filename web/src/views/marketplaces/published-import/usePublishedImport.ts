// The import's state that outlives the tab (counts, last result, last progress, message)
// and its two handlers; progress events replace the progress while an import runs. A
// second start while one runs is ignored.

import { useCallback, useState } from 'react';
import { call } from '../../../api/commands';
import type { ProgressPayload } from '../../../api/events';
import type { PublishedProductCounts, PublishedProductImportResult } from '../../../api/publishedImport';
import { errorText } from '../../../bridge';
import { useEventState } from '../../../components/useEventState';
import { useSingleFlight } from '../../../components/useSingleFlight';
import { countsMessage, importStart } from './publishedImport';

export const PUBLISHED_IMPORT_PROGRESS = 'published-products-import-progress';

export interface PublishedImportState {
  counts: PublishedProductCounts | null;
  isLoadingCounts: boolean;
  result: PublishedProductImportResult | null;
  progress: ProgressPayload | null;
  isImporting: boolean;
  message: string | null;
  messageIsError: boolean;
  loadCounts: (accountId: number | null) => Promise<void>;
  runImport: (accountId: number | null, createMissing: boolean) => Promise<PublishedProductImportResult | null>;
  /** Clears everything (a profile change). */
  reset: () => void;
}

export function usePublishedImport(): PublishedImportState {
  const [counts, setCounts] = useState<PublishedProductCounts | null>(null);
  const [result, setResult] = useState<PublishedProductImportResult | null>(null);
  const [progress, setProgress] = useEventState<ProgressPayload>(PUBLISHED_IMPORT_PROGRESS);
  const [message, setMessage] = useState<string | null>(null);
  const [messageIsError, setMessageIsError] = useState(false);
  const { run: runCounts, running: isLoadingCounts } = useSingleFlight();
  const { run: runImportFlight, running: isImporting } = useSingleFlight();

  const say = useCallback((text: string, isError = false) => {
    setMessage(text);
    setMessageIsError(isError);
  }, []);

  const loadCounts = useCallback(
    async (accountId: number | null) => {
      if (accountId === null) {
        say('Ürün sayılarını okumak için önce Trendyol API bilgilerini doğrulayın.', true);
        return;
      }
      await runCounts(async () => {
        say('Trendyol ürün sayıları okunuyor.');
        try {
          const answer = await call('get_trendyol_published_product_counts', { request: { account_id: accountId } });
          setCounts(answer);
          say(countsMessage(answer));
        } catch (error) {
          say(errorText(error), true);
        }
      });
    },
    [runCounts, say],
  );

  const runImport = useCallback(
    async (accountId: number | null, createMissing: boolean) => {
      if (accountId === null) {
        say('Önce Trendyol API bilgilerini doğrulayın.', true);
        return null;
      }
      const answer = await runImportFlight(async () => {
        const start = importStart(createMissing);
        setResult(null);
        setProgress(start.progress);
        say(start.message);
        try {
          const imported = await call('import_trendyol_published_products', {
            request: { account_id: accountId, create_missing: createMissing },
          });
          setResult(imported);
          if (imported.counts) setCounts(imported.counts);
          say(imported.message);
          return imported;
        } catch (error) {
          say(errorText(error), true);
          return null;
        }
      });
      return answer ?? null;
    },
    [runImportFlight, say, setProgress],
  );

  const reset = useCallback(() => {
    setCounts(null);
    setResult(null);
    setProgress(null);
    setMessage(null);
    setMessageIsError(false);
  }, [setProgress]);

  return {
    counts,
    isLoadingCounts,
    result,
    progress,
    isImporting,
    message,
    messageIsError,
    loadCounts,
    runImport,
    reset,
  };
}
