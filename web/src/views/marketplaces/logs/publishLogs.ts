// Pure decisions of the publish logs: the state of a record (waiting, action required,
// batch unresolved), the filters and counters, and the guidance cards read out of the
// marketplace's message.

import type { PublishSyncRow } from '../../../api/listings';
import { formatCount } from '../../../format';
import {
  catalogFocusKind,
  catalogSourceValue,
  foldReadinessText,
  issueTarget,
  productFix,
  type CatalogSources,
  type ReadinessFix,
} from '../readiness/readinessText';

type Record = Pick<
  PublishSyncRow,
  'last_publish_status' | 'last_publish_message' | 'last_publish_batch_id' | 'last_publish_batch_status'
>;

const FINAL_BATCH = new Set(['COMPLETED', 'SUCCESS', 'FAILED']);
const batchStatus = (r: Record) => (r.last_publish_batch_status ?? '').toUpperCase();

export function batchUnresolved(r: Record): boolean {
  return (
    !!r.last_publish_batch_id &&
    r.last_publish_status !== 'success' &&
    r.last_publish_status !== 'failed' &&
    !FINAL_BATCH.has(batchStatus(r))
  );
}

/**
 * A send that may or may not have reached the marketplace, or that it took with an answer
 * that could not be read (`unconfirmed`); neither is sent again by itself.
 */
export function outcomeUnknown(r: Pick<Record, 'last_publish_status'>): boolean {
  return r.last_publish_status === 'unknown' || r.last_publish_status === 'unconfirmed';
}

export function actionRequired(r: Record): boolean {
  const folded = foldReadinessText(r.last_publish_message ?? '');
  return (
    r.last_publish_status === 'failed' ||
    outcomeUnknown(r) ||
    batchStatus(r) === 'FAILED' ||
    folded.includes('hatali') ||
    folded.includes('error') ||
    folded.includes('hata')
  );
}

export function isWaiting(r: Record): boolean {
  return (
    r.last_publish_status === 'pending' ||
    r.last_publish_status === 'submitted' ||
    r.last_publish_status === 'sending' ||
    (!!r.last_publish_batch_id && !FINAL_BATCH.has(batchStatus(r)))
  );
}

export type LogFilter = 'all' | 'action_required' | 'waiting' | 'success' | 'failed';

export const LOG_FILTERS: readonly { key: LogFilter; label: string }[] = [
  { key: 'all', label: 'Tüm gönderimler' },
  { key: 'action_required', label: 'Aksiyon gerekiyor' },
  { key: 'waiting', label: 'Bekleyen / kontrol edilecek' },
  { key: 'success', label: 'Başarılı' },
  { key: 'failed', label: 'Hatalı' },
];

export function passesFilter(r: Record, filter: LogFilter): boolean {
  switch (filter) {
    case 'all':
      return true;
    case 'action_required':
      return actionRequired(r);
    case 'waiting':
      return isWaiting(r);
    case 'success':
      return r.last_publish_status === 'success';
    case 'failed':
      return r.last_publish_status === 'failed' || batchStatus(r) === 'FAILED';
  }
}

export function logCounters(records: readonly Record[], filter: LogFilter) {
  return {
    shown: records.filter((r) => passesFilter(r, filter)).length,
    actionRequired: records.filter(actionRequired).length,
    success: records.filter((r) => r.last_publish_status === 'success').length,
    waiting: records.filter((r) => r.last_publish_status === 'pending' || r.last_publish_status === 'submitted').length,
    failed: records.filter((r) => r.last_publish_status === 'failed').length,
  };
}

export function loadedMessage(count: number): string {
  return count > 0
    ? `${formatCount(count)} gönderim kaydı okundu. Filtreyi üstten değiştirebilirsiniz.`
    : 'Bu filtrede gönderim kaydı yok.';
}

export type CardTone = 'pending' | 'failed' | 'success' | 'summary';
export type CardKind = 'recheck' | 'catalog' | 'product' | 'none';

export interface IssueCard {
  field: string;
  problem: string;
  action: string;
  identifier: string;
  tone: CardTone;
  kind?: CardKind;
}

export function textTone(text: string): CardTone {
  const f = foldReadinessText(text);
  if (f.includes('success') || f.includes('basarili') || f.includes('complete') || f === 'done') return 'success';
  if (f.includes('pending') || f.includes('progress') || f.includes('processing') || f.includes('bekliyor')) return 'pending';
  return 'failed';
}

export function messageIssueField(text: string): string {
  const f = foldReadinessText(text);
  const has = (...words: string[]) => words.some((w) => f.includes(w));
  if (has('barkod', 'barcode', 'gtin', 'ean')) return 'Barkod / GTIN';
  if (has('sku', 'stockcode', 'stokkodu')) return 'SKU / Stok kodu';
  if (has('kategori', 'category')) return has('attribute', 'ozellik') ? 'Kategori özelliği' : 'Kategori';
  if (has('attribute', 'ozellik', 'secenek')) return 'Özellik / Seçenek';
  if (has('marka', 'brand')) return 'Marka';
  if (has('fiyat', 'price')) return 'Fiyat';
  if (has('stok', 'stock', 'quantity')) return 'Stok';
  if (has('kdv', 'tax', 'vat')) return 'KDV';
  if (has('gorsel', 'image', 'resim', 'photo')) return 'Görsel';
  return 'Pazaryeri hatası';
}

