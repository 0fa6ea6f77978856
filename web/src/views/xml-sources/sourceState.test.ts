import { describe, expect, it } from 'vitest';
import type { JobRow } from '../../api/jobs';
import { DEFAULT_MISSING_POLICY_DRAFT, draftFromSource, policyRequest } from './policyDraft';
import { isFocusCard, sourcesFocusPlan } from './sourceFocus';
import {
  describeSourceCheck,
  describeSourcePolicy,
  firstUndecidedStep,
  hiddenImportItems,
  importFooterText,
  importResultCounts,
  importResultMessage,
  isListedXmlSource,
  lastImportFailure,
  lastImportSummary,
  recordedFetchFailure,
  sourceOperationState,
} from './sourceState';
import type { XmlCatalogMatchAnalysis } from '../../api/xmlCatalogMatches';
import type { XmlImportResult, XmlSourceRow } from '../../api/xmlSources';

function source(overrides: Partial<XmlSourceRow> = {}): XmlSourceRow {
  return {
    id: 1,
    supplier_id: 1,
    supplier_name: 'Örnek Tedarik',
    name: 'Ana XML',
    source_type: 'url',
    source_url: 'http://127.0.0.1/feed.xml',
    file_path: null,
    product_node_path: 'urunler.urun',
    variant_mode: 'single',
    group_code_field: null,
    is_active: 1,
    product_count: 5,
    catalog_category_ready_count: 0,
    catalog_brand_ready_count: 0,
    catalog_ready_count: 0,
    catalog_pending_count: 0,
    last_imported_at: null,
    missing_product_policy: 'passive_stock_zero_after_grace',
    missing_grace_days: 2,
    missing_drop_threshold_percent: 70,
    missing_send_stock_zero: 1,
    missing_auto_passive: 1,
    price_stock_update_policy: 'auto_price_stock',
    price_stock_check_enabled: 0,
    price_stock_check_interval_minutes: 240,
    in_stock_quantity: 1,
    prices_exclude_vat: 0,
    last_price_stock_checked_at: null,
    last_import_status: 'success',
    pending_price_stock_changes: 0,
    queued_price_stock_changes: 0,
    failed_price_stock_changes: 0,
    last_price_stock_change_at: null,
    active_import_job_status: null,
    active_import_job_count: 0,
    last_import_total_items: 0,
    last_import_imported_items: 0,
    last_import_failed_items: 0,
    last_import_created_items: 0,
    last_import_updated_items: 0,
    last_import_skipped_items: 0,
    field_mapping_count: 12,
    last_failed_import_job_message: null,
    last_import_error_message: null,
    active_import_job_error: null,
    last_fetch_failed_at: null,
    last_fetch_error: null,
    created_at: '2026-01-01T00:00:00+00:00',
    updated_at: '2026-01-01T00:00:00+00:00',
    ...overrides,
  };
}

describe('isListedXmlSource', () => {
  it.each([
    [{}, true],
    [{ source_url: null, file_path: '/tmp/feed.xml' }, true],
    [{ source_url: null, file_path: null }, false],
    [{ source_type: 'manual' }, false],
  ])('%o listed: %s', (overrides, listed) => {
    expect(isListedXmlSource(source(overrides))).toBe(listed);
  });
});

