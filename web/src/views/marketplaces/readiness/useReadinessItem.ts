// One product's actions of the readiness tab: its payload preview and its queueing for a
// send, one at a time (a second start is ignored while one runs).

import { useCallback, useState } from 'react';
import { call } from '../../../api/commands';
import type { MarketplacePayloadPreview } from '../../../api/readiness';
import { errorText } from '../../../bridge';
import { useSingleFlight } from '../../../components/useSingleFlight';
import { danger, info, type ReadinessMessage } from './readinessMessage';

export function useReadinessItem(
  marketplaceId: number | null,
  refreshJobs: () => Promise<void>,
  setMessage: (message: ReadinessMessage | null) => void,
) {
  const [preview, setPreview] = useState<MarketplacePayloadPreview | null>(null);
  const [previewingId, setPreviewingId] = useState<number | null>(null);
  const [queueingId, setQueueingId] = useState<number | null>(null);
  const single = useSingleFlight();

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
    [marketplaceId, single, setMessage],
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
    [marketplaceId, single, refreshJobs, setMessage],
  );

  return {
    preview,
    previewingId,
    queueingId,
    previewItem,
    clearPreview: useCallback(() => setPreview(null), []),
    queueItem,
  };
}
