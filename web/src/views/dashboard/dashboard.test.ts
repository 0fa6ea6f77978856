import { describe, expect, it } from 'vitest';
import {
  dashboardBanner,
  dashboardCards,
  dashboardCheckList,
  dashboardNextAction,
  dashboardSignals,
} from './dashboard';
import { dashboardFigures, type DashboardInputs } from './dashboardFigures';

type Source = DashboardInputs['xmlSources'][number];
const source = (over: Partial<Source> = {}): Source => ({
  source_type: 'url',
  source_url: 'https://tedarikci.example/feed.xml',
  file_path: null,
  is_active: 1,
  product_count: 10,
  pending_price_stock_changes: 0,
  queued_price_stock_changes: 0,
  failed_price_stock_changes: 0,
  catalog_pending_count: 0,
  active_import_job_count: 0,
  ...over,
});
const pool = (
  product_count: number,
  active_product_count = product_count,
  variant_count = 2 * product_count,
  stock_total = 5 * product_count,
  unknown_stock_variant_count = 0,
) => ({
  product_count,
  active_product_count,
  variant_count,
  stock_total,
  unknown_stock_variant_count,
});
const product = pool(1);
const connected = { marketplace_code: 'trendyol', is_active: 1, credentials_encrypted: 'local-db' };
const empty: DashboardInputs = { productPool: pool(0), xmlSources: [], marketplaceAccounts: [], jobs: [] };
const figures = (over: Partial<DashboardInputs>) => dashboardFigures({ ...empty, ...over });

describe('dashboard figures', () => {
  it('counts connected marketplaces by distinct code, only with stored credentials', () => {
    const f = figures({
      marketplaceAccounts: [
        connected,
        { ...connected, credentials_encrypted: 'local-db' },
        { marketplace_code: 'pazarama', is_active: 1, credentials_encrypted: 'legacy-keychain' },
        { marketplace_code: 'hepsiburada', is_active: 1, credentials_encrypted: null },
        { marketplace_code: 'n11', is_active: 0, credentials_encrypted: 'local-db' },
      ],
    });
    expect(f.connectedMarketplaceCount).toBe(1);
    expect(f.trendyolConnectionCount).toBe(1);
  });

  it('shows a connected marketplace whose key was refused as refused, not active', () => {
    const card = (accounts: DashboardInputs['marketplaceAccounts']) =>
      dashboardCards(figures({ marketplaceAccounts: accounts })).find((c) => c.label === 'Pazaryeri');
    expect(card([{ ...connected, key_refused_at: '2026-03-02T09:00:00+00:00' }])).toMatchObject({
      status: 'Anahtar reddedildi',
      tone: 'danger',
    });
    expect(card([{ ...connected, key_refused_at: null }])).toMatchObject({ status: 'Aktif', tone: 'ready' });
  });

  it('counts the feeds the XML sources view lists, not the built-in manual source', () => {
    const manual = source({ source_type: 'manual', source_url: null, product_count: 4, pending_price_stock_changes: 1 });
    const f = figures({ xmlSources: [source(), manual, source({ source_url: null })] });
    expect([f.activeSourceCount, f.xmlProductCount, f.priceStockChangeCount]).toEqual([1, 10, 0]);
    expect(dashboardCards(f).find((card) => card.label === 'XML Kaynakları')?.value).toBe(1);
  });

  it('counts a running job as waiting and running, a finished one nowhere', () => {
    const f = figures({ jobs: [{ status: 'running' }, { status: 'success' }, { status: 'pending' }] });
    expect([f.waitingJobCount, f.runningJobCount, f.failedJobCount, f.activeWorkCount]).toEqual([2, 1, 0, 1]);
    expect(dashboardBanner(f).tone).toBe('warning');
  });

  it.each([
    ['an import started from the form, its run still going', [], ['running'], 1],
    ['an import job and its run, once', [{ status: 'running', job_type: 'import_xml' }], ['running'], 1],
    ['another job beside a form import', [{ status: 'running', job_type: 'delete_products' }], ['running'], 2],
    ['a finished run', [], ['success'], 0],
  ])('counts %s as active work', (_name, jobs, statuses, active) => {
    const f = figures({ jobs, xmlSources: statuses.map((status) => source({ last_import_status: status })) });
    expect(f.activeWorkCount).toBe(active);
    expect(dashboardSignals(f)[2]).toMatchObject({ value: active });
  });

  it('counts an import waiting for its retry as waiting, not as active work', () => {
    const f = figures({ jobs: [{ status: 'pending' }], xmlSources: [source({ active_import_job_count: 1 })] });
    expect(f.activeWorkCount).toBe(0);
    expect(dashboardSignals(f)[2]).toMatchObject({ value: 0, detail: 'Çalışan işlem yok', tone: 'ready' });
  });

  it('sums products, stock and the three change states of every source', () => {
    const f = figures({
      productPool: pool(2, 1, 3, 5),
      xmlSources: [
        source({ pending_price_stock_changes: 2, queued_price_stock_changes: 1 }),
        source({ failed_price_stock_changes: 4, is_active: 0 }),
      ],
    });
    expect(f).toMatchObject({
      productCount: 2,
      activeProductCount: 1,
      variantCount: 3,
      stockTotal: 5,
      activeSourceCount: 1,
      xmlProductCount: 20,
      priceStockChangeCount: 7,
      failedPriceStockSourceCount: 1,
      waitingCount: 7,
    });
  });
});

