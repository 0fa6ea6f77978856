// What the XML sources view derives from a source row: whether it is listed, its
// operation state with the next recommended action, the policy and check summaries
// and the last import's figures.

import { formatCount, formatDateTime } from '../../format';
import type { XmlCatalogMatchAnalysis } from '../../api/xmlCatalogMatches';
import type { ImportFailureField, XmlImportResult, XmlSourceRow } from '../../api/xmlSources';

export { isListedXmlSource } from '../../components/listedSources';

/** The three figures at the top of the view, over the listed sources. */
export function sourceFigures(listed: readonly XmlSourceRow[]) {
  return {
    suppliers: new Set(listed.map((source) => source.supplier_id)).size,
    active: listed.filter((source) => source.is_active === 1).length,
    total: listed.length,
  };
}

const STATUS_WORDS: Record<string, string> = {
  success: 'tamamlandı',
  completed: 'tamamlandı',
  failed: 'hatalı',
  running: 'çalışıyor',
  pending: 'bekliyor',
  queued: 'kuyrukta',
};

/** A batch or job status as a lower-case word. */
export function importStatusWord(status: string | null | undefined): string {
  if (status === null || status === undefined || status === '') return '-';
  return STATUS_WORDS[status] ?? status;
}

const VARIANT_MODE_LABELS: Record<string, string> = {
  nested: 'Varyant bağlamı',
  grouped_rows: 'Satır bazlı varyant',
  auto: 'Varyant adayı',
  single: 'Tekil ürün',
};

/** The label of a source's variant mode. */
export function variantModeLabel(mode: string): string {
  return VARIANT_MODE_LABELS[mode] ?? mode;
}

export type OperationTone = 'running' | 'danger' | 'warning' | 'setup' | 'ready';

/** Which button a state offers, in the order the rules pick it. */
export type OperationAction = 'follow-jobs' | 'health' | 'fields' | 'catalog' | 'import' | 'changes' | 'check';

export interface OperationState {
  tone: OperationTone;
  label: string;
  title: string;
  detail: string;
  actionText: string;
  action: OperationAction;
}

/** The text of a source's last failed import or check in this window, when it was this one's. */
export function attemptFailure(error: { sourceId: number; text: string } | null, sourceId: number): string | null {
  return error !== null && error.sourceId === sourceId ? error.text : null;
}

// A queued job after a failed run or attempt is a retry, not a run under way: the failure shows.
function importFailureOf(source: Partial<Pick<XmlSourceRow, ImportFailureField>>) {
  const importFailed = source.last_import_status === 'failed';
  const retryQueued =
    source.active_import_job_status !== 'running' &&
    (source.active_import_job_count ?? 0) > 0 &&
    (importFailed || (source.active_import_job_error ?? null) !== null);
  const text =
    (importFailed ? source.last_import_error_message : null) ??
    (retryQueued ? source.active_import_job_error : null) ??
    (importFailed ? source.last_failed_import_job_message : null) ??
    null;
  return { importFailed, retryQueued, text };
}

/** Why the source's last import failed, with a note of its queued retry; null while it did not
 *  fail (or runs again now). */
export function lastImportFailure(source: Partial<Pick<XmlSourceRow, ImportFailureField>>): string | null {
  const { retryQueued, text } = importFailureOf(source);
  if (source.active_import_job_status === 'running') return null;
  if (text === null) return source.last_import_status === 'failed' ? 'Son aktarım başarısız oldu; nedeni kaydedilmedi.' : null;
  return `${text}${retryQueued ? ' Yeniden deneme kuyrukta.' : ''}`;
}

/**
 * The recorded failure to fetch or read the source's feed, with its local time, while no
 * import has started since; null otherwise. It stands after a reload.
 */
export function recordedFetchFailure(source: Partial<Pick<XmlSourceRow, 'last_fetch_failed_at' | 'last_fetch_error'>>): string | null {
  if (!source.last_fetch_error) return null;
  const at = source.last_fetch_failed_at ? ` (${formatDateTime(source.last_fetch_failed_at)})` : '';
  return `Kaynak okunamadı${at}: ${source.last_fetch_error}`;
}

/** The operation state of a source: the first rule that applies. `attemptFailure` is why the
 *  seller's last import or check of the source failed in this window (before any run was
 *  recorded, as a feed the pre-check could not fetch). */
