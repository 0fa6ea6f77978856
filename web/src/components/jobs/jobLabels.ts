// Labels and badge tones of jobs, shared by every view that shows a job or its status.

import { formatCount } from '../../format';

const JOB_TYPE_LABELS: Record<string, string> = {
  import_xml: 'XML Aktarımı',
  publish_product: 'Ürün Gönder',
  sync_price_stock: 'Fiyat/Stok',
  check_marketplace_batch: 'Toplu Sonuç Kontrolü',
  import_orders: 'Pazaryeri Sipariş Aktarımı',
  create_invoice_drafts: 'Fatura Taslakları',
  issue_draft_invoices: 'Faturaları Belgeye Çevir',
  submit_invoice_links: 'Fatura Linklerini Pazaryerine Gönder',
  delete_products: 'Ürün Silme',
};

const JOB_STATUSES: Record<string, { label: string; tone: JobStatusTone }> = {
  pending: { label: 'Bekliyor', tone: 'muted' },
  running: { label: 'Çalışıyor', tone: 'active' },
  success: { label: 'Tamamlandı', tone: 'success' },
  completed: { label: 'Tamamlandı', tone: 'success' },
  failed: { label: 'Hatalı', tone: 'danger' },
};

export type JobStatusTone = 'muted' | 'active' | 'success' | 'warning' | 'danger';

/** A job type's label; an unknown type as it stands. */
export function jobTypeLabel(type: string): string {
  return JOB_TYPE_LABELS[type] ?? type;
}

/** A job status's label; an unknown status as it stands. */
export function jobStatusLabel(status: string): string {
  return JOB_STATUSES[status]?.label ?? status;
}

/** A job status's badge tone; `muted` for an unknown status. */
export function jobStatusTone(status: string): JobStatusTone {
  return JOB_STATUSES[status]?.tone ?? 'muted';
}

/** A finished job whose batch the marketplace refused, wholly or in part. */
export function isRefusedJob(job: { status: string; failed_item_count?: number | null }): boolean {
  return job.status === 'success' && (job.failed_item_count ?? 0) > 0;
}

/**
 * A job's badge: its status, except that a finished job whose items the marketplace
 * refused reads as refused and says how many ("Reddedildi · 2 hatalı kalem").
 */
export function jobBadge(job: { status: string; failed_item_count?: number | null }): { label: string; tone: JobStatusTone } {
  if (isRefusedJob(job)) {
    return { label: `Reddedildi · ${formatCount(job.failed_item_count ?? 0)} hatalı kalem`, tone: 'danger' };
  }
  return { label: jobStatusLabel(job.status), tone: jobStatusTone(job.status) };
}
