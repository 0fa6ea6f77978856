// The catalogue readiness of a source and its health report: what stops its products,
// in which order to fix it, and which action of the view leads there.

import type { XmlSourceHealthReport, XmlSourceSummary } from '../../../api/xmlSources';
import { formatCount } from '../../../format';

export type HealthTone = 'good' | 'warn' | 'bad';

/** An action of the report: what the view does when its button is pressed. */
export type HealthAction =
  | { kind: 'catalog' }
  | { kind: 'products'; filter: string | null }
  | { kind: 'import' }
  | { kind: 'priceStock' };

export interface HealthStep {
  title: string;
  description: string;
  detail: string | null;
  button: string;
  action: HealthAction;
  tone: HealthTone;
}

const ISSUE_LABELS: Record<string, string> = {
  category: 'Kategori',
  brand: 'Marka',
  image: 'Görsel',
  price: 'Fiyat',
  barcode: 'Barkod',
};
const ISSUE_FILTERS: Record<string, string> = {
  category: 'category_missing',
  brand: 'brand_missing',
  image: 'image_missing',
  price: 'price_missing',
  barcode: 'barcode_missing',
};

export const issueTypeLabel = (type: string) => ISSUE_LABELS[type] ?? 'Kontrol';
export const issueTypeFilter = (type: string) => ISSUE_FILTERS[type] ?? 'catalog_pending';

export function severityTone(severity: string): HealthTone {
  if (severity.includes('Kesin')) return 'good';
  return severity.includes('Emin') ? 'warn' : 'bad';
}

export function firstDataIssueFilter(report: XmlSourceHealthReport): string {
  if (report.image_missing_count > 0) return 'image_missing';
  if (report.price_missing_count > 0) return 'price_missing';
  if (report.stock_missing_count > 0) return 'stock_problem';
  if (report.barcode_missing_count > 0) return 'barcode_missing';
  return 'catalog_pending';
}

function countList(entries: [number, string][]): string {
  return entries
    .filter(([count]) => count > 0)
    .map(([count, word]) => `${formatCount(count)} ${word}`)
    .join(', ');
}

export function diagnoseHealthReport(report: XmlSourceHealthReport): HealthStep {
  const step = (title: string, description: string, button: string, action: HealthAction, tone: HealthTone): HealthStep => ({
    title,
    description,
    detail: null,
    button,
    action,
    tone,
  });
  if (report.product_count === 0) {
    return step(
      'Henüz ürün aktarımı yapılmamış',
      'Bu XML kaynağı için ürün havuzunda kayıt yok. Önce şablonu onaylayıp içe aktarım çalıştırılmalı.',
      'İçe aktarımı başlat',
      { kind: 'import' },
      'warn',
    );
  }
  if (report.category_missing_count > 0) {
    return step(
      'Hazırlığı kategori bağlantıları durduruyor',
      `${formatCount(report.category_missing_count)} ürünün local kategori ID bağlantısı yok. Katalog ekranında her kategori onaylı görünüyorsa bile ürün kayıtlarına bu bağlantı yazılmamış olabilir; ilgili ürünleri filtreleyip hangi kategori metninin sorun çıkardığını kontrol edin.`,
      'Kategori eksik ürünleri aç',
      { kind: 'products', filter: 'category_missing' },
      'bad',
    );
  }
  if (report.brand_missing_count > 0) {
    return step(
      'Hazırlığı marka bağlantıları durduruyor',
      `${formatCount(report.brand_missing_count)} ürünün local marka ID bağlantısı yok. Marka eşleştirme onayları tamamlandıysa tekrar içe aktarım çalıştırarak ürün kayıtlarına bağlantının yazıldığını doğrulayın.`,
      'Marka eksik ürünleri aç',
      { kind: 'products', filter: 'brand_missing' },
      'bad',
    );
  }
  if (report.catalog_pending_count > 0) {
    return step(
      'Katalog bağlantısı ürün seviyesinde eksik',
      `${formatCount(report.catalog_pending_count)} ürün katalog açısından hazır değil. Kategori ve marka sayıları normal görünüyorsa örnek problemli ürünlerden ürün kartını kontrol edin.`,
      'Bekleyen ürünleri aç',
      { kind: 'products', filter: 'catalog_pending' },
      'warn',
    );
  }
  const missingData = countList([
    [report.image_missing_count, 'görsel'],
    [report.price_missing_count, 'fiyat'],
    [report.stock_missing_count, 'stok'],
  ]);
  if (missingData !== '') {
    return step(
      'Katalog hazır, ürün verisi eksikleri var',
      `Kategori ve marka bağlantıları hazır görünüyor; ancak ${missingData} eksik. Bu eksikler pazaryeri gönderim hazırlığında ürünleri bloke edebilir.`,
      'Ürün havuzunda düzelt',
      { kind: 'products', filter: firstDataIssueFilter(report) },
      'warn',
    );
  }
  return step(
    'XML kaynağı sağlıklı görünüyor',
    'Kategori, marka ve temel ürün verileri hazır. Bundan sonra fiyat/stok kontrolü veya yeniden içe aktarım güvenle çalıştırılabilir.',
    'Fiyat/Stok değişimleri',
    { kind: 'priceStock' },
    'good',
  );
}