describe('sourceOperationState', () => {
  it.each<[string, Partial<XmlSourceRow>, string, string]>([
    // A running import wins over failures.
    ['running with failures', { active_import_job_status: 'running', last_import_status: 'failed' }, 'Aktarım sürüyor', 'follow-jobs'],
    ['queued import job', { active_import_job_count: 1 }, 'Aktarım sürüyor', 'follow-jobs'],
    ['failed price/stock change', { failed_price_stock_changes: 1 }, 'Sorun var', 'health'],
    // Pending catalogue decisions come before open price/stock changes.
    ['changes and pending decisions', { pending_price_stock_changes: 3, catalog_pending_count: 2 }, 'Eşleştirme bekliyor', 'catalog'],
    ['no products yet', { product_count: 0 }, 'Aktarıma hazır', 'import'],
    ['no products but open changes', { product_count: 0, queued_price_stock_changes: 1 }, 'Aktarıma hazır', 'import'],
    ['open changes', { pending_price_stock_changes: 1200, queued_price_stock_changes: 34 }, 'Değişim var', 'changes'],
    // Without a field mapping every import fails: not "ready", but the way to the mapping.
    ['no products, no field mapping', { product_count: 0, field_mapping_count: 0, last_import_status: null }, 'Aktarılamıyor', 'fields'],
    ['products kept, mapping gone', { field_mapping_count: 0 }, 'Hazır', 'check'],
    ['nothing to do', {}, 'Hazır', 'check'],
    // A feed that could not be fetched: never ready or running, also with its retry queued.
    ...[{}, { active_import_job_count: 1, active_import_job_status: 'pending' }].map(
      (retry): [string, Partial<XmlSourceRow>, string, string] => [
        `failed fetch ${JSON.stringify(retry)}`,
        { product_count: 0, catalog_ready_count: 0, last_import_status: 'failed', last_import_error_message: 'XML adresi bulunamadı (HTTP 404). Adresi kontrol edin.', ...retry },
        'Aktarım başarısız',
        'health',
      ],
    ),
  ])('%s', (_, overrides, label, action) => {
    const state = sourceOperationState(source(overrides));
    expect(state.label).toBe(label);
    expect(state.action).toBe(action);
  });

  it('tells the health report why the last import failed, whichever text recorded it', () => {
    const notFound = 'XML adresi bulunamadı (HTTP 404). Adresi kontrol edin.';
    const cases: [Partial<XmlSourceRow>, string | null][] = [
      [{ last_import_status: 'failed', last_import_error_message: notFound }, notFound],
      [{ last_import_status: 'failed', last_import_error_message: null, last_failed_import_job_message: 'Alan eşleştirmesi yok.' }, 'Alan eşleştirmesi yok.'],
      [{ last_import_status: 'failed', last_import_error_message: null, last_failed_import_job_message: null }, 'Son aktarım başarısız oldu; nedeni kaydedilmedi.'],
      [{ last_import_status: 'success', active_import_job_count: 1, active_import_job_status: 'pending', active_import_job_error: 'Zaman aşımı.' }, 'Zaman aşımı. Yeniden deneme kuyrukta.'],
      [{ last_import_status: 'failed', last_import_error_message: notFound, active_import_job_status: 'running', active_import_job_count: 1 }, null],
      [{ last_import_status: 'success' }, null],
    ];
    for (const [overrides, text] of cases) expect(lastImportFailure(source(overrides))).toBe(text);
  });

  it('says why an unmapped source fails, with the failed job text when there is one', () => {
    const unmapped = { product_count: 0, field_mapping_count: 0, last_import_status: null };
    expect(sourceOperationState(source(unmapped))).toMatchObject({ tone: 'danger', actionText: 'Alan eşleştirmesine git' });
    expect(
      sourceOperationState(source({ ...unmapped, last_failed_import_job_message: 'Import icin once alan eslestirmesi yapilmalidir.' })).detail,
    ).toBe('Son aktarım başarısız: Import icin once alan eslestirmesi yapilmalidir.');
  });

  it('shows the seller\'s failed attempt of this window, after a missing field mapping', () => {
    const refused = 'XML adresi bulunamadı (HTTP 404). Adresi kontrol edin.';
    expect(sourceOperationState(source({ product_count: 0 }), refused)).toMatchObject({ label: 'Aktarım başarısız', detail: refused, action: 'health' });
    expect(sourceOperationState(source({ product_count: 0, field_mapping_count: 0 }), refused).action).toBe('fields');
  });

  it('shows a queued job\'s failed attempt, not a run under way', () => {
    const waiting = { active_import_job_count: 1, active_import_job_status: 'pending', active_import_job_error: 'XML adresi bulunamadı (HTTP 404). Adresi kontrol edin.' };
    expect(sourceOperationState(source(waiting))).toMatchObject({
      label: 'Aktarım başarısız',
      detail: 'XML adresi bulunamadı (HTTP 404). Adresi kontrol edin. Yeniden deneme kuyrukta.',
    });
    expect(sourceOperationState(source({ ...waiting, active_import_job_status: 'running' })).label).toBe('Aktarım sürüyor');
  });

  it('shows the failed run\'s own text with its next step', () => {
    const failed = { product_count: 0, last_import_status: 'failed', last_import_error_message: 'XML adresi zamanında cevap vermedi. İnternet bağlantınızı kontrol edip yeniden deneyin.' };
    expect(sourceOperationState(source(failed)).detail).toBe(failed.last_import_error_message);
    expect(sourceOperationState(source({ ...failed, active_import_job_count: 1 })).detail).toBe(
      `${failed.last_import_error_message} Yeniden deneme kuyrukta.`,
    );
  });

  it('writes counts in the Turkish format', () => {
    expect(sourceOperationState(source({ pending_price_stock_changes: 1200, queued_price_stock_changes: 34 })).detail).toBe(
      '1.234 fiyat/stok değişimi işlem bekliyor.',
    );
    expect(sourceOperationState(source({ catalog_pending_count: 3 })).detail).toBe(
      '3 kategori, marka veya seçenek eşleşmesi onay bekliyor.',
    );
  });
});

