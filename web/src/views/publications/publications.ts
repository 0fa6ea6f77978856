// Pure decisions of the publication matrix: the state of a cell against its product and
// the cards' texts (a column's bulk actions are in publicationBulk.ts; the filters and
// figures are the native side's, over every product, in matrixWindow.ts).

import { marketplaceReason } from '../../components/marketplaceReason';
import type { MarketplacePublicationCell, MarketplacePublicationProductRow } from '../../api/listings';
import { jobStatusLabel } from '../../components/jobs/jobLabels';
import { isOnSale, publishStatusText, stateWordText, variantOutcomeText } from '../../components/stateWords';
import { formatMoney, parseTimestamp } from '../../format';

export type CellTone = 'idle' | 'warning' | 'danger' | 'success';

export interface CellState {
  linked: boolean;
  managed: boolean;
  priceDiff: boolean;
  stockDiff: boolean;
  /** The last price/stock update was not taken in whole or in part: the marketplace keeps other figures. */
  priceStockRefused: boolean;
  differs: boolean;
  onSale: boolean;
  /** Linked, with a listing status other than `on_sale` and no marketplace stock, and not awaiting approval. */
  closed: boolean;
  /**
   * The marketplace took the product (all or some of its variants) and it has not been seen
   * on the marketplace since: a new listing waits for the marketplace's approval.
   */
  awaitingApproval: boolean;
  /** Trendyol rejected the product after taking it: it waits for a mended send, not for approval. */
  rejected: boolean;
  /** The title, description or images changed since the last send the marketplace accepted. */
  contentDiffers: boolean;
  /** The last publish was refused (in whole or in part), or may or may not have reached the marketplace. */
  publishProblem: boolean;
  /** The marketplace took the last publish but its answer could not be read. */
  publishUnconfirmed: boolean;
  /** The last publish was refused in whole (`failed`) or in part (`partial`), or rejected: what the failure pill shows. */
  publishFailed: boolean;
  /**
   * The product stands on the marketplace: linked, and not only by a publish that failed
   * before the marketplace ever knew it (no listing, no marketplace id, no figures).
   */
  listed: boolean;
  tone: CellTone;
}

/** Trendyol's reasons while it rejects the product (possibly none given); null when it does not. */
export function rejectionReasons(cell: Pick<MarketplacePublicationCell, 'rejection_reasons'>): string[] | null {
  if (cell.rejection_reasons === null) return null;
  try {
    const parsed: unknown = JSON.parse(cell.rejection_reasons);
    return Array.isArray(parsed) ? parsed.filter((r): r is string => typeof r === 'string') : [];
  } catch {
    return [];
  }
}

/** What the card says of a rejection: its reasons, or that Trendyol gave none. */
export function rejectionText(reasons: readonly string[]): string {
  return reasons.length > 0 ? `Trendyol gerekçesi: ${reasons.join('; ')}` : 'Trendyol gerekçe bildirmedi.';
}

type Local = Pick<MarketplacePublicationProductRow, 'min_sale_price' | 'max_sale_price' | 'total_stock'>;

/**
 * The sale state a detail shows: a product the marketplace refused is "Reddedildi" (or
 * "Hatalı" when only some of its variants were refused), never "Satışa kapalı".
 */
export function saleStateText(s: CellState, publishStatus: string | null): string {
  if (!s.linked) return 'Gönderilmedi';
  if (s.rejected) return 'Reddedildi';
  if (s.onSale) return 'Satışta';
  if (s.awaitingApproval) return 'Onay bekliyor';
  if (publishStatus === 'failed') return 'Reddedildi';
  if (publishStatus === 'partial') return 'Hatalı';
  return 'Satışa kapalı';
}