export function sourceOperationState(source: XmlSourceRow, lastAttempt: string | null = null): OperationState {
  const attemptFailure = lastAttempt ?? recordedFetchFailure(source);
  const openChanges = source.pending_price_stock_changes + source.queued_price_stock_changes;
  const base = ((): Omit<OperationState, 'action'> => {
    const { importFailed, retryQueued, text: failure } = importFailureOf(source);
    if (source.active_import_job_status === 'running' || (source.active_import_job_count > 0 && !retryQueued)) {
      return {
        tone: 'running',
        label: 'Aktarım sürüyor',
        title: 'İşlem devam ediyor',
        detail: 'Bu kaynak için çalışan veya bekleyen aktarım işi var.',
        actionText: 'İşlem durumunu takip et',
      };
    }
    if (failure) {
      // The failure's own text names the next step ("Adresi kontrol edin.").
      return {
        tone: 'danger',
        label: 'Aktarım başarısız',
        title: 'Son aktarım başarısız',
        detail: `${failure}${retryQueued ? ' Yeniden deneme kuyrukta.' : ''}`,
        actionText: 'Sorunları İncele',
      };
    }
    if (importFailed || source.last_import_failed_items > 0 || source.failed_price_stock_changes > 0) {
      return {
        tone: 'danger',
        label: 'Sorun var',
        title: 'Sorunları incele',
        detail: 'Son aktarım veya fiyat/stok kontrolünde hata kayıtları var.',
        actionText: 'Sorunları İncele',
      };
    }
    if (source.product_count === 0 && source.field_mapping_count === 0) {
      // Without a field mapping every import fails: the card says so instead of "ready".
      const jobFailure = source.last_failed_import_job_message;
      return {
        tone: 'danger',
        label: 'Aktarılamıyor',
        title: 'Alan eşleştirmesi eksik',
        detail: jobFailure
          ? `Son aktarım başarısız: ${jobFailure}`
          : 'Alan eşleştirmesi olmadan ürün aktarımı başarısız olur. Önce XML alanlarını ürün alanlarıyla eşleştirin.',
        actionText: 'Alan eşleştirmesine git',
      };
    }
    if (attemptFailure) {
      return {
        tone: 'danger',
        label: 'Aktarım başarısız',
        title: 'Son deneme başarısız',
        detail: attemptFailure,
        actionText: 'Sorunları İncele',
      };
    }
    if (source.catalog_pending_count > 0) {
      return {
        tone: 'warning',
        label: 'Eşleştirme bekliyor',
        title: 'Katalog hazırlığını tamamla',
        detail: `${formatCount(source.catalog_pending_count)} kategori, marka veya seçenek eşleşmesi onay bekliyor.`,
        actionText: 'Eşleştirmeleri Tamamla',
      };
    }
    if (source.product_count === 0) {
      return {
        tone: 'setup',
        label: 'Aktarıma hazır',
        title: 'İlk ürün aktarımını başlat',
        detail: 'Şablon hazırsa ürünler kontrollü aktarım ekranıyla içeri alınabilir.',
        actionText: 'Ürünleri Aktar',
      };
    }
    if (openChanges > 0) {
      return {
        tone: 'warning',
        label: 'Değişim var',
        title: 'Fiyat/stok değişimlerini kontrol et',
        detail: `${formatCount(openChanges)} fiyat/stok değişimi işlem bekliyor.`,
        actionText: 'Değişimleri Gör',
      };
    }
    return {
      tone: 'ready',
      label: 'Hazır',
      title: 'Kaynak sağlıklı',
      detail: source.last_price_stock_checked_at
        ? `Son fiyat/stok kontrolü: ${formatDateTime(source.last_price_stock_checked_at)}`
        : 'Aktarım ve eşleştirme durumu hazır görünüyor.',
      actionText: 'Şimdi Kontrol Et',
    };
  })();
  // The button follows its own order, which differs from the state rules for a source
  // without products but with open changes.
  let action: OperationAction;
  if (base.tone === 'running') action = 'follow-jobs';
  else if (base.tone === 'danger' && source.product_count === 0 && source.field_mapping_count === 0) action = 'fields';
  else if (base.tone === 'danger') action = 'health';
  else if (base.tone === 'warning' && source.catalog_pending_count > 0) action = 'catalog';
  else if (source.product_count === 0) action = 'import';
  else if (openChanges > 0) action = 'changes';
  else action = 'check';
  return { ...base, action };
}