describe('describeSourcePolicy', () => {
  it.each<[Partial<XmlSourceRow>, string]>([
    [{}, 'Eksik ürün: 2 gün sonra stok 0 + pasife al / Fiyat-stok: fiyat+stok'],
    [
      { missing_send_stock_zero: 0, missing_auto_passive: 0, price_stock_update_policy: 'stock_only' },
      'Eksik ürün: 2 gün sonra rapor / Fiyat-stok: sadece stok',
    ],
    [
      { missing_product_policy: 'report_only', price_stock_check_enabled: 1, price_stock_check_interval_minutes: 60 },
      'Eksik ürün: sadece rapor / Fiyat-stok: fiyat+stok / Otomatik: 60 dk',
    ],
    [{ missing_grace_days: 0, price_stock_update_policy: 'report_only' }, 'Eksik ürün: 0 gün sonra stok 0 + pasife al / Fiyat-stok: sadece rapor'],
  ])('%o', (overrides, text) => {
    expect(describeSourcePolicy(source(overrides))).toBe(text);
  });
});

describe('describeSourceCheck', () => {
  it('names only the non-zero counts', () => {
    expect(describeSourceCheck(source())).toBe('Son kontrol: otomatik kapalı / Fiyat/stok: değişim yok');
    expect(
      describeSourceCheck(
        source({
          active_import_job_count: 2,
          active_import_job_status: 'pending',
          pending_price_stock_changes: 4,
          failed_price_stock_changes: 1,
          price_stock_check_enabled: 1,
        }),
      ),
    ).toBe('Kontrol: bekliyor (2 job) / Son kontrol: - / Fiyat/stok: 4 bekleyen / 1 hatalı');
  });
});

describe('lastImportSummary', () => {
  it('says when nothing was imported yet', () => {
    const summary = lastImportSummary(source());
    expect(summary.empty).toBe(true);
    expect(summary.line).toBe('Bu XML kaynağı için henüz ürün aktarımı yapılmadı.');
  });

  it('shows 0 written when every item was skipped', () => {
    const summary = lastImportSummary(source({ last_import_total_items: 4 }));
    expect(summary.skipped).toBe(4);
    expect(summary.line).toBe(
      '0 kayıt ürün havuzuna yazıldı; 4 kayıt mevcut politika veya veri eksikliği nedeniyle atlandı.',
    );
  });

  it('falls back to created plus updated, and names failures first', () => {
    // Skipped falls back to total minus imported minus failed, with imported stored as 0.
    expect(
      lastImportSummary(source({ last_import_total_items: 6, last_import_imported_items: 0, last_import_created_items: 2, last_import_updated_items: 3 })).line,
    ).toBe('5 kayıt ürün havuzuna yazıldı; 6 kayıt mevcut politika veya veri eksikliği nedeniyle atlandı.');
    expect(lastImportSummary(source({ last_import_total_items: 6, last_import_imported_items: 5 })).skipped).toBe(1);
    expect(lastImportSummary(source({ last_import_total_items: 5, last_import_failed_items: 1 })).line).toMatch(/^1 kayıt hata aldı;/);
  });
});

