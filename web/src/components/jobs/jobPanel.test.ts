import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  dashboardJobFilters,
  filterJobs,
  jobDetailCell,
  jobStatusCounts,
  jobTargetText,
  jobTargetTitle,
  listedJobsText,
  nothingDueMessage,
  runAnswerText,
  RUNNING_IMPORT_FILTERS,
  runProgressText,
  SHOWN_JOB_LIMIT,
} from './jobPanel';
import { jobBadge } from './jobLabels';
import type { JobRow, JobRunProgress } from '../../api/jobs';

function job(overrides: Partial<JobRow> = {}): JobRow {
  return {
    id: 1,
    job_type: 'import_xml',
    status: 'pending',
    priority: 50,
    payload: '{"source_id":4}',
    related_entity_type: 'xml_source',
    related_entity_id: 4,
    attempt_count: 0,
    max_attempts: 3,
    next_run_at: null,
    locked_at: null,
    locked_by: null,
    error_message: null,
    product_name: null,
    marketplace_name: null,
    xml_source_name: null,
    created_at: '2026-03-01T10:00:00+00:00',
    updated_at: '2026-03-01T10:00:00+00:00',
    ...overrides,
  };
}

const priceStock = (overrides: Partial<JobRow> = {}) =>
  job({
    job_type: 'sync_price_stock',
    payload: '{"force_stock_zero":false,"marketplace_id":2,"product_id":7,"scope":"stock_only"}',
    related_entity_type: 'product',
    related_entity_id: 7,
    ...overrides,
  });

describe('job targets', () => {
  it.each<[string, JobRow, string, string]>([
    ['price/stock with names', priceStock({ product_name: 'Keten Gömlek', marketplace_name: 'Trendyol' }),
      'Ürün: Keten Gömlek / Pazaryeri: Trendyol / Kapsam: sadece stok', 'Keten Gömlek → Trendyol'],
    ['price/stock without names', priceStock(),
      'Ürün #7 / Pazar #2 / Kapsam: sadece stok', 'Ürün #7 → Pazar #2'],
    ['publish without scope', job({ job_type: 'publish_product', payload: '{"product_id":7,"marketplace_id":2}' }),
      'Ürün #7 / Pazar #2', 'Ürün #7 / Pazar #2'],
    ['import with the source name', job({ xml_source_name: 'Keten XML' }), 'XML: Keten XML', 'Keten XML'],
    ['import of a missing source', job(), 'XML Kaynak #4', 'XML Kaynak #4'],
    // A product id written as a string is no number: the related entity stands in.
    ['ids as strings', priceStock({ payload: '{"product_id":"7","marketplace_id":2}' }), 'product #7', 'Ürün → Pazar #2'],
    ['payload no JSON', job({ job_type: 'import_orders', payload: 'bozuk', related_entity_type: null, related_entity_id: null }), '-', '-'],
    ['workflow job', job({ job_type: 'import_orders', payload: '{"limit":25}', related_entity_type: 'orders_invoice_workflow', related_entity_id: null }), '-', '-'],
  ])('%s', (_, row, text, title) => {
    expect(jobTargetText(row)).toBe(text);
    expect(jobTargetTitle(row)).toBe(title);
  });
});

