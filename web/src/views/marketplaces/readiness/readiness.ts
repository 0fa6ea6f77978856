// Pure decisions of the publish readiness tab: its counters and filters, the paging
// texts, the selection of ready products and the messages of its actions.
import type { EnqueuePublishProductsBatchResult, ProductReadinessRow, ProductReadinessSummary } from '../../../api/readiness';

export type ReadinessFilter = 'all' | 'ready' | 'blocked' | 'category' | 'brand' | 'attribute' | 'image' | 'variant';
export type CountField = keyof Pick<
  ProductReadinessSummary,
  | 'checked_count'
  | 'ready_count'
  | 'blocked_count'
  | 'missing_category_mapping_count'
  | 'missing_brand_mapping_count'
  | 'missing_attribute_mapping_count'
  | 'missing_image_count'
  | 'invalid_variant_count'
>;

export const READINESS_STATS: readonly { label: string; field: CountField; tone: string }[] = [
  { label: 'Kontrol edilen', field: 'checked_count', tone: 'neutral' },
  { label: 'Gönderime hazır', field: 'ready_count', tone: 'ready' },
  { label: 'Blokeli ürün', field: 'blocked_count', tone: 'danger' },
  { label: 'Kategori eksik', field: 'missing_category_mapping_count', tone: 'warning' },
  { label: 'Marka eksik', field: 'missing_brand_mapping_count', tone: 'warning' },
  { label: 'Attribute eksik', field: 'missing_attribute_mapping_count', tone: 'warning' },
  { label: 'Görsel eksik', field: 'missing_image_count', tone: 'warning' },
  { label: 'Varyant sorunu', field: 'invalid_variant_count', tone: 'danger' },
];

export const READINESS_FILTERS: readonly { key: ReadinessFilter; label: string; field: CountField }[] = [
  { key: 'all', label: 'Tümü', field: 'checked_count' },
  { key: 'ready', label: 'Hazır', field: 'ready_count' },
  { key: 'blocked', label: 'Eksikli', field: 'blocked_count' },
  { key: 'category', label: 'Kategori eksik', field: 'missing_category_mapping_count' },
  { key: 'brand', label: 'Marka eksik', field: 'missing_brand_mapping_count' },
  { key: 'attribute', label: 'Attribute eksik', field: 'missing_attribute_mapping_count' },
  { key: 'image', label: 'Görsel eksik', field: 'missing_image_count' },
  { key: 'variant', label: 'Varyant sorunu', field: 'invalid_variant_count' },
];

/** The request of one readiness page. */
export function readinessRequest(marketplaceId: number, filter: ReadinessFilter, offset: number) {
  return { marketplace_id: marketplaceId, limit: 2000, item_limit: 100, offset, filter };
}

const grouped = (value: number) => value.toLocaleString('tr-TR');

export function loadedMessage(summary: ProductReadinessSummary): string {
  return (
    `${grouped(summary.checked_count)} ürün kontrol edildi; ${grouped(summary.ready_count)} ürün gönderime hazır. ` +
    `Filtrede ${grouped(summary.filtered_count)} kayıt var.`
  );
}

export const isReady = (item: ProductReadinessRow) => item.readiness_status === 'ready';

export function readyIds(items: readonly ProductReadinessRow[]): number[] {
  return items.filter(isReady).map((item) => item.product_id);
}

/** The ticked ids that are still ready items of the new page. */
export function keepTicked(ticked: ReadonlySet<number>, items: readonly ProductReadinessRow[]): Set<number> {
  const ready = new Set(readyIds(items));
  return new Set([...ticked].filter((id) => ready.has(id)));
}

/** The page-wide box: unticks every ready id of the page when all are ticked, else ticks them all. */
export function togglePage(ticked: ReadonlySet<number>, items: readonly ProductReadinessRow[]): Set<number> {
  const ready = readyIds(items);
  const next = new Set(ticked);
  if (ready.length > 0 && ready.every((id) => ticked.has(id))) {
    for (const id of ready) next.delete(id);
  } else {
    for (const id of ready) next.add(id);
  }
  return next;
}

/** "a-b arası gösteriliyor…" when the current filter holds more than the page shows. */
export function pageRangeText(summary: ProductReadinessSummary, filter: ReadinessFilter): string | null {
  const field = READINESS_FILTERS.find((entry) => entry.key === filter)?.field ?? 'checked_count';
  if (summary[field] <= summary.items.length) return null;
  const last = Math.min(summary.offset + summary.items.length, summary.filtered_count);
  return (
    `${summary.offset + 1}-${last} arası gösteriliyor. Filtrelenen ürün: ${summary.filtered_count} / ` +
    `Kontrol edilen toplam ürün: ${summary.checked_count}.`
  );
}

export interface Pager {
  label: string;
  previous: number | null;
  next: number | null;
}

/** Paging, shown while the filter holds more than one page. */
export function pager(summary: ProductReadinessSummary): Pager | null {
  const { offset, item_limit: size, filtered_count: total } = summary;
  if (total <= size) return null;
  return {
    label: `Sayfa ${Math.floor(offset / size) + 1} / ${Math.max(Math.ceil(total / size), 1)}`,
    previous: offset <= 0 ? null : Math.max(offset - size, 0),
    next: offset + size >= total ? null : offset + size,
  };
}

export function bulkMessage(result: EnqueuePublishProductsBatchResult): string {
  if (result.failed_count > 0) {
    const list =
      result.failures.length > 0
        ? ': ' +
          result.failures
            .slice(0, 5)
            .map((failure) => `#${failure.product_id}`)
            .join(', ')
        : '';
    return `${result.queued_count} ürün kuyruğa alındı, ${result.failed_count} ürün alınamadı${list}.`;
  }
  return `${result.queued_count} ürün Trendyol gönderim kuyruğuna alındı.`;
}

/** The brand and path line of a row. */
export function brandAndCategory(item: { brand: string | null; category_path: string | null }): string {
  return `${item.brand || 'Marka yok'} · ${item.category_path || 'Kategori yok'}`;
}