describe('importResultCounts', () => {
  const result = (overrides: Partial<XmlImportResult>): XmlImportResult => ({
    batch_id: 1,
    total_items: 3,
    imported_items: 1,
    failed_items: 1,
    created_items: 1,
    updated_items: 0,
    skipped_items: 0,
    product_node_path: null,
    first_error_message: null,
    items: [],
    missing_summary: null,
    price_stock_summary: null,
    written_variants: 1,
    unlisted_items: { total: 0, success: 0, skipped: 0, failed: 0 },
    ...overrides,
  });
  const item = (status: string) => ({
    status,
    outcome: null,
    product_name: null,
    external_product_code: null,
    external_variant_code: null,
    group_code: null,
    message: null,
  });

  it('counts skipped and failed items when the totals do not say', () => {
    const counts = importResultCounts(result({ items: [item('skipped'), item('failed'), item('failed'), item('success')] }));
    expect(counts.skipped).toBe(1);
    expect(counts.failed).toBe(2);
    expect(importResultCounts(result({ skipped_items: 5 })).skipped).toBe(5);
    expect(importResultCounts(result({})).failed).toBe(1);
  });

  it('ends its footer in failure for every failed run, with a result or without one', () => {
    const done = 'Aktarım tamamlandı. Detayları kontrol edip ekranı kapatabilirsiniz.';
    const failed = 'Aktarım hatayla bitti. Detayları kontrol edip ekranı kapatabilirsiniz.';
    expect(importFooterText(false, result({ failed_items: 0 }))).toBe(done);
    expect(importFooterText(false, result({ failed_items: 2 }))).toBe(failed);
    expect(importFooterText(false, result({ failed_items: 0, first_error_message: 'XML okunamadı' }))).toBe(failed);
    expect(importFooterText(false, null)).toBe(failed);
    expect(importFooterText(true, null)).toBe('Aktarım tamamlanana kadar ekranı kapatmayın.');
  });

  it('counts the items the answer did not list', () => {
    const unlisted_items = { total: 48000, success: 47990, skipped: 6, failed: 4 };
    const counts = importResultCounts(result({ items: [item('failed'), item('skipped')], unlisted_items }));
    expect(counts.skipped).toBe(7);
    expect(counts.failed).toBe(5);
  });
});

describe('hiddenImportItems', () => {
  const result = (items: string[], unlisted = { total: 0, success: 0, skipped: 0, failed: 0 }): XmlImportResult => ({
    batch_id: 1,
    total_items: items.length + unlisted.total,
    imported_items: 0,
    failed_items: 0,
    created_items: 0,
    updated_items: 0,
    skipped_items: 0,
    product_node_path: null,
    first_error_message: null,
    items: items.map((status) => ({
      status,
      outcome: null,
      product_name: null,
      external_product_code: null,
      external_variant_code: null,
      group_code: null,
      message: null,
    })),
    missing_summary: null,
    price_stock_summary: null,
    written_variants: 0,
    unlisted_items: unlisted,
  });

  it.each([
    ['every item shown', result(['success', 'failed']), null],
    [
      'rows past the shown ones',
      result(['success', 'success', 'failed', 'skipped', 'success']),
      { more: '+3 kayıt daha', counts: 'Listede gösterilmeyen kayıtlar: 1 aktarıldı, 1 atlandı, 1 hatalı.' },
    ],
    [
      'items the answer did not list',
      result(['success', 'success', 'failed'], { total: 48997, success: 48990, skipped: 5, failed: 2 }),
      { more: '+48.998 kayıt daha', counts: 'Listede gösterilmeyen kayıtlar: 48.990 aktarıldı, 5 atlandı, 3 hatalı.' },
    ],
  ] as const)('tells %s', (_, value, expected) => {
    expect(hiddenImportItems(value, 2)).toEqual(expected);
  });
});

