import { describe, expect, it } from 'vitest';
import { foldReadinessText, issueActionLabel, isDefaultsIssue, readinessIssueArea } from '../readiness/readinessText';
import {
  actionRequired,
  batchUnresolved,
  isWaiting,
  logCardFix,
  logCounters,
  notReadyMessage,
  parseMarketplaceMessage,
  passesFilter,
  publishIssueCards,
  textTone,
  unknownResendQuestion,
} from './publishLogs';

const record = (over: Partial<Parameters<typeof publishIssueCards>[0]> = {}) => ({
  last_publish_status: 'submitted' as string | null,
  last_publish_message: null as string | null,
  last_publish_batch_id: 'B-1' as string | null,
  last_publish_batch_status: 'IN_PROGRESS' as string | null,
  ...over,
});

describe('marketplace message cards', () => {
  it('reads a summary and an item result with its pairs', () => {
    const cards = parseMarketplaceMessage(
      'Kalem özeti: 1 başarılı, 1 hatalı; Kalem sonucu: barkod=869001, durum=FAILED, hata=Barkod daha önce kullanılmış, tekrar deneyin',
    );
    expect(cards).toHaveLength(2);
    expect(cards[0]).toMatchObject({ field: 'Toplu işlem özeti', kind: 'none', problem: '1 başarılı, 1 hatalı' });
    expect(cards[1]).toMatchObject({
      field: 'Barkod / GTIN',
      identifier: 'Barkod: 869001',
      problem: 'Barkod daha önce kullanılmış, tekrar deneyin',
      kind: 'product',
      tone: 'failed',
    });
  });

  it('drops batch ids and success words, keeps at most five cards', () => {
    expect(parseMarketplaceMessage('batchRequestId=abc; status=SUCCESS; completed')).toEqual([]);
    expect(parseMarketplaceMessage('a; b; c; d; e; f; g')).toHaveLength(5);
  });

  it.each([
    ['COMPLETED', 'success'],
    ['Done', 'success'],
    ['SUCCESS', 'success'],
    ['PROCESSING', 'pending'],
    ['IN_PROGRESS', 'pending'],
    ['FAILED', 'failed'],
    ['Invalid barcode', 'failed'],
  ])('reads the item word %s as %s', (word, tone) => {
    expect(textTone(word)).toBe(tone);
  });

  it('shows a successful batch without an error card', () => {
    const message =
      'Canlı ürün gönderim HTTP isteği başarılı. API mesajı: batchRequestId=b1; status=COMPLETED; Kalem sonucu: durum=COMPLETED';
    const cards = publishIssueCards(
      record({ last_publish_status: 'success', last_publish_message: message, last_publish_batch_status: 'COMPLETED' }),
    );
    expect(cards.filter((card) => card.tone === 'failed')).toEqual([]);
    expect(cards.map((card) => card.field)).not.toContain('Pazaryeri hatası');
  });

  it('names the rejected barcodes of a failed batch in a failed card', () => {
    const cards = parseMarketplaceMessage('Hatalı kalemler (1): 869-6; batchRequestId=b1; status=COMPLETED');
    expect(cards).toEqual([expect.objectContaining({ problem: 'Hatalı kalemler (1): 869-6', tone: 'failed' })]);
  });

  it("calls no item successful on the batch's own status", () => {
    const failed = parseMarketplaceMessage(
      'Hatalı kalemler (1): 869-6; batchRequestId=b1; status=COMPLETED; Kalem sonucu: durum=COMPLETED; Barkod zaten mevcut.',
    );
    expect(failed.map((card) => card.action)).not.toContain('Kalem pazaryerinde başarılı görünüyor.');
    expect(failed[0]).toMatchObject({ problem: 'Hatalı kalemler (1): 869-6', tone: 'failed' });
    // An item named by its barcode that the marketplace took still says so.
    expect(parseMarketplaceMessage('Kalem sonucu: barkod=869-7, durum=SUCCESS')).toEqual([
      expect.objectContaining({ action: 'Kalem pazaryerinde başarılı görünüyor.', identifier: 'Barkod: 869-7' }),
    ]);
  });

  it('sends category and brand problems to the catalogue', () => {
    expect(parseMarketplaceMessage('Kategori özellik değeri zorunlu: Renk')[0]).toMatchObject({
      field: 'Kategori özelliği',
      kind: 'catalog',
    });
  });
});

