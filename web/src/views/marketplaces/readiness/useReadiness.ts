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

export interface ReadinessMessage {
  text: string;
  danger: boolean;
}

export interface ReadinessState {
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

const info = (text: string): ReadinessMessage => ({ text, danger: false });
const danger = (text: string): ReadinessMessage => ({ text, danger: true });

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
  const [preview, setPreview] = useState<MarketplacePayloadPreview | null>(null);
  const [previewingId, setPreviewingId] = useState<number | null>(null);
  const [queueingId, setQueueingId] = useState<number | null>(null);
  const [bulkResult, setBulkResult] = useState<EnqueuePublishProductsBatchResult | null>(null);
  const loading = useSingleFlight();
  const single = useSingleFlight();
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

  // Loads once by itself when the tab is shown without a page; a failed automatic load
  // waits until the tab is shown again or the user asks.
  const autoTried = useRef(false);
  useEffect(() => {
    if (!visible) {
      autoTried.current = false;
      return;
    }
    if (summary || loading.running || autoTried.current || marketplaceId === null) return;
    autoTried.current = true;
    void load();
  }, [visible, summary, loading.running, marketplaceId, load]);

  const previewItem = useCallback(
    async (productId: number) => {
      if (marketplaceId === null) {
        setMessage(danger('Payload önizleme için Trendyol pazaryeri kaydı bulunamadı.'));
        return;
      }
      await single.run(async () => {
        setPreviewingId(productId);
        setMessage(info(`Ürün #${productId} için Trendyol payload önizlemesi hazırlanıyor.`));
        try {
          setPreview(await call('preview_product_marketplace_payload', { productId, marketplaceId }));
          setMessage(info(`Ürün #${productId} payload önizlemesi hazır.`));
        } catch (error) {
          setPreview(null);
          setMessage(danger(`Payload önizleme hazırlanamadı: ${errorText(error)}`));
        } finally {
          setPreviewingId(null);
        }
      });
    },
    [marketplaceId, single],
  );

  const queueItem = useCallback(
    async (productId: number) => {
      if (marketplaceId === null) {
        setMessage(danger('Gönderim kuyruğu için Trendyol pazaryeri kaydı bulunamadı.'));
        return;
      }
      await single.run(async () => {
        setQueueingId(productId);
        setMessage(info(`Ürün #${productId} Trendyol gönderim kuyruğuna alınıyor.`));
        try {
          const job = await call('enqueue_publish_product', { productId, marketplaceId });
          setMessage(info(`Ürün #${productId} gönderim kuyruğuna alındı. Job #${job.id}.`));
          await refreshJobs();
        } catch (error) {
          setMessage(danger(`Gönderim kuyruğuna alınamadı: ${errorText(error)}`));
        } finally {
          setQueueingId(null);
        }
      });
    },
    [marketplaceId, single, refreshJobs],
  );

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
    summary,
    filter,
    ticked,
    loading: loading.running,
    message,
    preview,
    previewingId,
    queueingId,
    bulkRunning: bulk.running,
    bulkResult,
    load,
    setTicked,
    setMessage,
    previewItem,
    clearPreview: useCallback(() => setPreview(null), []),
    queueItem,
    queueTicked,
    clearBulkResult: useCallback(() => setBulkResult(null), []),
  };
}
