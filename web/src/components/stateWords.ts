// The Turkish texts of the state words the native side stores: listing states (ours and
// Trendyol's own), publish and link outcomes, and the plain row states that lists show.
// Every view that shows such a word takes its text from here; a word this module does
// not know is shown as it stands.

/** Listing states that count as on sale (compared lower-cased; Trendyol's `onSale` too). */
const ON_SALE: ReadonlySet<string> = new Set(['on_sale', 'sale', 'active', 'onsale']);

const LISTING_TEXTS: Readonly<Record<string, string>> = {
  not_on_sale: 'satışta değil',
  notonsale: 'satışta değil',
  passive: 'satışta değil',
  inactive: 'satışta değil',
  ignored: 'yönetim dışı',
  locked: 'kilitli',
  archived: 'arşivde',
  blacklisted: 'kara listede',
};

export function isOnSale(status: string): boolean {
  return ON_SALE.has(status.trim().toLowerCase());
}

/** A listing state's text, lower case as it stands inside a line. */
export function listingStatusText(status: string): string {
  const key = status.trim().toLowerCase();
  if (ON_SALE.has(key)) return 'yayında';
  return LISTING_TEXTS[key] ?? status;
}

const PUBLISH_TEXTS: Readonly<Record<string, string>> = {
  success: 'Başarılı',
  pending: 'Toplu sonuç bekleniyor',
  submitted: 'Gönderildi',
  failed: 'Hatalı',
  sending: 'Gönderiliyor',
  '': 'Bilinmiyor',
  unknown: 'Sonuç bilinmiyor',
  unconfirmed: 'Gönderildi, sonucu doğrulanamadı',
  partial: 'Kısmen yayında',
  local_only: 'Yerel kayıt, pazaryerine gönderilmedi',
  matched: 'Eşleşti',
  manual_matched: 'Elle eşleşti',
  imported: 'İçeri alındı',
  created: 'Oluşturuldu',
};

/** The link outcomes of the listed-product import: the listing is bound to a local product. */
const LINKED_OUTCOMES: ReadonlySet<string> = new Set(['matched', 'manual_matched', 'imported', 'created']);

export function publishStatusText(status: string): string {
  return PUBLISH_TEXTS[status] ?? status;
}

/**
 * The tone class of a publish status: `success` (also for a link), `pending` (amber: also
 * for `submitted` and a send taken without a readable answer), `failed` (also for a product
 * with refused variants) or `unknown`.
 */
export function publishStatusTone(status: string): 'success' | 'pending' | 'failed' | 'unknown' {
  if (status === 'success' || LINKED_OUTCOMES.has(status)) return 'success';
  if (status === 'pending' || status === 'submitted' || status === 'sending' || status === 'unconfirmed') return 'pending';
  if (status === 'failed' || status === 'partial') return 'failed';
  return 'unknown';
}

/** The variant outcome of a product's sends: "1/2 varyant yayında, 1 hatalı". */
export function variantOutcomeText(sent: number, accepted: number, refused: number): string {
  const onSale = `${accepted}/${sent} varyant yayında`;
  return refused > 0 ? `${onSale}, ${refused} hatalı` : onSale;
}

const STATE_TEXTS: Readonly<Record<string, string>> = {
  ready: 'Hazır',
  not_ready: 'Hazır değil',
  active: 'Aktif',
  passive: 'Pasif',
  inactive: 'Pasif',
  approved: 'Onaylı',
  pending: 'Bekliyor',
  running: 'Çalışıyor',
  queued: 'Kuyrukta',
  success: 'Başarılı',
  completed: 'Tamamlandı',
  failed: 'Hatalı',
  error: 'Hatalı',
  submitted: 'Gönderildi',
  unconfirmed: 'Gönderildi, sonucu doğrulanamadı',
  partial: 'Kısmen yayında',
  local_only: 'Yerel kayıt, pazaryerine gönderilmedi',
  local: 'Yerel hazırlandı, pazaryerine gönderilmedi',
  not_submitted: 'Gönderilmedi',
  sending: 'Gönderiliyor',
  created: 'Oluşturuldu',
  draft: 'Taslak',
  issued: 'Kesildi',
  cancelled: 'İptal edildi',
  canceled: 'İptal edildi',
  picking: 'Hazırlanıyor',
  invoiced: 'Faturalandı',
  shipped: 'Kargoda',
  undelivered: 'Teslim edilemedi',
  delivered: 'Teslim edildi',
  returned: 'İade edildi',
  matched: 'Eşleşti',
  manual_matched: 'Elle eşleşti',
  unmatched: 'Eşleşmedi',
  imported: 'İçeri alındı',
  in_progress: 'İşleniyor',
  processing: 'İşleniyor',
  unknown: 'Bilinmiyor',
  required: 'zorunlu',
  optional: 'isteğe bağlı',
  variant: 'varyant',
};

/** The database status line of the dashboard. */
export function databaseStatusText(status: string): string {
  return status === 'ready' ? 'Veritabanı hazır' : stateWordText(status);
}

/** A plain row state's text (database, job, invoice, order, link); compared lower-cased. */
export function stateWordText(word: string | null | undefined): string {
  if (word === null || word === undefined || word.trim() === '') return '-';
  return STATE_TEXTS[word.trim().toLowerCase()] ?? word;
}
