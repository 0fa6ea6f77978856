// What the dashboard shows for the profile's figures (dashboardFigures.ts counts them):
// banner, signals, next action, cards and check list. Everything is computed at each
// display; nothing here calls a command.

import { stockTotalText } from '../../components/productTotals';
import { formatCount } from '../../format';
import type { DashboardFigures } from './dashboardFigures';

export type Tone = 'danger' | 'warning' | 'ready';

export interface Banner {
  tone: Tone;
  label: string;
  title: string;
  detail: string;
}

export function dashboardBanner(f: DashboardFigures): Banner {
  if (f.criticalCount > 0) {
    return {
      tone: 'danger',
      label: 'Müdahale gerekiyor',
      title: `${formatCount(f.criticalCount)} kritik kayıt kontrol bekliyor`,
      detail: 'Hatalı işler, XML katalog sorunları veya senkron hataları operasyonu etkileyebilir.',
    };
  }
  if (f.waitingCount > 0) {
    return {
      tone: 'warning',
      label: 'İşlem bekliyor',
      title: `${formatCount(f.waitingCount)} bekleyen işlem var`,
      detail: `İş kuyruğunda ${formatCount(f.waitingJobCount)} iş, ${formatCount(f.priceStockChangeCount)} fiyat/stok değişimi bekliyor.`,
    };
  }
  return {
    tone: 'ready',
    label: 'Operasyon sağlıklı',
    title: 'Bugün için kritik bekleyen işlem görünmüyor',
    detail: 'Ürün, XML ve pazaryeri akışları normal durumda.',
  };
}

export interface Signal {
  label: string;
  value: number;
  detail: string;
  tone: Tone;
}

// Names the first kind of critical record there is; "Temiz" only when there is none.
function criticalDetail(f: DashboardFigures): string {
  if (f.failedJobCount > 0) return 'Hatalı iş var';
  if (f.failedPublicationCount > 0) return 'Hatalı yayın var';
  if (f.failedPriceStockSourceCount > 0) return 'Fiyat/stok hatası var';
  if (f.catalogPendingSourceCount > 0) return 'Katalog bekliyor';
  return 'Temiz';
}

/** A product figure, or "sayılıyor…" while the pool is being counted. */
export function productFigureText(f: DashboardFigures, value: number): string {
  if (f.productsCountFailed) return 'sayılamadı';
  return f.productsCounted ? formatCount(value) : COUNTING_TEXT;
}

const COUNTING_TEXT = 'sayılıyor…';

export function dashboardSignals(f: DashboardFigures): Signal[] {
  return [
    {
      label: 'Kritik',
      value: f.criticalCount,
      detail: criticalDetail(f),
      tone: f.criticalCount > 0 ? 'danger' : 'ready',
    },
    {
      label: 'Bekleyen',
      value: f.waitingCount,
      detail:
        f.priceStockChangeCount > 0
          ? 'Fiyat/stok değişimi var'
          : f.waitingJobCount > 0
            ? 'Kuyrukta işlem var'
            : 'Bekleyen yok',
      tone: f.waitingCount > 0 ? 'warning' : 'ready',
    },
    {
      label: 'Aktif işlem',
      value: f.activeWorkCount,
      detail: f.activeWorkCount > 0 ? 'İşlem sürüyor' : 'Çalışan işlem yok',
      tone: f.activeWorkCount > 0 ? 'warning' : 'ready',
    },
  ];
}

export type DashboardTarget =
  | 'jobs'
  | 'price_stock_failed'
  | 'price_stock_pending'
  | 'xml_catalog_pending'
  | 'xml_ready_import'
  | 'xml_sources'
  | 'marketplaces'
  | 'publications'
  | 'products';

export interface NextAction {
  title: string;
  detail: string;
  buttonLabel: string;
  target: DashboardTarget;
}