describe('importResultMessage', () => {
  const result = (overrides: Partial<XmlImportResult>): XmlImportResult => ({
    batch_id: 1,
    total_items: 200,
    imported_items: 200,
    failed_items: 0,
    created_items: 200,
    updated_items: 0,
    skipped_items: 0,
    product_node_path: null,
    first_error_message: null,
    items: [],
    missing_summary: null,
    price_stock_summary: null,
    written_variants: 397,
    unlisted_items: { total: 0, success: 0, skipped: 0, failed: 0 },
    ...overrides,
  });

  it.each([
    ['a whole run', {}, 'success', '200/200 ürün, 397 varyant içe aktarıldı.'],
    ['a run of thousands', { total_items: 50000, imported_items: 50000, written_variants: 150000 }, 'success', '50.000/50.000 ürün, 150.000 varyant içe aktarıldı.'],
    [
      'a truncated feed',
      { total_items: 121, imported_items: 121, first_error_message: 'XML sonuna kadar okunamadı: Urun öğesi kapanmadı, bayt 130213' },
      'danger',
      'İçe aktarma başarısız: XML sonuna kadar okunamadı: Urun öğesi kapanmadı, bayt 130213. 121/121 ürün, 397 varyant yazıldı.',
    ],
    [
      'failed products',
      { imported_items: 198, failed_items: 2, first_error_message: 'Fiyat okunamadı.' },
      'danger',
      'İçe aktarma başarısız: Fiyat okunamadı. 198/200 ürün, 397 varyant yazıldı.',
    ],
    ['failed products without a text', { imported_items: 199, failed_items: 1 }, 'danger', 'İçe aktarma başarısız: 1 ürün aktarılamadı. 199/200 ürün, 397 varyant yazıldı.'],
  ] as const)('tells %s', (_, overrides, tone, text) => {
    expect(importResultMessage(result(overrides))).toEqual({ tone, text });
  });
});

describe('firstUndecidedStep', () => {
  const value = (is_saved: boolean) => ({
    source_value: 'x',
    product_count: 1,
    matched_id: null,
    matched_label: null,
    score: 0,
    will_create_new: false,
    is_saved,
    suggestions: [],
  });
  const option = (is_saved: boolean, rejected: boolean) => ({ ...value(is_saved), source_name: 'Renk', usage_count: 1, rejected, values: [] });
  const analysis = (c: boolean[], b: boolean[], o: [boolean, boolean][]): XmlCatalogMatchAnalysis => ({
    categories: c.map(value),
    brands: b.map(value),
    options: o.map(([saved, rejected]) => option(saved, rejected)),
    apply_summary: null,
  });

  it.each<[XmlCatalogMatchAnalysis, string | null]>([
    [analysis([true], [true], [[true, false]]), null],
    [analysis([true], [true], [[false, true]]), null],
    [analysis([true], [false], [[false, false]]), 'brands'],
    [analysis([false], [false], []), 'categories'],
    [analysis([], [], [[false, false]]), 'options'],
  ])('%#', (input, step) => {
    expect(firstUndecidedStep(input)).toBe(step);
  });
});

describe('policy draft', () => {
  it('fills from a source and sends blank numbers as null', () => {
    const draft = draftFromSource(source({ missing_grace_days: 5, missing_auto_passive: 0, price_stock_check_enabled: 1 }));
    expect(draft).toMatchObject({ missing_grace_days: '5', missing_auto_passive: false, price_stock_check_enabled: true });
    const request = policyRequest(7, { ...DEFAULT_MISSING_POLICY_DRAFT, missing_grace_days: '', missing_drop_threshold_percent: '42.5' });
    expect(request).toMatchObject({
      xml_source_id: 7,
      missing_grace_days: null,
      missing_drop_threshold_percent: 42.5,
      price_stock_check_interval_minutes: 240,
      in_stock_quantity: null,
      prices_exclude_vat: false,
    });
  });

  it.each<[string, number | null]>([
    ['', null],
    ['  ', null],
    ['0', 0],
    ['12', 12],
    // Sent as written: the native side refuses it in its own words.
    ['2.5', 2.5],
    ['-1', -1],
  ])('sends the "in stock" quantity %j as %j', (text, sent) => {
    expect(policyRequest(7, { ...DEFAULT_MISSING_POLICY_DRAFT, in_stock_quantity: text }).in_stock_quantity).toBe(sent);
  });

  it('shows a source without an "in stock" quantity as an empty field', () => {
    expect(draftFromSource(source({ in_stock_quantity: null })).in_stock_quantity).toBe('');
    expect(draftFromSource(source({ in_stock_quantity: 4 })).in_stock_quantity).toBe('4');
  });
});