export function cellState(cell: MarketplacePublicationCell, product: Local): CellState {
  const linked = cell.sync_id !== null;
  const managed = cell.is_managed === 1;
  const price = cell.marketplace_sale_price;
  const priceDiff =
    price !== null &&
    product.min_sale_price !== null &&
    product.max_sale_price !== null &&
    (price < product.min_sale_price - 0.01 || price > product.max_sale_price + 0.01);
  const stockDiff = cell.marketplace_stock_quantity !== null && cell.marketplace_stock_quantity !== product.total_stock;
  const priceStockRefused = cell.last_price_stock_status === 'failed' || cell.last_price_stock_status === 'partial';
  const differs = priceDiff || stockDiff || priceStockRefused;
  const stock = cell.marketplace_stock_quantity ?? 0;
  const publish = cell.last_publish_status;
  const taken = publish === 'success' || (publish === 'partial' && cell.accepted_variant_count > 0);
  const rejected = linked && rejectionReasons(cell) !== null;
  // Trendyol's own word decides approval: a price/stock update it accepted meanwhile does not.
  const awaitingApproval =
    linked &&
    taken &&
    !rejected &&
    (cell.awaiting_approval === 1 ||
      (cell.marketplace_listing_status === null &&
        cell.marketplace_last_seen_at === null &&
        cell.marketplace_stock_quantity === null));
  const listedOnSale = !awaitingApproval && !rejected && isOnSale(cell.marketplace_listing_status ?? '');
  const onSale = !awaitingApproval && !rejected && (listedOnSale || stock > 0);
  const closed = linked && !listedOnSale && stock <= 0 && !awaitingApproval && !rejected;
  // A product Trendyol rejected is a send that did not get through: the failure pill shows it.
  const publishProblem = publish === 'failed' || publish === 'unknown' || publish === 'partial' || rejected;
  const publishUnconfirmed = publish === 'unconfirmed';
  const publishFailed = publish === 'failed' || publish === 'partial' || rejected;
  const contentDiffers = linked && cell.content_differs === 1;
  const listed =
    linked &&
    (publish !== 'failed' ||
      cell.external_product_id !== null ||
      cell.marketplace_listing_status !== null ||
      cell.marketplace_stock_quantity !== null ||
      cell.marketplace_sale_price !== null);
  // A product kept only locally is on no marketplace: no success colour for it.
  const tone: CellTone = !linked || publish === 'local_only'
    ? 'idle'
    : !managed
      ? 'warning'
      : differs || publishProblem
        ? 'danger'
        : publishUnconfirmed || contentDiffers
          ? 'warning'
          : 'success';
  return {
    linked,
    managed,
    priceDiff,
    stockDiff,
    priceStockRefused,
    differs,
    onSale,
    closed,
    awaitingApproval,
    rejected,
    contentDiffers,
    publishProblem,
    publishUnconfirmed,
    publishFailed,
    listed,
    tone,
  };
}

type PublishFields = Pick<
  MarketplacePublicationCell,
  'last_publish_status' | 'sent_variant_count' | 'accepted_variant_count' | 'refused_variant_count'
>;

/** The publish state of a linked cell: the variant outcome of a partly taken product, else the state word. */
export function publishStateText(cell: PublishFields): string | null {
  if (cell.last_publish_status === 'partial' && cell.sent_variant_count > 0)
    return variantOutcomeText(cell.sent_variant_count, cell.accepted_variant_count, cell.refused_variant_count);
  return cell.last_publish_status ? publishStatusText(cell.last_publish_status) : null;
}

/** The brand and path line of a product. */
export const brandAndCategory = (p: { brand: string | null; category_path: string | null }) =>
  `${p.brand || 'Marka yok'} · ${p.category_path || 'Kategori yok'}`;

/** The status text of a cell's last price/stock update. */
export function priceStockStatusText(status: string): string {
  switch (status) {
    case 'success':
      return 'Başarılı';
    case 'failed':
      return 'Hatalı';
    case 'pending':
      return 'Toplu sonuç bekleniyor';
    case 'unconfirmed':
    case 'partial':
    case 'local':
      return stateWordText(status);
    default:
      return jobStatusLabel(status);
  }
}