describe('filters and the status strip', () => {
  const jobs = [
    ...Array.from({ length: 13 }, (_, i) => job({ id: 100 - i, status: 'failed' })),
    priceStock({ id: 50, status: 'success' }),
    priceStock({ id: 49, status: 'running' }),
    job({ id: 48, status: 'completed' }),
  ];

  it('counts by status over every loaded job; an unknown status counts nowhere', () => {
    expect(jobStatusCounts(jobs)).toEqual({ pending: 0, running: 1, success: 1, failed: 13 });
  });

  it('shows the first twelve passing jobs in list order and counts all of them', () => {
    const { passingCount, shown } = filterJobs(jobs, { status: 'failed', type: 'all' });
    expect(passingCount).toBe(13);
    expect(shown.map((row) => row.id)).toEqual(jobs.slice(0, SHOWN_JOB_LIMIT).map((row) => row.id));
  });

  it('counts and filters a batch check the marketplace refused as failed, not done', () => {
    const check = (id: number, failed_item_count: number | null) =>
      job({ id, job_type: 'check_marketplace_batch', status: 'success', failed_item_count });
    const queue = [check(1, 2), check(2, 0), check(3, null), job({ id: 4, status: 'failed' })];
    expect(jobStatusCounts(queue)).toEqual({ pending: 0, running: 0, success: 2, failed: 2 });
    expect(filterJobs(queue, { status: 'failed', type: 'all' }).shown.map((row) => row.id)).toEqual([1, 4]);
    expect(filterJobs(queue, { status: 'success', type: 'all' }).shown.map((row) => row.id)).toEqual([2, 3]);
    expect(dashboardJobFilters([check(1, 2)]).status).toBe('failed');
  });

  it('takes both filters at once', () => {
    expect(filterJobs(jobs, { status: 'success', type: 'sync_price_stock' }).shown.map((row) => row.id)).toEqual([50]);
    expect(filterJobs(jobs, { status: 'running', type: 'import_xml' }).passingCount).toBe(0);
    expect(filterJobs(jobs, { status: 'all', type: 'all' }).passingCount).toBe(16);
  });

  it('follows a source card’s import whether it waits or runs', () => {
    const queue = [job({ id: 3, status: 'pending' }), job({ id: 2, status: 'running' }), job({ id: 1, status: 'success' }), priceStock({ id: 4 })];
    expect(filterJobs(queue, RUNNING_IMPORT_FILTERS).shown.map((row) => row.id)).toEqual([3, 2]);
  });
});

describe('the filter line', () => {
  it.each([
    [12, 100, 133, '12 / 100 iş gösteriliyor · en yeni 100 / 133 iş'],
    [12, 40, 40, '12 / 40 iş gösteriliyor'],
    [12, 40, null, '12 / 40 iş gösteriliyor'],
  ])('%i of %i loaded, %s in the queue', (passing, loaded, total, text) => {
    expect(listedJobsText(passing, loaded, total)).toBe(text);
  });
});

describe('a run that found nothing due', () => {
  const originalTz = process.env.TZ;
  beforeAll(() => {
    process.env.TZ = 'Europe/Istanbul';
  });
  afterAll(() => {
    process.env.TZ = originalTz;
  });

  it('says no job waits only when none does', () => {
    expect(nothingDueMessage([job({ status: 'success' }), job({ status: 'failed' })])).toBe('Bekleyen iş yok.');
    const planned = Array.from({ length: 18 }, (_, i) =>
      job({ id: i + 1, next_run_at: `2026-03-01T1${i % 3}:32:00+00:00` }),
    );
    // Istanbul is UTC+3: the earliest, 10:32 UTC, is 13:32 there.
    expect(nothingDueMessage(planned, new Date('2026-03-01T09:00:00Z'))).toBe("Zamanı gelen iş yok; sıradaki 13:32'de.");
    expect(nothingDueMessage(planned, new Date('2026-02-27T09:00:00Z'))).toBe(
      "Zamanı gelen iş yok; sıradaki 01.03.2026 13:32'de.",
    );
    expect(nothingDueMessage([job()])).toBe('Zamanı gelen iş yok; 1 iş bekliyor.');
  });

  const suffixes: [string, string][] = [
    ['11:32:00', "14:32'de"],
    ['11:30:00', "14:30'da"],
    ['11:00:00', "14:00'te"],
    ['13:00:00', "16:00'da"],
    ['10:40:00', "13:40'ta"],
    ['06:15:00', "09:15'te"],
    ['21:00:00', "00:00'da"],
  ];
  it.each(suffixes)('reads %s UTC aloud with its ending (%s)', (utc, expected) => {
    const text = nothingDueMessage([job({ next_run_at: `2026-03-01T${utc}+00:00` })], new Date(`2026-03-01T${utc}Z`));
    expect(text.endsWith(`${expected}.`)).toBe(true);
  });
});