const FIELD_ACTIONS: { [field: string]: string } = {
  'Barkod / GTIN': 'Ürün varyantındaki barkod değerini kontrol edin; Trendyol için benzersiz ve geçerli barkod kullanılmalı.',
  'SKU / Stok kodu': 'Varyant SKU/stok kodunu ürün havuzunda düzeltin ve aynı ürünü tekrar gönderim kuyruğuna alın.',
  Kategori: 'Kategori eşleştirmesini Trendyol ana kategori ağacındaki en uç kategoriyle yeniden eşleştirin.',
  'Kategori özelliği':
    'Kategoriye bağlı zorunlu Trendyol özelliklerini ve seçenek değerlerini Katalog Eşleştirme ekranından tamamlayın.',
  'Özellik / Seçenek':
    'Kategoriye bağlı zorunlu Trendyol özelliklerini ve seçenek değerlerini Katalog Eşleştirme ekranından tamamlayın.',
  Marka: 'Markayı Trendyol marka veritabanındaki karşılığıyla eşleştirin veya geçerli marka kaydını seçin.',
  Fiyat: 'Satış fiyatını, para birimini ve minimum fiyat politikasını kontrol edin.',
  Stok: 'Varyant stok değerini ve stok güvenlik payını kontrol edin.',
  KDV: 'KDV oranını Trendyol’un kabul ettiği oranlardan biriyle güncelleyin.',
  Görsel: 'Ürün görsel URL’lerinin erişilebilir olduğundan ve Trendyol görsel kurallarına uyduğundan emin olun.',
};

export function messageIssueAction(text: string): string {
  return (
    FIELD_ACTIONS[messageIssueField(text)] ??
    'Trendyol hata mesajını ürün kartındaki alanlarla karşılaştırıp ilgili alanı düzeltin, sonra ürünü tekrar kuyruğa alın.'
  );
}

const KEY = '[A-Za-zÇĞİÖŞÜçğıöşü]+';

/** Reads "a=1, b=x, y" as pairs; a value runs up to the next ", key=" or the end. */
export function keyValues(text: string): Map<string, string> {
  const pairs = new Map<string, string>();
  const pattern = new RegExp(`(${KEY})=(.*?)(?=,\\s*${KEY}=|$)`, 'gu');
  for (const match of text.matchAll(pattern)) {
    pairs.set(match[1]!.trim().toLocaleLowerCase('tr-TR'), match[2]!.trim());
  }
  return pairs;
}

function kindOf(field: string): CardKind {
  return issueTarget(field) === 'catalog' ? 'catalog' : 'product';
}

export function parseMarketplaceMessage(message: string | null | undefined): IssueCard[] {
  if (!message) return [];
  const cards: IssueCard[] = [];
  for (const part of message.split(';').map((p) => p.trim()).filter((p) => p !== '')) {
    if (part.startsWith('Kalem özeti:')) {
      cards.push({
        field: 'Toplu işlem özeti',
        problem: part.slice('Kalem özeti:'.length).trim(),
        action:
          'Hatalı kalemleri aşağıdaki ürün detaylarından kontrol edin; bekleyen kalemler için batch sonucunu tekrar kontrol edin.',
        identifier: '',
        tone: 'summary',
        kind: 'none',
      });
      continue;
    }
    if (part.startsWith('Kalem sonucu:')) {
      const pairs = keyValues(part.slice('Kalem sonucu:'.length));
      const problem = pairs.get('hata') ?? pairs.get('error') ?? pairs.get('durum') ?? pairs.get('status') ?? part;
      const identifier = [
        pairs.has('barkod') ? `Barkod: ${pairs.get('barkod')}` : null,
        pairs.has('sku') ? `SKU: ${pairs.get('sku')}` : null,
        pairs.has('kod') ? `Kod: ${pairs.get('kod')}` : null,
      ]
        .filter((item): item is string => item !== null)
        .join(' · ');
      const tone = textTone(problem);
      if (tone === 'success') {
        // An item the marketplace took: nothing to fix. A status that names no item is the
        // batch's own, which says nothing of its items (some may have failed).
        if (identifier !== '')
          cards.push({ field: 'Kalem sonucu', problem, action: 'Kalem pazaryerinde başarılı görünüyor.', identifier, tone, kind: 'none' });
        continue;
      }
      const field = messageIssueField(problem);
      cards.push({ field, problem, action: messageIssueAction(problem), identifier, tone, kind: kindOf(field) });
      continue;
    }
    const folded = foldReadinessText(part);
    if (
      folded.startsWith('batchrequestid') ||
      folded.startsWith('statussuccess') ||
      folded.startsWith('statuscompleted') ||
      folded === 'success' ||
      folded === 'completed'
    ) {
      continue;
    }
    const tone = textTone(part);
    if (tone === 'success') continue;  // a success sentence names nothing to fix
    const field = messageIssueField(part);
    cards.push({ field, problem: part, action: messageIssueAction(part), identifier: '', tone, kind: kindOf(field) });
  }
  return cards.slice(0, 5);
}