export function dashboardNextAction(f: DashboardFigures): NextAction {
  const n = formatCount;
  if (f.failedJobCount > 0) {
    return {
      title: 'Hatalı işleri kontrol et',
      detail: `${n(f.failedJobCount)} arka plan işi hata aldı. Önce bunları inceleyin.`,
      buttonLabel: 'İşlem Durumuna Git',
      target: 'jobs',
    };
  }
  if (f.failedPublicationCount > 0) {
    return {
      title: 'Reddedilen yayınları incele',
      detail: `${n(f.failedPublicationCount)} yayın pazaryerince reddedildi. Yayın Yönetimi'nde "Hatalı gönderim" filtresi nedenlerini gösterir.`,
      buttonLabel: 'Yayın Yönetimine Git',
      target: 'publications',
    };
  }
  if (f.failedPriceStockSourceCount > 0) {
    return {
      title: 'Hatalı fiyat/stok kayıtlarını incele',
      detail: `${n(f.failedPriceStockSourceCount)} XML kaynağında başarısız fiyat/stok kaydı var.`,
      buttonLabel: 'Fiyat/Stok Raporu',
      target: 'price_stock_failed',
    };
  }
  if (f.catalogPendingSourceCount > 0) {
    return {
      title: 'XML katalog eşleşmelerini tamamla',
      detail: `${n(f.catalogPendingSourceCount)} XML kaynağında kategori, marka veya seçenek hazırlığı bekliyor.`,
      buttonLabel: 'XML Kaynaklarına Git',
      target: 'xml_catalog_pending',
    };
  }
  if (f.activeWorkCount > 0) {
    return {
      title: 'Aktif işlemi takip et',
      detail: `${n(f.activeWorkCount)} işlem şu anda çalışıyor veya izlenmeli.`,
      buttonLabel: 'İşlem Durumuna Git',
      target: 'jobs',
    };
  }
  if (f.priceStockChangeCount > 0) {
    return {
      title: 'Fiyat/stok değişimlerini kontrol et',
      detail: `${n(f.priceStockChangeCount)} XML fiyat/stok değişimi işlem bekliyor.`,
      buttonLabel: 'Fiyat/Stok Raporu',
      target: 'price_stock_pending',
    };
  }
  if (f.connectedMarketplaceCount === 0 && f.productCount > 0) {
    return {
      title: 'Trendyol bağlantısını tamamla',
      detail: 'API bilgilerini doğrulayıp varsayılan gönderim ayarlarını tamamlayın.',
      buttonLabel: 'Pazaryerlerine Git',
      target: 'marketplaces',
    };
  }
  if (f.readyToImportSourceCount > 0) {
    return {
      title: 'Hazır XML ürünlerini içe aktar',
      detail: `${n(f.readyToImportSourceCount)} XML kaynağı ürün aktarımı için hazır.`,
      buttonLabel: 'XML Kaynaklarına Git',
      target: 'xml_ready_import',
    };
  }
  if (f.activeSourceCount === 0) {
    return {
      title: 'İlk XML kaynağını ekle',
      detail: 'Tedarikçi XML bağlantısını tarayıp ürün şablonunu oluşturun.',
      buttonLabel: 'XML Kaynaklarına Git',
      target: 'xml_sources',
    };
  }
  if (f.productPoolEmpty) {
    return {
      title: 'Ürün havuzunu başlat',
      detail: 'Manuel ürün ekleyin veya XML aktarımını başlatın.',
      buttonLabel: 'Ürün Havuzuna Git',
      target: 'products',
    };
  }
  return {
    title: 'Operasyon akışını izle',
    detail: 'Ürün havuzu, XML kaynakları ve pazaryeri bağlantısı çalışmaya hazır.',
    buttonLabel: 'Ürün Havuzuna Git',
    target: 'products',
  };
}

export interface OperationCard {
  label: string;
  value: number;
  /** The value as shown. */
  valueText: string;
  detail: string;
  status: string;
  tone: Tone;
  target: DashboardTarget;
}

export function dashboardCards(f: DashboardFigures): OperationCard[] {
  const n = formatCount;
  const noProduct = f.productPoolEmpty;
  const noSource = f.activeSourceCount === 0;
  const changesWait = f.priceStockChangeCount > 0;
  const connected = f.connectedMarketplaceCount > 0;
  const refused = f.refusedKeyCount > 0;
  const p = (value: number) => productFigureText(f, value);
  return [
    {
      label: 'Ürün Havuzu',
      value: f.productCount,
      valueText: p(f.productCount),
      detail: f.productsCounted
        ? `${n(f.activeProductCount)} aktif ürün · ${n(f.variantCount)} varyant`
        : f.productsCountFailed
          ? 'Ürünler sayılamadı; yeniden deneyin.'
          : `Ürün toplamları ${COUNTING_TEXT}`,
      status: noProduct ? 'Başlat' : 'Hazır',
      tone: noProduct ? 'warning' : 'ready',
      target: 'products',
    },
    {
      label: 'Stok',
      value: f.stockTotal,
      valueText: p(f.stockTotal),
      detail:
        f.productsCounted && f.unknownStockVariantCount > 0
          ? stockTotalText(f.stockTotal, f.unknownStockVariantCount)
          : 'Aktif profil ürün havuzundaki toplam stok',
      status: f.productsCounted && (f.stockTotal === 0 || f.unknownStockVariantCount > 0) ? 'Kontrol' : 'Hazır',
      tone: f.productsCounted && (f.stockTotal === 0 || f.unknownStockVariantCount > 0) ? 'warning' : 'ready',
      target: 'products',
    },
    {
      label: 'XML Kaynakları',
      value: f.activeSourceCount,
      valueText: n(f.activeSourceCount),
      detail: `${n(f.xmlProductCount)} XML ürünü · ${n(f.priceStockChangeCount)} fiyat/stok değişimi`,
      status: noSource ? 'Ekle' : changesWait ? 'Bekliyor' : 'Hazır',
      tone: noSource || changesWait ? 'warning' : 'ready',
      target: noSource ? 'xml_sources' : changesWait ? 'price_stock_pending' : 'xml_sources',
    },
    {
      label: 'Pazaryeri',
      value: f.connectedMarketplaceCount,
      valueText: n(f.connectedMarketplaceCount),
      detail: refused
        ? 'Pazaryeri API anahtarını reddetti: Pazaryerleri ekranında yeni API bilgilerini kaydedin.'
        : connected
          ? `${n(f.trendyolConnectionCount)} Trendyol bağlantısı bu profilde aktif`
          : 'Bu profilde doğrulanmış pazaryeri bağlantısı yok',
      status: refused ? 'Anahtar reddedildi' : connected ? 'Aktif' : 'Bağlan',
      tone: refused ? 'danger' : connected ? 'ready' : 'warning',
      target: 'marketplaces',
    },
  ];
}

