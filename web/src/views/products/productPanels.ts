// Pure decisions of the two panels under the product table: the card of each marketplace
// sync record of the selected product, the batch a re-check asks about, and the newest
// price/stock jobs of the product with their summary, filter and lines.

import { marketplaceReason } from '../../components/marketplaceReason';
import type { JobRow } from '../../api/jobs';
import type { ProductMarketplaceSyncRow } from '../../api/listings';
import type { ProductListRow } from '../../api/products';
import { jobStatusLabel, jobStatusTone } from '../../components/jobs/jobLabels';
import { stateWordText } from '../../components/stateWords';
import { formatCount, formatDateTime, formatMoney, parseTimestamp } from '../../format';
import {
  hasPriceDifference,
  hasStockDifference,
  localPriceRange,
  localStockText,
  publishStatusText,
  publishStatusTone,
  shortMarketplaceCode,
} from './productSummary';
import { rejectionReasons, rejectionText } from '../publications/publications';

type CardProduct = Pick<ProductListRow, 'min_sale_price' | 'max_sale_price' | 'total_stock' | 'currency'> &
  Partial<Pick<ProductListRow, 'unknown_stock_variants'>>;

export interface SyncCard {
  code: string;
  name: string;
  externalId: string;
  managed: boolean;
  chip: { text: string; tone: string };
  published: string;
  facts: readonly (readonly [label: string, value: string])[];
  priceDiff: boolean;
  stockDiff: boolean;
  message: string;
  priceStockTitle: string;
  managementLabel: string;
  hasBatchId: boolean;
  batchTitle: string;
}

const orDash = (text: string | null) => (text ? text : '-');
const dateOrDash = (text: string | null) => (text ? formatDateTime(text) : '-');

/** What one card of the publications panel shows for a sync record of the product. */
export function syncCard(sync: ProductMarketplaceSyncRow, product: CardProduct): SyncCard {
  const managed = sync.is_managed === 1;
  // A listing never published reads "Bilinmiyor", not the raw word "unknown".
  const publishStatus = sync.last_publish_status ?? '';
  const currency = sync.marketplace_currency || product.currency || 'TRY';
  const hasBatchId = Boolean(sync.last_price_stock_batch_id || sync.last_publish_batch_id);
  // A product the marketplace rejected after its batch went through reads as rejected, with why.
  const rejection = rejectionReasons(sync);
  return {
    code: shortMarketplaceCode(sync.marketplace_code),
    name: sync.marketplace_name,
    externalId: sync.external_product_id ? `Pazaryeri ID: ${sync.external_product_id}` : 'Pazaryeri ID yok',
    managed,
    chip: !managed
      ? { text: 'Yönetim dışı', tone: 'warning' }
      : rejection !== null
        ? { text: 'Reddedildi', tone: 'danger' }
        : { text: publishStatusText(publishStatus), tone: publishStatusTone(publishStatus) },
    published: sync.last_published_at ? `Son yayın: ${formatDateTime(sync.last_published_at)}` : 'Yayın zamanı yok',
    facts: [
      ['Son yayın batch', orDash(sync.last_publish_batch_id)],
      ['Yayın batch durumu', stateWordText(sync.last_publish_batch_status)],
      ['Son yayın kontrolü', dateOrDash(sync.last_publish_batch_checked_at)],
      ['Son güncelleme', dateOrDash(sync.updated_at)],
      ['Fiyat/Stok', sync.last_price_stock_status ? publishStatusText(sync.last_price_stock_status) : 'Henüz gönderilmedi'],
      ['Pazaryeri fiyatı', formatMoney(sync.marketplace_sale_price, currency)],
      ['Local fiyat', localPriceRange(product)],
      ['Pazaryeri stok', formatCount(sync.marketplace_stock_quantity)],
      ['Local stok', localStockText(product)],
      ['Son fiyat/stok', dateOrDash(sync.last_price_stock_synced_at)],
      ['Fiyat/Stok batch', orDash(sync.last_price_stock_batch_id)],
      ['Fiyat/Stok batch durumu', stateWordText(sync.last_price_stock_batch_status)],
      ['Yönetim kapsamı', managed ? 'Velmora yönetiyor' : 'Yönetim dışı'],
    ],
    priceDiff: hasPriceDifference(sync.marketplace_sale_price, product),
    stockDiff: hasStockDifference(sync.marketplace_stock_quantity, product),
    message:
      sync.management_note ||
      (rejection !== null ? rejectionText(rejection) : '') ||
      // A price/stock send held or refused says why before the publish's older word.
      // The marketplace's words only: its batch bookkeeping stands in the facts above.
      (sync.last_price_stock_status === 'failed' ? marketplaceReason(sync.last_price_stock_message).reason : '') ||
      marketplaceReason(sync.last_publish_message).reason ||
      marketplaceReason(sync.last_price_stock_message).reason ||
      'Son işlem mesajı yok.',
    priceStockTitle: managed ? 'Bu yayına fiyat/stok güncellemesi gönder' : 'Yönetim dışı yayına fiyat/stok gönderilmez',
    managementLabel: managed ? 'Yönetim Dışı Bırak' : 'Yönetime Al',
    hasBatchId,
    batchTitle: hasBatchId ? 'Son batch durumunu tekrar kontrol et' : 'Kontrol edilecek batch ID yok',
  };
}