export interface LastOperation {
  kind: 'Ürün gönderimi' | 'Fiyat/Stok güncelleme';
  statusText: string;
  message: string;
  date: string | null;
  tone: CellTone;
}

function operationTone(status: string): CellTone {
  if (status === 'success') return 'success';
  if (status === 'failed' || status === 'error') return 'danger';
  if (status === 'partial') return 'danger';
  if (['pending', 'submitted', 'sending', 'unknown', 'unconfirmed'].includes(status)) return 'warning';
  return 'idle';
}

type OperationFields = Pick<
  MarketplacePublicationCell,
  | 'sent_variant_count'
  | 'accepted_variant_count'
  | 'refused_variant_count'
  | 'last_publish_status'
  | 'last_publish_message'
  | 'last_published_at'
  | 'last_price_stock_status'
  | 'last_price_stock_message'
  | 'last_price_stock_synced_at'
> &
  Partial<Pick<MarketplacePublicationCell, 'rejection_reasons'>>;

/**
 * An operation's message as the seller reads it: the marketplace's own words, never the
 * batch's bookkeeping ("batchRequestId=…; status=COMPLETED") alone.
 */
function operationMessage(message: string): string {
  return marketplaceReason(message).reason || 'Pazaryeri işlem sonucu mesaj döndürmedi.';
}

/**
 * The later of a cell's last publish and last price/stock update (the publish on equal
 * times; an empty or unreadable date counts as the earliest), or null when neither ran.
 * A publish the marketplace rejected afterwards reads as rejected, with its reasons.
 */
export function lastOperation(cell: OperationFields): LastOperation | null {
  const candidates = [
    {
      kind: 'Ürün gönderimi' as const,
      status: cell.last_publish_status ?? '',
      statusText: publishStateText(cell) ?? publishStatusText(''),
      message: cell.last_publish_message ?? '',
      date: cell.last_published_at,
    },
    {
      kind: 'Fiyat/Stok güncelleme' as const,
      status: cell.last_price_stock_status ?? '',
      statusText: priceStockStatusText(cell.last_price_stock_status ?? ''),
      message: cell.last_price_stock_message ?? '',
      date: cell.last_price_stock_synced_at,
    },
  ].filter((c) => c.status !== '' || c.message !== '' || (c.date ?? '') !== '');
  if (candidates.length === 0) return null;
  const time = (date: string | null) => (date ? (parseTimestamp(date) ?? 0) : 0);
  const chosen = candidates.reduce((best, c) => (time(c.date) > time(best.date) ? c : best));
  const rejection = cell.rejection_reasons === undefined ? null : rejectionReasons({ rejection_reasons: cell.rejection_reasons });
  if (rejection !== null && chosen.kind === 'Ürün gönderimi') {
    return { kind: chosen.kind, statusText: 'Reddedildi', message: rejectionText(rejection), date: chosen.date || null, tone: 'danger' };
  }
  return {
    kind: chosen.kind,
    statusText: chosen.statusText,
    message: operationMessage(chosen.message),
    date: chosen.date || null,
    tone: operationTone(chosen.status),
  };
}

/**
 * The stored reason of a refused publish, shown on the cell: the marketplace's own words
 * (never its batch id or status word alone), or a plain sentence when it gave none; null for a cell whose last publish was not refused.
 */
export function publishFailureReason(cell: Pick<MarketplacePublicationCell, 'last_publish_status' | 'last_publish_message'>): string | null {
  if (cell.last_publish_status !== 'failed' && cell.last_publish_status !== 'partial') return null;
  return marketplaceReason(cell.last_publish_message).reason || 'Pazaryeri ret nedenini bildirmedi.';
}

/** The money text of a cell's marketplace price: its own currency, else the product's, else TRY. */
export const cellPriceText = (cell: MarketplacePublicationCell, product: { currency: string | null }) =>
  formatMoney(cell.marketplace_sale_price, cell.marketplace_currency || product.currency || 'TRY');
