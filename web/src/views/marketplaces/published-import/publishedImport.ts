// Pure decisions of the listed-product import tab: labels, the reconciliation of a
// result, the progress line, the manual-match row keys and candidate texts.

import type { ProgressPayload } from '../../../api/events';
import type {
  PublishedProductCounts,
  PublishedProductImportResult,
  PublishedProductManualMatchResult,
  PublishedProductRow,
} from '../../../api/publishedImport';
import type { ProductListRow, ProductVariantRow } from '../../../api/products';

export const RESULT_ROW_LIMIT = 250;
export const MANUAL_ROW_LIMIT = 50;
export const SUGGESTION_LIMIT = 500;

const STATUS_LABELS: Record<string, string> = {
  auto_matched: 'Eşleşti',
  created: 'Yeni açıldı',
  manual_review: 'Manuel kontrol',
  ignored: 'Yönetim dışı',
  failed: 'Geri alındı',
  unaccounted: 'Açıklanamayan',
};

/** The chip text of an item's status; an unknown status reads as itself. */
export function statusLabel(status: string): string {
  return STATUS_LABELS[status] ?? status;
}

/**
 * Items of the result (listed or only counted) against the listings read: every item counts once.
 * `unread` is what Trendyol stated but the reading did not reach.
 */
export function reconcile(result: PublishedProductImportResult): {
  accounted: number;
  unaccounted: number;
  unread: number;
} {
  const accounted = result.items.length + result.unlisted_items.total;
  return {
    accounted,
    unaccounted: Math.max(result.fetched_products - accounted, 0),
    unread: result.unread_listings,
  };
}

export interface Figure {
  label: string;
  value: number;
  danger?: boolean;
}

/** The figures over the result list, in their order. */
export function resultFigures(result: PublishedProductImportResult): Figure[] {
  const { unaccounted } = reconcile(result);
  return [
    { label: 'Okunan ürün', value: result.fetched_products },
    { label: 'Okunan varyant', value: result.fetched_variants },
    { label: 'Otomatik eşleşen', value: result.auto_matched_variants },
    { label: 'Yeni açılan kayıt', value: result.created_variants },
    { label: 'Yeni ürün kartı', value: result.created_products },
    { label: 'Manuel kontrol', value: result.manual_review_products },
    { label: 'Yönetim dışı', value: result.ignored_products },
    { label: 'Geri alınan', value: result.failed_products, danger: result.failed_products > 0 },
    { label: 'Açıklanamayan', value: unaccounted, danger: unaccounted > 0 },
  ];
}

export function countsMessage(counts: PublishedProductCounts): string {
  return `Trendyol ürün sayıları okundu. Toplam: ${counts.total}, yayında: ${counts.on_sale}, satışa kapalı: ${counts.not_on_sale}.`;
}

/** The first progress value and the message of an import about to start. */
export function importStart(createMissing: boolean): { progress: ProgressPayload; message: string } {
  return {
    progress: {
      phase: 'starting',
      message: createMissing
        ? 'Aktarım hazırlanıyor. Trendyol ürün sayıları okunacak ve ardından ürünler işlenecek.'
        : 'Önizleme hazırlanıyor. Trendyol ürün sayıları okunacak ve ardından eşleşmeler analiz edilecek.',
      current: 0,
      total: 1,
      percent: 0,
    },
    message: createMissing
      ? 'Yayındaki Trendyol ürünleri okunuyor ve ürün havuzuna aktarılıyor.'
      : 'Yayındaki Trendyol ürünleri okunuyor ve eşleşmeler analiz ediliyor.',
  };
}

export interface ProgressView {
  title: string;
  message: string;
  percent: number;
  line: string;
}

/** What the progress block shows; the percentage comes from current and total when absent. */
export function progressView(progress: ProgressPayload | null): ProgressView {
  const current = progress?.current ?? 0;
  const total = progress?.total ?? 0;
  const derived = total > 0 ? (current / total) * 100 : 0;
  const percent = Math.min(100, Math.max(0, progress?.percent ?? derived));
  return {
    title: progress?.phase === 'process' ? 'Ürünler aktarılıyor' : 'Trendyol ürünleri okunuyor',
    message:
      progress?.message ||
      'Sayfalar çekiliyor, barkod/SKU eşleşmeleri kontrol ediliyor ve sonuç raporu hazırlanıyor.',
    percent,
    line: `${Math.round(percent)}% · ${current} / ${total}`,
  };
}

/** The key of a manual-match row: the listing's id, barcode or SKU, else its name and position. */
export function manualRowKey(item: PublishedProductRow, position: number): string {
  return item.marketplace_product_id || item.barcode || item.sku || `${item.name}-${position}`;
}

/** The product id of a candidate text that starts with "#" and digits. */
export function candidateProductId(text: string): number | null {
  const match = /^#(\d+)/.exec(text.trim());
  if (!match) return null;
  const id = Number(match[1]);
  return Number.isSafeInteger(id) && id > 0 ? id : null;
}

/** One suggestion of the candidate field and its description. */
export function suggestion(product: ProductListRow): { value: string; description: string } {
  const code = product.external_product_code || product.group_code || `#${product.id}`;
  return {
    value: `#${product.id} · ${product.name} · ${code}`,
    description: [product.brand || 'Marka yok', product.category_path || 'Kategori yok', `${product.variant_count} varyant`].join(
      ' · ',
    ),
  };
}

/** A variant's options, then its barcode, SKU or code. */
export function variantText(variant: ProductVariantRow): string {
  const options = [
    [variant.option_1_name, variant.option_1_value, 'Seçenek 1'],
    [variant.option_2_name, variant.option_2_value, 'Seçenek 2'],
    [variant.option_3_name, variant.option_3_value, 'Seçenek 3'],
  ]
    .filter(([, value]) => value)
    .map(([name, value, fallback]) => `${name || fallback}: ${value}`);
  const code = variant.barcode || variant.sku || variant.external_variant_code || 'kod yok';
  return `${options.length ? options.join(' / ') : 'Tekil varyant'} · ${code}`;
}

/** Why a manual match cannot be saved yet, or null. */
export function manualMatchRefusal(
  accountId: number | null,
  candidate: string,
  variants: ProductVariantRow[],
  chosenVariant: string,
): string | null {
  if (accountId === null) return 'Manuel eşleştirme için önce Trendyol hesabı seçilmeli.';
  if (candidateProductId(candidate) === null) return 'Lütfen Velmora ürün adayı alanından local ürün seçin.';
  if (variants.length > 1 && chosenVariant === '')
    return 'Bu ürün birden fazla varyantlı. Lütfen bağlanacak local varyantı seçin.';
  return null;
}

export function manualMatchSavedMessage(answer: PublishedProductManualMatchResult): string {
  const variant = answer.variant_id !== null ? ` / varyant #${answer.variant_id}` : '';
  return `Kaydedildi: Trendyol ürünü local ürün #${answer.product_id}${variant} ile bağlandı.`;
}

/** The chip of a manual-match row. */
export function draftState(
  saved: PublishedProductManualMatchResult | undefined,
  candidate: string,
): { text: string; tone: '' | 'saved' | 'selected' } {
  if (saved) {
    const variant = saved.variant_id !== null ? `/${saved.variant_id}` : '';
    return { text: `Bağlandı #${saved.product_id}${variant}`, tone: 'saved' };
  }
  if (candidate.trim() !== '') return { text: 'Ürün seçildi', tone: 'selected' };
  return { text: 'Bekliyor', tone: '' };
}