export interface CheckRow {
  targetName: string;
  title: string;
  detail: string;
  status: string;
  callToAction: string;
  tone: Tone;
  target: DashboardTarget;
}

export function dashboardCheckList(f: DashboardFigures): CheckRow[] {
  const n = formatCount;
  const noProduct = f.productPoolEmpty;
  const noSource = f.activeSourceCount === 0;
  const connected = f.connectedMarketplaceCount > 0;
  const failed = f.failedJobCount > 0;
  const waiting = f.waitingJobCount > 0;
  return [
    {
      targetName: 'Ürün Havuzu',
      title: noProduct ? 'Ürün havuzu boş' : 'Ürün havuzu hazır',
      detail: noProduct
        ? 'Manuel ürün ekleyin veya XML aktarım akışını başlatın.'
        : f.productsCounted
          ? `${n(f.productCount)} ürün bu profilde yönetiliyor.`
          : f.productsCountFailed
            ? 'Ürün toplamları sayılamadı.'
            : `Ürün toplamları ${COUNTING_TEXT}`,
      status: noProduct ? 'Dikkat' : 'Hazır',
      callToAction: noProduct ? 'Başlat' : 'Aç',
      tone: noProduct ? 'warning' : 'ready',
      target: 'products',
    },
    {
      targetName: 'XML Kaynakları',
      title: noSource ? 'XML kaynağı yok' : 'XML kaynakları takipte',
      detail: noSource
        ? 'Tedarikçi XML linkini ekleyip simülasyon ve eşleştirme adımlarını tamamlayın.'
        : `${n(f.activeSourceCount)} aktif XML kaynağı var.`,
      status: noSource ? 'Başlat' : 'Hazır',
      callToAction: noSource ? 'Kaynak ekle' : 'Kontrol et',
      tone: noSource ? 'warning' : 'ready',
      target: noSource ? 'xml_sources' : 'xml_catalog_pending',
    },
    {
      targetName: 'Pazaryerleri',
      title: connected ? 'Pazaryeri bağlantısı var' : 'Pazaryeri bağlantısı bekliyor',
      detail: connected
        ? `${n(f.connectedMarketplaceCount)} aktif pazaryeri hesabı var.`
        : 'Trendyol API bilgilerini doğruladıktan sonra varsayılanları tamamlayın.',
      status: connected ? 'Bağlı' : 'Eksik',
      callToAction: connected ? 'Yönet' : 'Bağlan',
      tone: connected ? 'ready' : 'warning',
      target: 'marketplaces',
    },
    {
      targetName: 'İş Kuyruğu',
      title: failed ? 'Hatalı iş var' : waiting ? 'İş kuyruğu çalışmayı bekliyor' : 'İş kuyruğu sakin',
      detail: failed
        ? `${n(f.failedJobCount)} iş hata aldı; kontrol edilmeli.`
        : waiting
          ? `${n(f.waitingJobCount)} iş sırada veya çalışıyor.`
          : 'Bekleyen arka plan işi yok.',
      status: failed ? 'Kontrol' : waiting ? 'İşlemde' : 'Temiz',
      callToAction: failed ? 'Hataları aç' : waiting ? 'Kuyruğu aç' : 'Görüntüle',
      tone: failed ? 'danger' : waiting ? 'warning' : 'ready',
      target: 'jobs',
    },
  ];
}

/** The catalogue figure of the profile summary. */
export function catalogScopeText(scope: string | null | undefined): string {
  return scope === 'main_catalog' ? 'Ana kataloğa bağlı' : 'Özel katalog';
}
