// The readiness tab's state and its command calls: loading a page, previewing a payload,
// queueing one product or the ticked ready products. Each action ignores a second start
// while it runs; a failed load keeps the previous page on screen.

import { useCallback, useEffect, useRef, useState } from 'react';
import { call } from '../../../api/commands';
import type {
  EnqueuePublishProductsBatchResult,
  MarketplacePayloadPreview,
  ProductReadinessSummary,
} from '../../../api/readiness';
import { errorText } from '../../../bridge';
import { useSingleFlight } from '../../../components/useSingleFlight';
import { bulkMessage, keepTicked, loadedMessage, readinessRequest, type ReadinessFilter } from './readiness';
import { danger, info, type ReadinessMessage } from './readinessMessage';
import { useReadinessItem } from './useReadinessItem';

export type { ReadinessMessage } from './readinessMessage';

export interface ReadinessState {
  /** The marketplace checked; null while the account is not verified. */
  marketplaceId: number | null;
  summary: ProductReadinessSummary | null;
  filter: ReadinessFilter;
  ticked: ReadonlySet<number>;
  loading: boolean;
  message: ReadinessMessage | null;
  preview: MarketplacePayloadPreview | null;
  previewingId: number | null;
  queueingId: number | null;
  bulkRunning: boolean;
  bulkResult: EnqueuePublishProductsBatchResult | null;
  load: (filter?: ReadinessFilter, offset?: number) => Promise<void>;
  setTicked: (ticked: Set<number>) => void;
  setMessage: (message: ReadinessMessage | null) => void;
  previewItem: (productId: number) => Promise<void>;
  clearPreview: () => void;
  queueItem: (productId: number) => Promise<void>;
  queueTicked: () => Promise<void>;
  clearBulkResult: () => void;
}


export function useReadiness(
  marketplaceId: number | null,
  visible: boolean,
  refreshJobs: () => Promise<void>,
): ReadinessState {
  const [summary, setSummary] = useState<ProductReadinessSummary | null>(null);
  const [filter, setFilter] = useState<ReadinessFilter>('all');
  const [offset, setOffset] = useState(0);
  const [ticked, setTicked] = useState<ReadonlySet<number>>(new Set());
  const [message, setMessage] = useState<ReadinessMessage | null>(null);
  const [bulkResult, setBulkResult] = useState<EnqueuePublishProductsBatchResult | null>(null);
  const loading = useSingleFlight();
  const item = useReadinessItem(marketplaceId, refreshJobs, setMessage);
  const bulk = useSingleFlight();

  const load = useCallback(
    async (nextFilter: ReadinessFilter = filter, nextOffset: number = offset) => {
      if (marketplaceId === null) {
        setMessage(danger('Trendyol pazaryeri kaydı bulunamadı.'));
        return;
      }
      await loading.run(async () => {
        setFilter(nextFilter);
        setMessage(info('Ürün havuzu Trendyol gönderimi için kontrol ediliyor.'));
        try {
          const answer = await call('list_product_readiness', {
            request: readinessRequest(marketplaceId, nextFilter, nextOffset),
          });
          setSummary(answer);
          setOffset(answer.offset);
          setTicked((current) => keepTicked(current, answer.items));
          setMessage(info(loadedMessage(answer)));
        } catch (error) {
          setMessage(danger(`Gönderim hazırlığı okunamadı: ${errorText(error)}`));
        }
      });
    },
    [filter, offset, marketplaceId, loading],
  );

  // Loads by itself each time the tab is shown (a catalogue sync or a mapping made
  // meanwhile may have changed what products need), once per showing: a failed automatic
  // load waits until the tab is shown again or the user asks.
  const autoTried = useRef(false);
  useEffect(() => {
    if (!visible) {
      autoTried.current = false;
      return;
    }
    if (loading.running || autoTried.current || marketplaceId === null) return;
    autoTried.current = true;
    void load();
  }, [visible, loading.running, marketplaceId, load]);

  const queueTicked = useCallback(async () => {
    if (marketplaceId === null) {
      setMessage(danger('Toplu gönderim için Trendyol pazaryeri kaydı bulunamadı.'));
      return;
    }
    if (!summary) {
      setMessage(danger('Toplu gönderim için önce hazırlık kontrolü yapın.'));
      return;
    }
    const ids = summary.items
      .filter((item) => item.readiness_status === 'ready' && ticked.has(item.product_id))
      .map((item) => item.product_id);
    if (ids.length === 0) {
      setMessage(danger('Kuyruğa alınacak hazır ürün seçilmedi.'));
      return;
    }
    await bulk.run(async () => {
      setBulkResult(null);
      setMessage(info(`${ids.length} ürün toplu gönderim kuyruğuna alınıyor.`));
      try {
        const result = await call('enqueue_publish_products_batch', {
          request: { product_ids: ids, marketplace_id: marketplaceId },
        });
        setBulkResult(result);
        setTicked((current) => new Set([...current].filter((id) => !ids.includes(id))));
        await refreshJobs();
        setMessage(result.failed_count > 0 ? danger(bulkMessage(result)) : info(bulkMessage(result)));
      } catch (error) {
        setMessage(danger(`Toplu gönderim kuyruğu oluşturulamadı: ${errorText(error)}`));
      }
    });
  }, [marketplaceId, summary, ticked, bulk, refreshJobs]);

  return {
    marketplaceId,
    summary,
    filter,
    ticked,
    loading: loading.running,
    message,
    preview: item.preview,
    previewingId: item.previewingId,
    queueingId: item.queueingId,
    bulkRunning: bulk.running,
    bulkResult,
    load,
    setTicked,
    setMessage,
    previewItem: item.previewItem,
    clearPreview: item.clearPreview,
    queueItem: item.queueItem,
    queueTicked,
    clearBulkResult: useCallback(() => setBulkResult(null), []),
  };
}