export function buildHealthFixPlan(report: XmlSourceHealthReport): HealthStep[] {
  const steps: HealthStep[] = [];
  if (Math.max(report.category_missing_count, report.unmatched_categories.length) > 0) {
    steps.push({
      title: 'Kategori eşleşmelerini tamamla',
      description: 'XML kategorileri Velmora kategori ağacına bağlanmadan ürünler pazaryerine sağlıklı hazırlanamaz.',
      detail: `${formatCount(report.category_missing_count)} ürün kategori kontrolü bekliyor.`,
      button: 'Kategori eşleştirmeyi aç',
      action: { kind: 'catalog' },
      tone: report.category_missing_count > 0 ? 'bad' : 'warn',
    });
  }
  if (Math.max(report.brand_missing_count, report.unmatched_brands.length) > 0) {
    steps.push({
      title: 'Marka eşleşmelerini tamamla',
      description: 'Marka karşılığı bulunmayan ürünler mevcut markaya bağlanmalı veya yeni marka olarak onaylanmalı.',
      detail: `${formatCount(report.brand_missing_count)} ürün marka kontrolü bekliyor.`,
      button: 'Marka eşleştirmeyi aç',
      action: { kind: 'catalog' },
      tone: report.brand_missing_count > 0 ? 'bad' : 'warn',
    });
  }
  const dataMissing =
    report.image_missing_count + report.price_missing_count + report.stock_missing_count + report.barcode_missing_count;
  if (dataMissing > 0) {
    steps.push({
      title: 'Ürün havuzundaki eksik verileri düzelt',
      description: 'Kategori ve marka dışında kalan eksikler ürün kartı veya varyant seviyesinde tamamlanmalı.',
      detail: countList([
        [report.image_missing_count, 'görsel'],
        [report.price_missing_count, 'fiyat'],
        [report.stock_missing_count, 'stok'],
        [report.barcode_missing_count, 'barkod'],
      ]),
      button: 'Ürün havuzunda göster',
      action: { kind: 'products', filter: firstDataIssueFilter(report) },
      tone: 'warn',
    });
  }
  if (report.catalog_pending_count > 0) {
    steps.push({
      title: 'Düzeltmelerden sonra tekrar kontrol et',
      description: 'Eşleştirme ve ürün verisi düzeltmeleri tamamlandıktan sonra kaynağı tekrar içe aktararak raporu yenileyin.',
      detail: `${formatCount(report.catalog_pending_count)} ürün henüz katalog açısından hazır değil.`,
      button: 'Tekrar içe aktar',
      action: { kind: 'import' },
      tone: 'warn',
    });
  }
  if (steps.length === 0) {
    steps.push({
      title: 'Kaynak sağlıklı',
      description: 'Kategori, marka ve temel ürün verileri bu XML kaynağı için hazır görünüyor.',
      detail: 'İsterseniz fiyat/stok değişimlerini kontrol ederek operasyonu sürdürebilirsiniz.',
      button: 'Fiyat/Stok değişimleri',
      action: { kind: 'priceStock' },
      tone: 'good',
    });
  }
  return steps;
}

export interface CatalogReadiness {
  total: number;
  ready: number;
  pending: number;
  categoryMissing: number;
  brandMissing: number;
  percent: number;
  stateLine: string;
  categoryText: string;
  brandText: string;
  nextStep: string;
  missingLinks: string;
}

export function catalogReadiness(source: XmlSourceSummary): CatalogReadiness {
  const total = source.product_count;
  const ready = source.catalog_ready_count;
  const pending = source.catalog_pending_count;
  const categoryMissing = Math.max(0, total - source.catalog_category_ready_count);
  const brandMissing = Math.max(0, total - source.catalog_brand_ready_count);
  const percent = total === 0 ? 0 : Math.round((ready / total) * 100);
  let stateLine = 'Henüz ürün aktarımı yapılmadı';
  if (pending > 0) stateLine = `${formatCount(pending)} ürün katalog onayı bekliyor`;
  else if (total > 0) stateLine = 'Bu XML kaynağı katalog eşleştirmesi için hazır';
  let nextStep = pending > 0 ? 'Katalog onayı var ama ürün kayıtlarına bağlantı yazılmamış görünüyor.' : 'Katalog bağlantısı tamam.';
  if (categoryMissing > 0 && brandMissing > 0) nextStep = 'Önce kategori ve marka bağlantısı eksik ürünleri kontrol et.';
  else if (categoryMissing > 0) nextStep = 'Önce kategori bağlantısı eksik ürünleri kontrol et.';
  else if (brandMissing > 0) nextStep = 'Önce marka bağlantısı eksik ürünleri kontrol et.';
  const links: string[] = [];
  if (categoryMissing > 0) links.push(`${formatCount(categoryMissing)} kategori bağlantısı eksik`);
  if (brandMissing > 0) links.push(`${formatCount(brandMissing)} marka bağlantısı eksik`);
  return {
    total,
    ready,
    pending,
    categoryMissing,
    brandMissing,
    percent,
    stateLine,
    categoryText:
      categoryMissing > 0
        ? `${formatCount(categoryMissing)} ürünün kategori metni onaylı katalog kaydıyla eşleşmiyor.`
        : 'Kategori eşleşmeleri ürün kayıtlarıyla uyumlu.',
    brandText:
      brandMissing > 0
        ? `${formatCount(brandMissing)} ürünün marka metni onaylı marka kaydıyla eşleşmiyor.`
        : 'Marka eşleşmeleri ürün kayıtlarıyla uyumlu.',
    nextStep,
    missingLinks: links.join(' / '),
  };
}
