// The Trendyol management's decisions: its tabs, the tab an account opens on, and the
// texts of a variant link on the mappings tab.

import type { MarketplaceVariantLinkRow } from '../../api/marketplaceAccounts';

export type ManagementTab = 'connection' | 'defaults' | 'publish-readiness' | 'published-import' | 'mappings' | 'logs';

export const MANAGEMENT_TABS: readonly { key: ManagementTab; label: string }[] = [
  { key: 'connection', label: 'Bağlantı Bilgileri' },
  { key: 'defaults', label: 'Varsayılanlar' },
  { key: 'publish-readiness', label: 'Gönderim Hazırlığı' },
  { key: 'published-import', label: 'Yayındaki Ürünleri İçeri Al' },
  { key: 'mappings', label: 'Eşleştirmeler' },
  { key: 'logs', label: 'Loglar' },
];

/** The tab a verified or an unverified account opens on. */
export function openingTab(verified: boolean, asked: ManagementTab): ManagementTab {
  if (!verified) return 'connection';
  return asked === 'connection' ? 'defaults' : asked;
}

/** The two lines of a variant link: the listing and the local product or variant. */
export function linkTexts(link: MarketplaceVariantLinkRow): { listing: string; codes: string; local: string; source: string } {
  let local = `Ürün #${link.product_id}`;
  if (link.variant_id !== null) local += ` · Varyant #${link.variant_id}`;
  local += ` · ${link.local_variant_barcode || link.local_variant_sku || link.local_variant_code || 'varyant kodu yok'}`;
  return {
    listing: link.marketplace_product_name || link.external_product_id,
    codes: `Barkod: ${link.barcode || '-'} · SKU: ${link.sku || '-'}`,
    local,
    source: link.match_source === 'manual' ? 'Manuel' : 'Otomatik',
  };
}