describe('dashboard with every list empty', () => {
  const f = figures({});
  it('shows a healthy banner and leads to the first XML source', () => {
    expect(dashboardBanner(f)).toMatchObject({ tone: 'ready', label: 'Operasyon sağlıklı' });
    expect(dashboardNextAction(f)).toMatchObject({ title: 'İlk XML kaynağını ekle', target: 'xml_sources' });
    expect(dashboardCards(f).map((c) => [c.status, c.target])).toEqual([
      ['Başlat', 'products'],
      ['Kontrol', 'products'],
      ['Ekle', 'xml_sources'],
      ['Bağlan', 'marketplaces'],
    ]);
    expect(dashboardSignals(f).map((s) => s.tone)).toEqual(['ready', 'ready', 'ready']);
  });
});

describe('dashboard next action', () => {
  const cases: [string, Partial<DashboardInputs>, string, string][] = [
    ['failed job first', { jobs: [{ status: 'failed' }], xmlSources: [source({ failed_price_stock_changes: 1 })] }, 'Hatalı işleri kontrol et', 'jobs'],
    ['failed price/stock', { xmlSources: [source({ failed_price_stock_changes: 1, catalog_pending_count: 3 })] }, 'Hatalı fiyat/stok kayıtlarını incele', 'price_stock_failed'],
    ['catalogue decisions', { xmlSources: [source({ catalog_pending_count: 3 })], jobs: [{ status: 'running' }] }, 'XML katalog eşleşmelerini tamamla', 'xml_catalog_pending'],
    ['active work', { jobs: [{ status: 'running' }], xmlSources: [source({ active_import_job_count: 1, pending_price_stock_changes: 2 })] }, 'Aktif işlemi takip et', 'jobs'],
    ['pending changes', { xmlSources: [source({ pending_price_stock_changes: 2 })], productPool: product }, 'Fiyat/stok değişimlerini kontrol et', 'price_stock_pending'],
    ['no connection with products', { productPool: product, xmlSources: [source({ product_count: 0 })] }, 'Trendyol bağlantısını tamamla', 'marketplaces'],
    ['ready to import', { xmlSources: [source({ product_count: 0 })] }, 'Hazır XML ürünlerini içe aktar', 'xml_ready_import'],
    ['no active source', { productPool: product, marketplaceAccounts: [connected] }, 'İlk XML kaynağını ekle', 'xml_sources'],
    ['no product', { xmlSources: [source()] }, 'Ürün havuzunu başlat', 'products'],
    ['all ready', { xmlSources: [source()], productPool: product, marketplaceAccounts: [connected] }, 'Operasyon akışını izle', 'products'],
  ];
  it.each(cases)('%s', (_name, inputs, title, target) => {
    expect(dashboardNextAction(figures(inputs))).toMatchObject({ title, target });
  });
});

describe('dashboard state with a failed job and a source awaiting catalogue decisions', () => {
  const f = figures({ jobs: [{ status: 'failed' }], xmlSources: [source({ catalog_pending_count: 2 })] });
  it('is critical with the count in the title', () => {
    expect(f.criticalCount).toBe(2);
    expect(dashboardBanner(f)).toMatchObject({ tone: 'danger', title: '2 kritik kayıt kontrol bekliyor' });
    expect(dashboardSignals(f)[0]).toMatchObject({ detail: 'Hatalı iş var', tone: 'danger', value: 2 });
    expect(dashboardCheckList(f)[3]).toMatchObject({ title: 'Hatalı iş var', tone: 'danger', callToAction: 'Hataları aç' });
  });
});