/** The missing-product and price/stock policy in one line. */
export function describeSourcePolicy(source: XmlSourceRow): string {
  const word =
    source.price_stock_update_policy === 'stock_only'
      ? 'sadece stok'
      : source.price_stock_update_policy === 'report_only'
        ? 'sadece rapor'
        : 'fiyat+stok';
  const automatic =
    source.price_stock_check_enabled === 1 ? ` / Otomatik: ${source.price_stock_check_interval_minutes ?? 240} dk` : '';
  if (source.missing_product_policy === 'report_only') {
    return `Eksik ürün: sadece rapor / Fiyat-stok: ${word}${automatic}`;
  }
  const actions = [
    source.missing_send_stock_zero === 1 ? 'stok 0' : null,
    source.missing_auto_passive === 1 ? 'pasife al' : null,
  ].filter((part): part is string => part !== null);
  const grace = source.missing_grace_days ?? 2;
  return `Eksik ürün: ${grace} gün sonra ${actions.length ? actions.join(' + ') : 'rapor'} / Fiyat-stok: ${word}${automatic}`;
}

/** The price/stock check state in one line. */
export function describeSourceCheck(source: XmlSourceRow): string {
  const parts: string[] = [];
  if (source.active_import_job_count > 0) {
    parts.push(
      `Kontrol: ${importStatusWord(source.active_import_job_status)} (${formatCount(source.active_import_job_count)} job)`,
    );
  }
  parts.push(
    source.price_stock_check_enabled === 1
      ? `Son kontrol: ${formatDateTime(source.last_price_stock_checked_at)}`
      : 'Son kontrol: otomatik kapalı',
  );
  const counts = [
    [source.pending_price_stock_changes, 'bekleyen'],
    [source.queued_price_stock_changes, 'kuyrukta'],
    [source.failed_price_stock_changes, 'hatalı'],
  ] as const;
  const changes = counts.filter(([n]) => n > 0).map(([n, word]) => `${formatCount(n)} ${word}`);
  parts.push(`Fiyat/stok: ${changes.length ? changes.join(' / ') : 'değişim yok'}`);
  if (source.last_price_stock_change_at) parts.push(`Son değişim: ${formatDateTime(source.last_price_stock_change_at)}`);
  return parts.join(' / ');
}

export interface LastImportSummary {
  /** No counter is set: the source was never imported. */
  empty: boolean;
  created: number;
  updated: number;
  skipped: number;
  failed: number;
  total: number;
  line: string;
}

/** The detail panel's summary of the last import. */
export function lastImportSummary(source: XmlSourceRow): LastImportSummary {
  const total = source.last_import_total_items;
  const imported = source.last_import_imported_items;
  const failed = source.last_import_failed_items;
  const created = source.last_import_created_items;
  const updated = source.last_import_updated_items;
  const skippedStored = source.last_import_skipped_items;
  const empty = [total, imported, failed, created, updated, skippedStored].every((n) => n === 0);
  const skipped = skippedStored !== 0 ? skippedStored : Math.max(total - imported - failed, 0);
  const written = imported !== 0 ? imported : created + updated;
  const line = empty
    ? 'Bu XML kaynağı için henüz ürün aktarımı yapılmadı.'
    : failed > 0
      ? `${formatCount(failed)} kayıt hata aldı; detay için içe aktarımı tekrar çalıştırıp ilerleme ekranındaki hata listesini kontrol edin.`
      : `${formatCount(written)} kayıt ürün havuzuna yazıldı; ${formatCount(skipped)} kayıt mevcut politika veya veri eksikliği nedeniyle atlandı.`;
  return { empty, created, updated, skipped, failed, total, line };
}

/** The four counters of the import result detail; items not listed in the answer count too. */
export function importResultCounts(result: XmlImportResult) {
  const unlisted = result.unlisted_items;
  const skippedItems = result.items.filter((item) => item.status === 'skipped').length + unlisted.skipped;
  const failedItems = result.items.filter((item) => item.status === 'failed').length + unlisted.failed;
  return {
    total: result.total_items,
    created: result.created_items,
    updated: result.updated_items,
    skipped: result.skipped_items !== 0 ? result.skipped_items : skippedItems,
    failed: failedItems !== 0 ? failedItems : result.failed_items,
  };
}

