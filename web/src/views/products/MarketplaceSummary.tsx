// A pool row's marketplace cell: badges of the first three marketplaces, the last
// publish state, the health counts and one line per marketplace with its differences.

import { formatCount, formatDateTime, formatMoney } from '../../format';
import {
  firstListItem,
  isOnSale,
  listingStatusText,
  localPriceRange,
  marketplaceEntries,
  publishStatusText,
  shortMarketplaceCode,
} from './productSummary';
import type { ProductListRow } from '../../api/products';

function differenceChip(priceDiff: boolean, stockDiff: boolean): string | null {
  if (priceDiff && stockDiff) return 'Fiyat+stok farkı';
  if (priceDiff) return 'Fiyat farkı';
  if (stockDiff) return 'Stok farkı';
  return null;
}

export function MarketplaceSummary({ row }: { row: ProductListRow }) {
  const entries = marketplaceEntries(row);
  if (row.marketplace_sync_count <= 0 || entries.length === 0) {
    return (
      <div className="product-marketplace-summary empty">
        <strong>Pazaryerine çıkmadı</strong>
        <small>Bu profil için yayın kaydı yok</small>
      </div>
    );
  }
  const onSale = entries.filter((e) => isOnSale(e.listingStatus)).length;
  const unmanaged = entries.filter((e) => !e.managed).length;
  const differing = entries.filter((e) => e.managed && (e.priceDiff || e.stockDiff)).length;
  const lastStatus = firstListItem(row.marketplace_last_statuses);
  const published = row.marketplace_last_published_at ? ` · ${formatDateTime(row.marketplace_last_published_at)}` : '';
  const shown = entries.slice(0, 3);
  return (
    <div className="product-marketplace-summary">
      <div className="marketplace-badges">
        {shown.map((e, i) => (
          <span key={`${e.code}-${i}`} className={e.managed ? 'marketplace-badge' : 'marketplace-badge unmanaged'} title={e.name}>
            {shortMarketplaceCode(e.code)}
          </span>
        ))}
        {entries.length > 3 && <span className="marketplace-badge more">+{entries.length - 3}</span>}
        <small>{formatCount(entries.length)} pazaryeri</small>
      </div>
      <small className="text-wrap">
        {(lastStatus === null ? 'Bağlı' : publishStatusText(lastStatus)) + published}
      </small>
      <div className="marketplace-health">
        {onSale > 0 && <span>{formatCount(onSale)} yayında</span>}
        {unmanaged > 0 && <span className="warning">{formatCount(unmanaged)} yönetim dışı</span>}
        {differing > 0 && <span className="danger">{formatCount(differing)} fark var</span>}
      </div>
      {shown.map((e, i) => {
        const chip = differenceChip(e.priceDiff, e.stockDiff);
        return (
          <div
            key={`${e.code}-line-${i}`}
            className="marketplace-line"
            title={`${e.name} · Yerel fiyat: ${localPriceRange(row)} · Yerel stok: ${formatCount(row.total_stock)}`}
          >
            <b>{shortMarketplaceCode(e.code)}</b>
            {/* A figure the marketplace has not given is said so, never as "- - stok". */}
            <span>{e.salePrice === null ? 'fiyat okunmadı' : formatMoney(e.salePrice, e.currency)}</span>
            <span>{e.stock === null ? 'stok okunmadı' : `${formatCount(e.stock)} stok`}</span>
            {e.managed
              ? e.listingStatus !== '' && <span>{listingStatusText(e.listingStatus)}</span>
              : <span className="chip warning">Yönetim dışı</span>}
            {chip && <span className="chip danger">{chip}</span>}
          </div>
        );
      })}
    </div>
  );
}