describe('dashboard cards', () => {
  it('sends the XML card to the pending report while changes wait', () => {
    const f = figures({ xmlSources: [source({ queued_price_stock_changes: 1200 })] });
    expect(dashboardCards(f)[2]).toMatchObject({
      status: 'Bekliyor',
      tone: 'warning',
      target: 'price_stock_pending',
      detail: '10 XML ürünü · 1.200 fiyat/stok değişimi',
    });
  });
});

describe('dashboard product figures', () => {
  const cases: [string, DashboardInputs['productPool'], string, string, string][] = [
    ['counting', null, 'sayılıyor…', 'Ürün toplamları sayılıyor…', 'sayılıyor…'],
    ['counted', pool(7125, 6900, 9000, 660), '7.125', '6.900 aktif ürün · 9.000 varyant', '660'],
  ];
  it.each(cases)('%s', (_name, productPool, value, detail, stock) => {
    const f = figures({ productPool, xmlSources: [source()] });
    const [poolCard, stockCard] = dashboardCards(f);
    expect([poolCard?.valueText, poolCard?.detail, stockCard?.valueText]).toEqual([value, detail, stock]);
    // A pool that is not counted yet is neither empty nor out of stock.
    expect([poolCard?.status, stockCard?.status]).toEqual(['Hazır', 'Hazır']);
  });
});

describe('dashboard figures of the whole profile', () => {
  it('say how many variants the stock total leaves out', () => {
    const f = figures({ productPool: pool(900, 900, 1200, 3318, 20), xmlSources: [source()] });
    const [, stockCard] = dashboardCards(f);
    expect([stockCard?.valueText, stockCard?.detail, stockCard?.tone]).toEqual([
      '3.318',
      '3.318 · 20 varyantın stoğu bilinmiyor',
      'warning',
    ]);
  });

  it('count the whole queue and every refused publication, not the loaded jobs', () => {
    const loaded = Array.from({ length: 100 }, () => ({ status: 'success' }));
    const f = figures({
      jobs: [...loaded, { status: 'failed' }],
      jobCounts: { pending: 3, running: 1, failed: 2 },
      failedPublications: { failed_count: 0, partial_count: 8, rejected_count: 8 },
    });
    expect(f).toMatchObject({ failedJobCount: 2, waitingJobCount: 4, runningJobCount: 1, failedPublicationCount: 16 });
    // Until the queue is counted, a batch whose items were refused counts as failed.
    expect(figures({ jobs: [{ status: 'success', failed_item_count: 2 }] }).failedJobCount).toBe(1);
  });
});

describe('dashboard product figures after a failed count', () => {
  it('say so instead of counting for good', () => {
    const f = figures({ productPool: pool(200), xmlSources: [source()], productsCountError: 'disk I/O error' });
    expect(f.productsCountFailed).toBe(true);
    const [poolCard, stockCard] = dashboardCards(f);
    expect([poolCard?.valueText, poolCard?.detail, stockCard?.valueText]).toEqual(['sayılamadı', 'Ürünler sayılamadı; yeniden deneyin.', 'sayılamadı']);
  });
});

describe('dashboard critical signal names what is critical', () => {
  const cases: [string, Partial<DashboardInputs>, string][] = [
    ['failed job', { jobs: [{ status: 'failed' }] }, 'Hatalı iş var'],
    // refused publications are critical even while no job has failed for good
    ['refused publications', { failedPublications: { failed_count: 7, partial_count: 2 } }, 'Hatalı yayın var'],
    ['no refused publication', { failedPublications: { failed_count: 0, partial_count: 0 } }, 'Temiz'],
    ['failed price/stock only', { xmlSources: [source({ failed_price_stock_changes: 1 })] }, 'Fiyat/stok hatası var'],
    ['catalogue only', { xmlSources: [source({ catalog_pending_count: 1 })] }, 'Katalog bekliyor'],
    ['nothing', {}, 'Temiz'],
  ];
  it.each(cases)('%s', (_name, inputs, detail) => {
    const f = figures(inputs);
    const signal = dashboardSignals(f)[0];
    expect(signal?.detail).toBe(detail);
    if (inputs.failedPublications?.failed_count) {
      expect(signal?.value).toBe(9);
      expect(dashboardNextAction(f)).toMatchObject({ title: 'Reddedilen yayınları incele', target: 'publications' });
    }
    expect(signal?.tone === 'ready').toBe(detail === 'Temiz');
  });
});
