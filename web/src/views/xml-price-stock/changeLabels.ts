// Labels, value displays and the marketplace outcome of a price/stock change.

import { formatDateTime } from '../../format';
import { jobStatusLabel, jobStatusTone, type JobStatusTone } from '../../components/jobs/jobLabels';
import { retryText } from '../../components/requestHold';
import type { XmlPriceStockChangeRow } from '../../api/priceStock';

const CHANGE_TYPES: Record<string, string> = { price: 'Fiyat', stock: 'Stok', price_stock: 'Fiyat + stok' };
const LAST_STATUSES: Record<string, string> = { success: 'Başarılı', failed: 'Hatalı', pending: 'Toplu sonuç bekleniyor' };
const BATCH_STATUSES: Record<string, string> = {
  success: 'Başarılı',
  failed: 'Hatalı',
  submitted: 'Gönderildi, sonuç bekleniyor',
  pending: 'Bekliyor',
};
const HISTORY_EVENTS: Record<string, string> = {
  queued: 'Kuyruğa alındı',
  auto_queued: 'Otomatik kuyruğa alındı',
  submitted: 'Pazaryerine gönderildi',
  batch_result: 'Batch sonucu alındı',
  failed: 'Gönderim hatası',
};

export const changeTypeLabel = (type: string) => CHANGE_TYPES[type] ?? type;
export const lastStatusLabel = (status: string) => LAST_STATUSES[status] ?? jobStatusLabel(status);
export const batchStatusLabel = (status: string) => BATCH_STATUSES[status] ?? status;
export const historyEventLabel = (event: string) => HISTORY_EVENTS[event] ?? event;
export const historyStatusLabel = (status: string) => (status === 'success' ? 'Başarılı' : lastStatusLabel(status));

/** Only pending and failed changes can be queued. */
export const isSelectableChange = (change: XmlPriceStockChangeRow) =>
  change.status === 'pending' || change.status === 'failed';

const money = new Intl.NumberFormat('tr-TR', { minimumFractionDigits: 2, maximumFractionDigits: 2 });
const whole = new Intl.NumberFormat('tr-TR', { maximumFractionDigits: 0 });

/** A price with two decimals and its currency code ("TL" without one); "-" for none. */
export function formatChangeMoney(amount: number | null, currency: string | null): string {
  if (amount === null || !Number.isFinite(amount)) return '-';
  return `${money.format(amount)} ${currency || 'TL'}`;
}

/** A stock quantity as a whole number; "-" for none. */
export function formatChangeStock(quantity: number | null): string {
  if (quantity === null || !Number.isFinite(quantity)) return '-';
  return whole.format(quantity);
}

/** The product line of a row: the name with its non-empty codes. */
export function changeProductCodes(change: XmlPriceStockChangeRow): string {
  const codes = [change.sku, change.external_variant_code, change.barcode].filter((code): code is string => Boolean(code));
  return codes.length ? codes.join(' / ') : `Ürün #${change.product_id}`;
}

export type ResultTone = 'success' | 'danger' | 'pending' | 'muted';

export interface MarketplaceResult {
  headline: string;
  line: string;
  jobLine: string | null;
  syncLine: string | null;
  tone: ResultTone;
}

/**
 * What the marketplace did with a change, as the report's last column shows it. A send that
 * waits for its planned retry reads as a wait with the local time of the retry, never as a
 * refusal.
 */
export function marketplaceResult(change: XmlPriceStockChangeRow, now: Date = new Date()): MarketplaceResult {
  const last = change.last_price_stock_status;
  const retry = last === 'failed' && !change.last_price_stock_batch_status ? retryText(change.price_stock_retry_at, now) : null;

  const batch = change.last_price_stock_batch_status;
  const headline = batch
    ? `Toplu işlem: ${batchStatusLabel(batch)}`
    : last
      ? lastStatusLabel(last)
      : change.status === 'pending'
        ? 'Henüz gönderilmedi'
        : 'Sonuç yok';
  const line =
    change.marketplace_summary ||
    change.last_price_stock_message ||
    (change.last_price_stock_batch_id ? `Batch ID: ${change.last_price_stock_batch_id}` : '') ||
    (change.processed_at ? `İşlenme: ${formatDateTime(change.processed_at)}` : '') ||
    formatDateTime(change.detected_at);
  let jobLine: string | null = null;
  if (change.queued_job_id !== null) {
    jobLine = `Job #${change.queued_job_id}: ${change.queued_job_status ? jobStatusLabel(change.queued_job_status) : 'Durum yok'}`;
    if (change.queued_job_attempt_count !== null && change.queued_job_max_attempts !== null) {
      jobLine += ` / deneme ${change.queued_job_attempt_count}/${change.queued_job_max_attempts}`;
    }
    if (change.queued_job_updated_at) jobLine += ` / ${formatDateTime(change.queued_job_updated_at)}`;
    if (change.queued_job_message) jobLine += ` / ${change.queued_job_message}`;
  }
  const syncLine = change.last_price_stock_synced_at ? `Senkron: ${formatDateTime(change.last_price_stock_synced_at)}` : null;
  const tone: ResultTone =
    last === 'success' || batch === 'success'
      ? 'success'
      : last === 'failed' || batch === 'failed'
        ? 'danger'
        : last === 'pending' || batch === 'submitted' || batch === 'pending'
          ? 'pending'
          : 'muted';
  if (retry) return { headline: 'Bekliyor', line: `Pazaryeri isteği şimdilik karşılamadı; ${retry}.`, jobLine, syncLine, tone: 'pending' };
  return { headline, line, jobLine, syncLine, tone };
}

/** The status badge of a change: the job status label and tone; a queued change reads "Kuyrukta". */
export const changeStatusLabel = (status: string) => (status === 'queued' ? 'Kuyrukta' : jobStatusLabel(status));
export const changeStatusTone = (status: string): JobStatusTone => (status === 'queued' ? 'active' : jobStatusTone(status));

export interface DashboardBand {
  tone: 'warning' | 'danger';
  title: string;
  text: string;
}

const DASHBOARD_BANDS: Record<string, DashboardBand> = {
  price_stock_failed: {
    tone: 'danger',
    title: 'Genel Bakış filtresi: Hatalı fiyat/stok işleri',
    text: 'Tekrar kuyruğa alınabilecek hatalı güncellemeler gösteriliyor.',
  },
  price_stock_pending: {
    tone: 'warning',
    title: 'Genel Bakış filtresi: Bekleyen fiyat/stok değişimleri',
    text: 'Pazaryerine gönderilmeyi bekleyen XML fiyat ve stok değişimleri gösteriliyor.',
  },
};

/** The band above the report while the dashboard's request names one of its targets. */
export function dashboardBand(target: string | null | undefined): DashboardBand | null {
  return (target && DASHBOARD_BANDS[target]) || null;
}
