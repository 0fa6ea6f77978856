// What the job panel derives from the loaded jobs: the status summary, the filters and
// the shown slice, a job's target texts, its detail cell and its pretty-printed payload.

import { formatCount, formatDateTime } from '../../format';
import type { JobRow, JobRunProgress } from '../../api/jobs';
import { isRefusedJob, jobStatusLabel, jobTypeLabel } from './jobLabels';
import { atTimeText, retryText } from '../requestHold';

/** How many passing jobs the list shows at most. */
export const SHOWN_JOB_LIMIT = 12;

export const JOB_TYPE_FILTERS: readonly { value: string; label: string }[] = [
  { value: 'all', label: 'Tüm işlemler' },
  { value: 'import_xml', label: 'XML Aktarımı' },
  { value: 'sync_price_stock', label: 'Fiyat/Stok' },
  { value: 'check_marketplace_batch', label: 'Toplu Sonuç Kontrolü' },
  { value: 'publish_product', label: 'Ürün Gönder' },
  { value: 'import_orders', label: 'Sipariş Aktarımı' },
  { value: 'create_invoice_drafts', label: 'Fatura Taslakları' },
  { value: 'issue_draft_invoices', label: 'Faturaları Belgeye Çevir' },
  { value: 'submit_invoice_links', label: 'Fatura Linkleri' },
];

export const JOB_STATUS_FILTERS: readonly { value: string; label: string }[] = [
  { value: 'all', label: 'Tüm durumlar' },
  { value: 'pending', label: 'Bekliyor' },
  { value: 'running', label: 'Çalışıyor' },
  { value: 'active', label: 'Bekliyor veya çalışıyor' },
  { value: 'success', label: 'Tamamlandı' },
  { value: 'failed', label: 'Hatalı' },
];

export interface JobFilters {
  status: string;
  type: string;
}

export const ALL_JOB_FILTERS: JobFilters = { status: 'all', type: 'all' };

/**
 * The card's "İşlem durumunu takip et": the XML imports waiting or running, as the card
 * counts them, so the job it follows is never filtered away.
 */
export const RUNNING_IMPORT_FILTERS: JobFilters = { status: 'active', type: 'import_xml' };

// A job whose batch the marketplace refused counts as failed, not as done.
const shownStatus = (job: JobRow) => (isRefusedJob(job) ? 'failed' : job.status);

const passesStatus = (job: JobRow, status: string) =>
  status === 'all' ||
  shownStatus(job) === status ||
  (status === 'active' && (job.status === 'pending' || job.status === 'running'));

/**
 * The filters a dashboard request for the job queue sets: the failed jobs when there are
 * any, else the running ones, else everything; always every type.
 */
export function dashboardJobFilters(jobs: readonly JobRow[]): JobFilters {
  const has = (status: string) => jobs.some((job) => shownStatus(job) === status);
  return { status: has('failed') ? 'failed' : has('running') ? 'running' : 'all', type: 'all' };
}

/** Jobs that wait for a run (pending). */
export function waitingJobCount(jobs: readonly JobRow[]): number {
  return jobs.filter((job) => job.status === 'pending').length;
}

/** Counts of the status strip, over every loaded job; a refused batch counts as failed. */
export function jobStatusCounts(jobs: readonly JobRow[]) {
  const count = (status: string) => jobs.filter((job) => shownStatus(job) === status).length;
  return { pending: count('pending'), running: count('running'), success: count('success'), failed: count('failed') };
}

/**
 * The filter line: "12 / 100 iş gösteriliyor", and for a list of the newest jobs only,
 * the queue's total beside it ("· en yeni 100 / 133 iş").
 */
export function listedJobsText(passing: number, loaded: number, total: number | null): string {
  const shown = `${formatCount(passing)} / ${formatCount(loaded)} iş gösteriliyor`;
  return total !== null && total > loaded ? `${shown} · en yeni ${formatCount(loaded)} / ${formatCount(total)} iş` : shown;
}

/** The passing jobs' count and the first ones of them in list order. */
export function filterJobs(jobs: readonly JobRow[], filters: JobFilters) {
  const passing = jobs.filter(
    (job) => passesStatus(job, filters.status) && (filters.type === 'all' || job.job_type === filters.type),
  );
  return { passingCount: passing.length, shown: passing.slice(0, SHOWN_JOB_LIMIT) };
}

/**
 * The message of a run that found nothing due: "Bekleyen iş yok." only when no job
 * waits at all; otherwise when the next waiting job is due ("Zamanı gelen iş yok;
 * sıradaki 14:32'de."), the time alone on the day of `now`.
 */
export function nothingDueMessage(jobs: readonly JobRow[], now: Date = new Date()): string {
  const waiting = jobs.filter((job) => job.status === 'pending');
  if (waiting.length === 0) return 'Bekleyen iş yok.';
  const next = nextDueTime(waiting);
  const at = next === null ? null : atTimeText(next, now);
  if (at === null) return `Zamanı gelen iş yok; ${formatCount(waiting.length)} iş bekliyor.`;
  return `Zamanı gelen iş yok; sıradaki ${at}.`;
}

/** The earliest planned run among waiting jobs, or null when none has one. */
export function nextDueTime(jobs: readonly JobRow[]): string | null {
  const planned = jobs
    .filter((job) => job.status === 'pending' && job.next_run_at !== null)
    .map((job) => job.next_run_at as string)
    .sort((a, b) => Date.parse(a) - Date.parse(b));
  return planned[0] ?? null;
}