/**
 * Statuses the listed-product import and a hand match leave: the record was linked, not
 * sent, and its message ("… barkod/SKU ile … bağlandı.") names no problem to fix.
 */
const LINK_STATUSES: ReadonlySet<string> = new Set(['matched', 'imported', 'manual_matched']);

export function publishIssueCards(r: Record): IssueCard[] {
  const linked = LINK_STATUSES.has(r.last_publish_status ?? '');
  const parsed = linked ? [] : parseMarketplaceMessage(r.last_publish_message);
  const batchId = r.last_publish_batch_id ? `Toplu işlem no: ${r.last_publish_batch_id}` : '';
  if (outcomeUnknown(r)) {
    const unconfirmed = r.last_publish_status === 'unconfirmed';
    return [
      {
        field: unconfirmed ? 'Gönderildi, sonucu doğrulanamadı' : 'Gönderim sonucu bilinmiyor',
        problem:
          r.last_publish_message ||
          (unconfirmed
            ? 'Pazaryeri gönderimi aldı ancak cevabı okunamadı; sonucu kontrol edilemiyor.'
            : 'Gönderim yarıda kaldı; ürün pazaryerine ulaşmış olabilir.'),
        action:
          'Ürünü pazaryerinde kontrol edin. Listelenmemişse Tekrar Gönder ile yeniden gönderin; ürün kendiliğinden yeniden gönderilmez.',
        identifier: '',
        tone: 'pending',
        kind: 'none',
      },
    ];
  }
  if (batchUnresolved(r)) {
    return [
      {
        field: 'Toplu işlem takibi',
        problem: 'Trendyol batch sonucu henüz kesinleşmedi.',
        action: 'Toplu işlem sonucunu tekrar kontrol ederek başarılı, bekleyen ve hatalı kalemleri netleştirin.',
        identifier: batchId,
        tone: 'pending' as const,
        kind: 'recheck' as const,
      },
      ...parsed,
    ].slice(0, 6);
  }
  if (parsed.length > 0) return parsed;
  if (r.last_publish_status === 'failed' || batchStatus(r) === 'FAILED') {
    return [
      {
        field: 'Pazaryeri hatası',
        problem: r.last_publish_message || 'Trendyol gönderimi başarısız oldu ancak detaylı hata mesajı dönmedi.',
        action: 'Ürün kartını açıp kategori, marka, barkod, görsel, fiyat ve zorunlu attribute bilgilerini kontrol edin.',
        identifier: batchId,
        tone: 'failed',
        kind: 'product',
      },
    ];
  }
  return [];
}

/** The question asked before a send whose outcome is unknown is made again. */
export function unknownResendQuestion(r: Pick<PublishSyncRow, 'product_id' | 'last_publish_status'>): string {
  const state =
    r.last_publish_status === 'unconfirmed'
      ? 'son gönderim pazaryerine ulaştı ancak sonucu doğrulanamadı'
      : 'son gönderimin sonucu bilinmiyor; ürün pazaryerine ulaşmış olabilir';
  return `Ürün #${r.product_id} için ${state}. Pazaryerinde kontrol ettiniz ve yeniden göndermek istiyor musunuz?`;
}

/** "Ürün #n henüz gönderime hazır değil: a · b · c · d · +2 eksik daha". */
export function notReadyMessage(productId: number, missing: readonly string[]): string {
  const list = missing.slice(0, 4).join(' · ');
  const more = missing.length > 4 ? ` · +${missing.length - 4} eksik daha` : '';
  return `Ürün #${productId} henüz gönderime hazır değil: ${list}${more}`;
}

/** Where a card's button leads: the catalogue mapping for its closest source value, else the product. */
export function logCardFix(
  field: string,
  r: Pick<PublishSyncRow, 'product_id' | 'brand' | 'category_path'>,
  sources: CatalogSources,
): ReadinessFix {
  if (issueTarget(field) === 'catalog') {
    const focus = catalogFocusKind(field);
    return {
      kind: 'catalog',
      focus,
      sourceValue: catalogSourceValue(focus, { brand: r.brand, categoryPath: r.category_path }, sources),
      message: `${field} düzeltmesi için Katalog Eşleştirme ekranı hazırlandı.`,
    };
  }
  return productFix(r.product_id, 'İlgili alanı düzeltip tekrar kuyruğa alın.');
}