describe('record state', () => {
  const cases: [string, ReturnType<typeof record>, boolean, boolean, string | null][] = [
    ['submitted with an open batch', record(), true, true, 'Toplu işlem takibi'],
    ['submitted, batch completed', record({ last_publish_batch_status: 'COMPLETED' }), false, true, null],
    ['success with an open batch', record({ last_publish_status: 'success' }), false, true, null],
    ['failed, no message', record({ last_publish_status: 'failed', last_publish_batch_status: 'FAILED' }), false, false, 'Pazaryeri hatası'],
  ];
  it.each(cases)('%s', (_name, r, unresolved, waiting, firstField) => {
    expect(batchUnresolved(r)).toBe(unresolved);
    expect(isWaiting(r)).toBe(waiting);
    expect(publishIssueCards(r)[0]?.field ?? null).toBe(firstField);
  });

  it.each([
    ['matched', 'Yayındaki ürün barkod/SKU ile mevcut ürün havuzuna bağlandı.'],
    ['imported', 'Yayındaki ürün yeni ürün olarak içeri alındı.'],
    ['manual_matched', 'Yayındaki ürün manuel olarak local ürün havuzuna bağlandı.'],
  ])('reads no problem out of the message of a %s link', (status, message) => {
    const linked = record({ last_publish_status: status, last_publish_message: message, last_publish_batch_id: null });
    expect(publishIssueCards(linked)).toEqual([]);
    // A publish batch still open under the link keeps its check card, and only that.
    const open = record({ last_publish_status: status, last_publish_message: message });
    expect(publishIssueCards(open).map((card) => card.field)).toEqual(['Toplu işlem takibi']);
  });

  it('asks for a check, not a fix, when a send may have reached the marketplace', () => {
    const r = record({
      last_publish_status: 'unknown',
      last_publish_message: 'Ürün gönderimi yarıda kesildi; gönderimin sonucu bilinmiyor.',
      last_publish_batch_id: null,
      last_publish_batch_status: null,
    });
    expect(actionRequired(r)).toBe(true);
    expect(isWaiting(r)).toBe(false);
    expect(publishIssueCards(r)).toEqual([
      expect.objectContaining({ field: 'Gönderim sonucu bilinmiyor', tone: 'pending', kind: 'none' }),
    ]);
    expect(isWaiting(record({ last_publish_status: 'sending', last_publish_batch_id: null }))).toBe(true);
    expect(unknownResendQuestion({ ...r, product_id: 7 })).toContain('sonucu bilinmiyor');

    // A send taken with an unreadable answer asks for the same check, under its own name.
    const unconfirmed = record({ last_publish_status: 'unconfirmed', last_publish_batch_id: null, last_publish_batch_status: null });
    expect(actionRequired(unconfirmed)).toBe(true);
    expect(publishIssueCards(unconfirmed)).toEqual([
      expect.objectContaining({ field: 'Gönderildi, sonucu doğrulanamadı', tone: 'pending', kind: 'none' }),
    ]);
    expect(unknownResendQuestion({ ...unconfirmed, product_id: 7 })).toContain('sonucu doğrulanamadı');
  });

  it('explains a failure without a message', () => {
    const [card] = publishIssueCards(record({ last_publish_status: 'failed', last_publish_batch_id: null }));
    expect(card?.problem).toBe('Trendyol gönderimi başarısız oldu ancak detaylı hata mesajı dönmedi.');
  });

  it('lists a successful open batch as waiting, not in the Bekliyor counter', () => {
    const r = record({ last_publish_status: 'success' });
    expect(passesFilter(r, 'waiting')).toBe(true);
    expect(logCounters([r], 'all')).toMatchObject({ shown: 1, waiting: 0, success: 1 });
  });
});

describe('readiness texts', () => {
  it('folds Turkish letters and drops everything but letters and digits', () => {
    expect(foldReadinessText('Varsayılan kargo şirketi eksik.')).toBe('varsayilankargosirketieksik');
    expect(foldReadinessText('İÇ Özellik')).toBe('icozellik');
  });
  it('routes defaults, catalogue and product problems', () => {
    expect(isDefaultsIssue('Varsayılan kargo şirketi eksik.')).toBe(true);
    expect(issueActionLabel('Varsayılan kargo şirketi eksik.')).toBe('Varsayılanları Aç');
    expect(issueActionLabel('Marka eşleşmesi eksik')).toBe('Katalog Eşleştirme’ye Git');
    expect(readinessIssueArea('Görsel yok')).toBe('Görsel');
    expect(issueActionLabel('Görsel yok')).toBe('Ürün Havuzunda Aç');
  });
  it('shows four missing fields and counts the rest', () => {
    expect(notReadyMessage(5, ['a', 'b', 'c', 'd', 'e', 'f'])).toBe(
      'Ürün #5 henüz gönderime hazır değil: a · b · c · d · +2 eksik daha',
    );
  });
});

describe('a card button of the logs', () => {
  const sources = {
    categories: [{ category_path: 'Giyim > Üst Giyim > Gömlek' }, { category_path: 'Ev > Tekstil' }],
    brands: [{ brand: 'Nova Tekstil' }, { brand: 'MAVİ' }],
  };
  const shirt = { product_id: 4, brand: 'mavi', category_path: 'Erkek > Gömlek' };
  it.each([
    ['Marka', 'brand', 'MAVİ'],
    ['Kategori', 'category', 'Giyim > Üst Giyim > Gömlek'],
    // "özelliği" folds to "ozelligi", which does not hold "ozellik".
    ['Kategori özelliği', 'category', 'Giyim > Üst Giyim > Gömlek'],
    ['Özellik / Seçenek', 'attribute', 'Giyim > Üst Giyim > Gömlek'],
  ])('%s leads to the catalogue mapping with the closest source value', (field, focus, value) => {
    expect(logCardFix(field, shirt, sources)).toEqual({
      kind: 'catalog',
      focus,
      sourceValue: value,
      message: `${field} düzeltmesi için Katalog Eşleştirme ekranı hazırlandı.`,
    });
  });
  it('keeps the record’s own value when no source row is close, and none without one', () => {
    const other = { product_id: 4, brand: 'Koton', category_path: null };
    expect(logCardFix('Marka', other, sources)).toMatchObject({ sourceValue: 'Koton' });
    expect(logCardFix('Kategori', other, sources)).toMatchObject({ sourceValue: null });
  });
  it('leads any other field to the product', () => {
    expect(logCardFix('Barkod / GTIN', shirt, sources)).toEqual({
      kind: 'product',
      productId: 4,
      message: 'Ürün #4 düzenleme ekranında açılıyor. İlgili alanı düzeltip tekrar kuyruğa alın.',
    });
  });
});
