// Texts of marketplace listings that several views show: the short marketplace code, the
// listing and publish status texts, and a product's local price range.

import { formatMoney } from '../format';

export function localPriceRange(row: {
  min_sale_price: number | null;
  max_sale_price: number | null;
  currency: string | null;
}): string {
  const currency = row.currency ?? 'TRY';
  if (row.min_sale_price === null && row.max_sale_price === null) return '-';
  if (row.max_sale_price === null || row.min_sale_price === row.max_sale_price) {
    return formatMoney(row.min_sale_price ?? 0, currency);
  }
  return `${formatMoney(row.min_sale_price ?? 0, currency)} - ${formatMoney(row.max_sale_price, currency)}`;
}

export function shortMarketplaceCode(code: string): string {
  const key = code.trim().toLocaleLowerCase('tr-TR');
  switch (key) {
    case 'trendyol':
      return 'TY';
    case 'hepsiburada':
      return 'HB';
    case 'ciceksepeti':
    case 'çiçeksepeti':
      return 'ÇS';
    case 'pazarama':
      return 'PZ';
    case 'amazon':
      return 'AZ';
    case 'eptt':
    case 'ptt':
      return 'PTT';
    default:
      return key.slice(0, 3).toLocaleUpperCase('tr-TR');
  }
}

const ON_SALE = new Set(['on_sale', 'sale', 'active']);

export function isOnSale(status: string): boolean {
  return ON_SALE.has(status.toLowerCase());
}

export function listingStatusText(status: string): string {
  const key = status.toLowerCase();
  if (ON_SALE.has(key)) return 'yayında';
  if (key === 'not_on_sale' || key === 'passive' || key === 'inactive') return 'satışta değil';
  if (key === 'ignored') return 'yönetim dışı';
  return status;
}

export function publishStatusText(status: string): string {
  switch (status) {
    case 'success':
      return 'Başarılı';
    case 'pending':
      return 'Batch bekliyor';
    case 'submitted':
      return 'Gönderildi';
    case 'failed':
      return 'Hatalı';
    case 'sending':
      return 'Gönderiliyor';
    case 'unknown':
      return 'Sonuç bilinmiyor';
    case '':
      return 'Bilinmiyor';
    default:
      return status;
  }
}


/** The tone class of a publish status: `success`, `pending` (also for `submitted`), `failed` or `unknown`. */
export function publishStatusTone(status: string): 'success' | 'pending' | 'failed' | 'unknown' {
  if (status === 'success') return 'success';
  if (status === 'pending' || status === 'submitted' || status === 'sending') return 'pending';
  if (status === 'failed') return 'failed';
  return 'unknown';
}