describe('dashboard focus', () => {
  // Newest first, as listed: a source without products that waits for decisions, an
  // inactive empty one, two empty ready ones and one with pending decisions and products.
  const listed = [
    source({ id: 5, product_count: 0, catalog_pending_count: 3 }),
    source({ id: 4, product_count: 0, is_active: 0 }),
    source({ id: 3, product_count: 0 }),
    source({ id: 2, product_count: 0 }),
    source({ id: 1, catalog_pending_count: 1 }),
  ];
  const focus = (target: string) => ({ target, token: 1 });

  it.each<[string, number | null, number[]]>([
    ['xml_catalog_pending', 5, [5, 1]],
    ['xml_ready_import', 3, [3, 2]],
    ['xml_sources', null, []],
  ])('%s opens card %s and marks %j in the saved-source panel', (target, opened, marked) => {
    expect(sourcesFocusPlan(focus(target), listed, [])).toEqual({ section: 'sources', openSourceId: opened, jobFilters: null });
    expect(listed.filter((row) => isFocusCard(target, row)).map((row) => row.id)).toEqual(marked);
  });

  it('opens nothing when no listed source answers the request', () => {
    const ready = [source({ id: 7 })];
    expect(sourcesFocusPlan(focus('xml_catalog_pending'), ready, []).openSourceId).toBeNull();
    expect(sourcesFocusPlan(focus('xml_ready_import'), ready, []).openSourceId).toBeNull();
  });

  const jobs = (...statuses: string[]) => statuses.map((status, i) => ({ id: i + 1, status }) as JobRow);
  it.each<[string, JobRow[], string]>([
    ['failed before running', jobs('running', 'failed', 'pending'), 'failed'],
    ['running without failures', jobs('success', 'running'), 'running'],
    ['neither', jobs('pending', 'success', 'completed'), 'all'],
    ['no job', [], 'all'],
  ])('jobs with %s filter the job panel by %s status and every type', (_, rows, status) => {
    expect(sourcesFocusPlan(focus('jobs'), listed, rows)).toEqual({
      section: 'jobs',
      openSourceId: null,
      jobFilters: { status, type: 'all' },
    });
  });

  it('does nothing without a request or for a target of another view', () => {
    for (const request of [null, focus('products')]) {
      expect(sourcesFocusPlan(request, listed, jobs('failed'))).toEqual({ section: null, openSourceId: null, jobFilters: null });
    }
  });
});

describe('a recorded fetch failure', () => {
  const failed = source({
    pending_price_stock_changes: 4,
    last_fetch_failed_at: '2026-12-18T03:55:24+00:00',
    last_fetch_error: 'XML kaynağı HTTP 503 döndürdü.',
  });
  it('stands on the card after a reload, before the open changes, with its time', () => {
    const state = sourceOperationState(failed);
    expect(state.label).toBe('Aktarım başarısız');
    expect(state.detail).toMatch(/^Kaynak okunamadı \(18\.12\.2026 \d\d:55\): XML kaynağı HTTP 503 döndürdü\.$/);
    expect(sourceOperationState({ ...failed, last_fetch_error: null, last_fetch_failed_at: null }).label).toBe('Değişim var');
  });
  it('is none without a recorded text', () => {
    expect(recordedFetchFailure({ last_fetch_failed_at: 'x', last_fetch_error: null })).toBeNull();
  });
});