export interface BatchChoice {
  operation: 'sync_price_stock' | 'publish_product';
  batchRequestId: string;
}

/** The batch a re-check asks about: the price/stock batch first, then the publish batch. */
export function batchChoice(
  sync: Pick<ProductMarketplaceSyncRow, 'last_price_stock_batch_id' | 'last_publish_batch_id'>,
): BatchChoice | null {
  const priceStock = (sync.last_price_stock_batch_id ?? '').trim();
  if (priceStock !== '') return { operation: 'sync_price_stock', batchRequestId: priceStock };
  const publish = (sync.last_publish_batch_id ?? '').trim();
  if (publish !== '') return { operation: 'publish_product', batchRequestId: publish };
  return null;
}

export const NO_BATCH_MESSAGE = 'Bu yayın kaydında kontrol edilecek batch ID yok.';

/** The note stored with a management switch from the pool, and the message after it. */
export function managementTexts(marketplaceName: string, managed: boolean) {
  return managed
    ? { note: 'Ürün havuzundan tekrar yönetime alındı.', message: `${marketplaceName} yayını tekrar Velmora yönetimine alındı.` }
    : {
        note: 'Ürün havuzundan yönetim dışı bırakıldı.',
        message: `${marketplaceName} yayını yönetim dışı bırakıldı; fiyat/stok gönderimi yapılmayacak.`,
      };
}

type Payload = Record<string, unknown>;

function payloadOf(job: Pick<JobRow, 'payload'>): Payload | null {
  if (job.payload === null) return null;
  try {
    const value: unknown = JSON.parse(job.payload);
    return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Payload) : null;
  } catch {
    return null;
  }
}

export const OPERATIONS_SHOWN = 8;

/**
 * The product's price/stock jobs and price/stock batch checks, newest first, at most
 * eight. A job whose payload is no JSON object with a numeric `product_id` is left out.
 */
export function productOperationJobs(jobs: readonly JobRow[], productId: number): JobRow[] {
  const time = (job: JobRow) => parseTimestamp(job.created_at) ?? 0;
  return jobs
    .filter((job) => {
      const payload = payloadOf(job);
      if (payload === null || typeof payload.product_id !== 'number' || payload.product_id !== productId) return false;
      return (
        job.job_type === 'sync_price_stock' ||
        (job.job_type === 'check_marketplace_batch' && payload.operation === 'sync_price_stock')
      );
    })
    .sort((a, b) => time(b) - time(a) || b.id - a.id)
    .slice(0, OPERATIONS_SHOWN);
}

export type OperationFilter = 'all' | 'pending' | 'running' | 'success' | 'failed';

export const OPERATION_FILTERS: readonly { key: OperationFilter; label: string }[] = [
  { key: 'all', label: 'Tümü' },
  { key: 'pending', label: 'Bekleyen' },
  { key: 'running', label: 'Çalışan' },
  { key: 'success', label: 'Tamamlanan' },
  { key: 'failed', label: 'Hatalı' },
];

export type OperationCounts = Record<OperationFilter, number> & { waiting: number };

export function operationCounts(jobs: readonly Pick<JobRow, 'status'>[]): OperationCounts {
  const count = (status: string) => jobs.filter((job) => job.status === status).length;
  const counts = { all: jobs.length, pending: count('pending'), running: count('running'), success: count('success'), failed: count('failed') };
  return { ...counts, waiting: counts.pending + counts.running };
}

/** Whether a filter can be chosen: "Tümü" always, another only with jobs under it. */
export const filterEnabled = (filter: OperationFilter, counts: OperationCounts) => filter === 'all' || counts[filter] > 0;

export function filteredOperations<T extends Pick<JobRow, 'status'>>(jobs: readonly T[], filter: OperationFilter): T[] {
  return filter === 'all' ? [...jobs] : jobs.filter((job) => job.status === filter);
}

const SCOPE_TEXTS: Record<string, string> = { stock_only: 'sadece stok', price_stock: 'fiyat+stok' };

export interface OperationLine {
  title: string;
  place: string;
  status: string;
  tone: string;
  attempts: string;
  detail: string;
}

/** What one line of the operations panel shows for a job. */
export function operationLine(job: JobRow): OperationLine {
  const payload = payloadOf(job) ?? {};
  let label = 'Toplu Sonuç Kontrolü';
  if (job.job_type !== 'check_marketplace_batch') {
    const scope = payload.scope;
    label = scope === undefined || scope === null ? 'Fiyat/stok' : `Fiyat/stok · ${SCOPE_TEXTS[String(scope)] ?? String(scope)}`;
  }
  const marketplaceId = payload.marketplace_id;
  const marketplace =
    job.marketplace_name ||
    (marketplaceId !== undefined && marketplaceId !== null ? `Pazar #${String(marketplaceId)}` : 'Pazaryeri');
  return {
    title: `#${job.id} ${label}`,
    place: `${marketplace} · ${formatDateTime(job.created_at)}`,
    status: jobStatusLabel(job.status),
    tone: jobStatusTone(job.status),
    attempts: `${job.attempt_count}/${job.max_attempts}`,
    detail:
      job.error_message ||
      (job.next_run_at ? `Sıradaki kontrol: ${formatDateTime(job.next_run_at)}` : `Son hareket: ${formatDateTime(job.updated_at)}`),
  };
}