/**
 * A waiting job that ran before and comes back by itself at `next_run_at`: a wait (a
 * marketplace's limit, a temporary refusal, a hold), never a refusal to retry by hand.
 */
export const isRetryWait = (job: JobRow) =>
  job.status === 'pending' && job.attempt_count > 0 && job.next_run_at !== null;

/**
 * A run's answer as the panel says it: the native message, then when the jobs it left
 * waiting for a retry run again ("İş 18:38'de yeniden denenecek.").
 */
export function runAnswerText(message: string, ran: readonly JobRow[], now: Date = new Date()): string {
  const waiting = ran.filter(isRetryWait);
  const retry = retryText(nextDueTime(waiting), now);
  if (!retry) return message;
  const who = waiting.length === 1 ? 'İş' : `Bekleyen ${formatCount(waiting.length)} işin ilki`;
  return `${message} ${who} ${retry}.`;
}

/** The scope of a price/stock payload in words; another value as it stands. */
export function scopeLabel(scope: string): string {
  if (scope === 'stock_only') return 'sadece stok';
  if (scope === 'price_stock') return 'fiyat+stok';
  return scope;
}

/** The payload as a JSON object, or null when it is empty, not JSON or no object. */
export function readPayload(payload: string | null): Record<string, unknown> | null {
  if (!payload) return null;
  try {
    const value: unknown = JSON.parse(payload);
    return value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, unknown>) : null;
  } catch {
    return null;
  }
}

const isNumber = (value: unknown): value is number => typeof value === 'number';

/** What the job works on, from its payload, else its related entity, else "-". */
export function jobTargetText(job: JobRow): string {
  const payload = readPayload(job.payload);
  if (payload && isNumber(payload.product_id) && isNumber(payload.marketplace_id)) {
    const parts = [
      job.product_name ? `Ürün: ${job.product_name}` : `Ürün #${payload.product_id}`,
      job.marketplace_name ? `Pazaryeri: ${job.marketplace_name}` : `Pazar #${payload.marketplace_id}`,
    ];
    if (typeof payload.scope === 'string') parts.push(`Kapsam: ${scopeLabel(payload.scope)}`);
    return parts.join(' / ');
  }
  if (payload && isNumber(payload.source_id)) {
    return job.xml_source_name ? `XML: ${job.xml_source_name}` : `XML Kaynak #${payload.source_id}`;
  }
  if (job.related_entity_type && job.related_entity_id !== null) {
    return `${job.related_entity_type} #${job.related_entity_id}`;
  }
  return '-';
}

/** The bold line above the target text. */
export function jobTargetTitle(job: JobRow): string {
  const payload = readPayload(job.payload);
  if (job.job_type === 'sync_price_stock' && payload) {
    const product =
      job.product_name || (isNumber(payload.product_id) ? `Ürün #${payload.product_id}` : 'Ürün');
    const marketplace =
      job.marketplace_name || (isNumber(payload.marketplace_id) ? `Pazar #${payload.marketplace_id}` : 'Pazaryeri');
    return `${product} → ${marketplace}`;
  }
  if (job.job_type === 'import_xml') return job.xml_source_name || jobTargetText(job);
  return jobTargetText(job);
}

/**
 * The detail cell: its bold heading, the line below it and its tone. A job that waits for
 * its retry says when, in the waiting tone; a first run planned for later says when it runs.
 */
export function jobDetailCell(job: JobRow, now: Date = new Date()): { heading: string; line: string; waits: boolean } {
  if (isRetryWait(job)) {
    const retry = retryText(job.next_run_at, now) ?? '-';
    return { heading: 'Bekliyor', line: job.error_message ? `${retry} · ${job.error_message}` : retry, waits: true };
  }
  if (job.status === 'pending' && job.next_run_at)
    return { heading: 'Planlandı', line: `${atTimeText(job.next_run_at, now) ?? '-'} çalışacak`, waits: true };
  if (job.error_message) return { heading: 'Hata', line: job.error_message, waits: false };
  return { heading: 'Son hareket', line: formatDateTime(job.updated_at), waits: false };
}

/** The lock cell of the detail panel. */
export function jobLockText(job: JobRow): string {
  if (!job.locked_at) return '-';
  return `${formatDateTime(job.locked_at)} / ${job.locked_by || '-'}`;
}

// How a job the run ended stands: one back in the queue waits for its retry, never
// "Bekliyor" as if it had not run.
const endedStatusText = (status: string | null) =>
  status === 'pending' ? 'yeniden denenecek' : jobStatusLabel(status ?? '');

/**
 * The line of a due-job run while it lasts: how many of the run's jobs have ended, which
 * one runs now (the queue's running job) and how the last one ended.
 */
export function runProgressText(progress: JobRunProgress | null, jobs: readonly JobRow[]): string {
  const done = progress ? `${formatCount(progress.current)} / ${formatCount(progress.total)} iş bitti` : 'İşler başlatılıyor';
  const running = jobs.find((job) => job.status === 'running');
  const now = running ? ` · Çalışıyor: ${jobTypeLabel(running.job_type)} #${running.id}` : '';
  const last =
    progress?.phase === 'run' && progress.job_id !== null && progress.job_type !== null
      ? ` · Son biten: ${jobTypeLabel(progress.job_type)} #${progress.job_id} (${endedStatusText(progress.job_status)})`
      : '';
  return `Sıradaki işler çalışıyor: ${done}${now}${last}`;
}