describe('the detail cell and the run answer', () => {
  const originalTz = process.env.TZ;
  beforeAll(() => {
    process.env.TZ = 'Europe/Istanbul';
  });
  afterAll(() => {
    process.env.TZ = originalTz;
  });
  const now = new Date('2026-03-01T09:00:00Z');

  it('says a retry as a wait with its local time, a first planned run as planned, then errors', () => {
    const retry = job({ attempt_count: 1, error_message: 'HTTP 429', next_run_at: '2026-03-01T10:01:00+00:00' });
    expect(jobDetailCell(retry, now)).toEqual({ heading: 'Bekliyor', line: "13:01'de yeniden denenecek · HTTP 429", waits: true });
    expect(jobDetailCell({ ...retry, error_message: null }, now).line).toBe("13:01'de yeniden denenecek");
    expect(jobDetailCell(job({ next_run_at: '2026-03-01T10:00:00+00:00' }), now)).toEqual({
      heading: 'Planlandı',
      line: "13:00'te çalışacak",
      waits: true,
    });
    expect(jobDetailCell(job({ status: 'failed', error_message: 'HTTP 500' }))).toEqual({
      heading: 'Hata',
      line: 'HTTP 500',
      waits: false,
    });
    expect(jobDetailCell(job())).toEqual({ heading: 'Son hareket', line: '01.03.2026 13:00', waits: false });
  });

  it('adds when the jobs a run left waiting are tried again', () => {
    const held = job({ attempt_count: 1, next_run_at: '2026-03-01T15:38:00+00:00' });
    const said = 'Pazaryeri bu hesaba istek gönderilmesini bir süre bekletmemizi istedi (Retry-After).';
    expect(runAnswerText(said, [held], now)).toBe(`${said} İş 18:38'de yeniden denenecek.`);
    expect(runAnswerText('2 iş çalıştı.', [held, { ...held, id: 2, next_run_at: '2026-03-01T16:00:00Z' }], now)).toBe(
      "2 iş çalıştı. Bekleyen 2 işin ilki 18:38'de yeniden denenecek.",
    );
    expect(runAnswerText('Bitti.', [job({ status: 'success' })], now)).toBe('Bitti.');
  });
});

describe('job badge', () => {
  it.each([
    [{ status: 'success', failed_item_count: 3 }, 'Reddedildi · 3 hatalı kalem', 'danger'],
    [{ status: 'success', failed_item_count: 1 }, 'Reddedildi · 1 hatalı kalem', 'danger'],
    [{ status: 'success', failed_item_count: 0 }, 'Tamamlandı', 'success'],
    [{ status: 'success', failed_item_count: null }, 'Tamamlandı', 'success'],
    [{ status: 'success' }, 'Tamamlandı', 'success'],
    [{ status: 'failed', failed_item_count: 2 }, 'Hatalı', 'danger'],
  ])('%o', (job, label, tone) => {
    expect(jobBadge(job)).toEqual({ label, tone });
  });
});

describe('the batch run line', () => {
  const job = (id: number, status: string, job_type = 'import_xml') => ({ id, status, job_type }) as JobRow;
  const cases: [string, JobRunProgress | null, JobRow[], string][] = [
    ['before the first event', null, [], 'Sıradaki işler çalışıyor: İşler başlatılıyor'],
    ['started, one running', { phase: 'start', current: 0, total: 10, job_id: null, job_type: null, job_status: null }, [job(7, 'running')], 'Sıradaki işler çalışıyor: 0 / 10 iş bitti · Çalışıyor: XML Aktarımı #7'],
    [
      'one ended, the next running',
      { phase: 'run', current: 1, total: 10, job_id: 7, job_type: 'import_xml', job_status: 'failed' },
      [job(7, 'failed'), job(8, 'running', 'sync_price_stock')],
      'Sıradaki işler çalışıyor: 1 / 10 iş bitti · Çalışıyor: Fiyat/Stok #8 · Son biten: XML Aktarımı #7 (Hatalı)',
    ],
    [
      'one back in the queue for its retry',
      { phase: 'run', current: 2, total: 10, job_id: 8, job_type: 'sync_price_stock', job_status: 'pending' },
      [job(8, 'pending', 'sync_price_stock')],
      'Sıradaki işler çalışıyor: 2 / 10 iş bitti · Son biten: Fiyat/Stok #8 (yeniden denenecek)',
    ],
  ];
  it.each(cases)('%s', (_name, progress, jobs, text) => {
    expect(runProgressText(progress, jobs)).toBe(text);
  });
});
