import { describe, expect, it } from 'vitest';
import { foldReadinessText, issueActionLabel, isDefaultsIssue, readinessIssueArea } from '../readiness/readinessText';
import {
  batchUnresolved,
  isWaiting,
  logCounters,
  notReadyMessage,
  parseMarketplaceMessage,
  passesFilter,
  publishIssueCards,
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
    expect(cards[0]).toMatchObject({ field: 'Batch özeti', kind: 'none', problem: '1 başarılı, 1 hatalı' });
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

  it('sends category and brand problems to the catalogue', () => {
    expect(parseMarketplaceMessage('Kategori özellik değeri zorunlu: Renk')[0]).toMatchObject({
      field: 'Kategori özelliği',
      kind: 'catalog',
    });
  });
});

describe('record state', () => {
  const cases: [string, ReturnType<typeof record>, boolean, boolean, string | null][] = [
    ['submitted with an open batch', record(), true, true, 'Batch takibi'],
    ['submitted, batch completed', record({ last_publish_batch_status: 'COMPLETED' }), false, true, null],
    ['success with an open batch', record({ last_publish_status: 'success' }), false, true, null],
    ['failed, no message', record({ last_publish_status: 'failed', last_publish_batch_status: 'FAILED' }), false, false, 'Pazaryeri hatası'],
  ];
  it.each(cases)('%s', (_name, r, unresolved, waiting, firstField) => {
    expect(batchUnresolved(r)).toBe(unresolved);
    expect(isWaiting(r)).toBe(waiting);
    expect(publishIssueCards(r)[0]?.field ?? null).toBe(firstField);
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