/**
 * The item rows the result detail does not show (past the first `shown` of the list, and
 * those the answer did not list), as "+{n} kayıt daha" and a line of their counts by status;
 * null when every item is shown.
 */
export function hiddenImportItems(result: XmlImportResult, shown: number): { more: string; counts: string } | null {
  const hidden = { success: 0, skipped: 0, failed: 0, other: 0 };
  for (const item of result.items.slice(shown)) {
    if (item.status === 'success' || item.status === 'skipped' || item.status === 'failed') hidden[item.status] += 1;
    else hidden.other += 1;
  }
  const unlisted = result.unlisted_items;
  const success = hidden.success + unlisted.success;
  const skipped = hidden.skipped + unlisted.skipped;
  const failed = hidden.failed + unlisted.failed;
  const total = success + skipped + failed + hidden.other;
  if (total === 0) return null;
  return {
    more: `+${formatCount(total)} kayıt daha`,
    counts: `Listede gösterilmeyen kayıtlar: ${formatCount(success)} aktarıldı, ${formatCount(skipped)} atlandı, ${formatCount(failed)} hatalı.`,
  };
}

/** Whether a run stopped early or left products unwritten. */
export const isFailedImport = (result: XmlImportResult) =>
  (result.first_error_message?.trim() ?? '') !== '' || result.failed_items > 0;

/**
 * The import modal's footer: a run under way, one that ended in an error (a failed item, a
 * first error, or no result at all) or one that finished; never "tamamlandı" for a failure.
 */
export function importFooterText(running: boolean, result: XmlImportResult | null): string {
  if (running) return 'Aktarım tamamlanana kadar ekranı kapatmayın.';
  if (!result || isFailedImport(result)) return 'Aktarım hatayla bitti. Detayları kontrol edip ekranı kapatabilirsiniz.';
  return 'Aktarım tamamlandı. Detayları kontrol edip ekranı kapatabilirsiniz.';
}

const withStop = (text: string) => (/[.!?…]$/.test(text) ? text : `${text}.`);

/**
 * The page message after an import run. A run that stopped early or left products unwritten
 * says so with its reason; products and the variants written are counted apart.
 */
export function importResultMessage(result: XmlImportResult): { text: string; tone: 'success' | 'danger' } {
  const counted = `${formatCount(result.imported_items)}/${formatCount(result.total_items)} ürün, ${formatCount(result.written_variants)} varyant`;
  const reason = result.first_error_message?.trim() ?? '';
  if (isFailedImport(result)) {
    const why = reason !== '' ? withStop(reason) : `${formatCount(result.failed_items)} ürün aktarılamadı.`;
    return { text: `İçe aktarma başarısız: ${why} ${counted} yazıldı.`, tone: 'danger' };
  }
  return { text: `${counted} içe aktarıldı.`, tone: 'success' };
}

export type CatalogStep = 'categories' | 'brands' | 'options';

/**
 * The first decision step with undecided entries before an import, or null when every
 * category, brand and option has a stored decision (a rejected option counts as decided).
 */
export function firstUndecidedStep(analysis: XmlCatalogMatchAnalysis): CatalogStep | null {
  if (analysis.categories.some((entry) => !entry.is_saved)) return 'categories';
  if (analysis.brands.some((entry) => !entry.is_saved)) return 'brands';
  if (analysis.options.some((entry) => !entry.is_saved && !entry.rejected)) return 'options';
  return null;
}

/** The product pool's issue filters with their labels. */
export const ISSUE_FILTER_LABELS: Record<string, string> = {
  category_missing: 'Kategori eşleşmesi eksik',
  brand_missing: 'Marka eşleşmesi eksik',
  catalog_pending: 'Katalog onayı bekleyen',
  image_missing: 'Görsel eksik',
  price_missing: 'Fiyat eksik',
  stock_problem: 'Stok problemi',
  barcode_missing: 'Barkod eksik',
};

/** The message after opening a source's products in the product pool. */
export function sourceProductsMessage(name: string, issueFilter?: string | null): string {
  const label = issueFilter ? (ISSUE_FILTER_LABELS[issueFilter] ?? issueFilter) : null;
  const extra = label ? ` ve ${label.toLocaleLowerCase('tr-TR')}` : '';
  return `${name} ürünleri için ürün havuzu açıldı. Liste XML kaynak kaydı${extra} filtresine göre gösteriliyor.`;
}
