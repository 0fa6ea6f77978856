// Labels and badge tones of jobs, shared by every view that shows a job or its status.

const JOB_TYPE_LABELS: Record<string, string> = {
  import_xml: 'XML Import',
  publish_product: 'Ürün Gönder',
  sync_price_stock: 'Fiyat/Stok',
  check_marketplace_batch: 'Batch Kontrol',
  import_orders: 'Pazaryeri Sipariş Import',
  create_invoice_drafts: 'Fatura Taslakları',
  issue_draft_invoices: 'Faturaları Belgeye Çevir',
  submit_invoice_links: 'Fatura Linklerini Pazaryerine Gönder',
};

const JOB_STATUSES: Record<string, { label: string; tone: JobStatusTone }> = {
  pending: { label: 'Bekliyor', tone: 'muted' },
  running: { label: 'Çalışıyor', tone: 'active' },
  success: { label: 'Tamamlandı', tone: 'success' },
  completed: { label: 'Tamamlandı', tone: 'success' },
  failed: { label: 'Hatalı', tone: 'danger' },
};

export type JobStatusTone = 'muted' | 'active' | 'success' | 'danger';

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
