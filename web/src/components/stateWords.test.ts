import { describe, expect, it } from 'vitest';
import {
  databaseStatusText,
  isOnSale,
  listingStatusText,
  publishStatusText,
  publishStatusTone,
  stateWordText,
} from './stateWords';

describe('listing states', () => {
  it.each([
    // Our own words and Trendyol's, as the native side stores them.
    ['on_sale', 'yayında', true],
    ['sale', 'yayında', true],
    ['active', 'yayında', true],
    ['onSale', 'yayında', true],
    ['ON_SALE', 'yayında', true],
    [' onSale ', 'yayında', true],
    ['notOnSale', 'satışta değil', false],
    ['not_on_sale', 'satışta değil', false],
    ['passive', 'satışta değil', false],
    ['inactive', 'satışta değil', false],
    ['ignored', 'yönetim dışı', false],
    ['locked', 'kilitli', false],
    ['archived', 'arşivde', false],
    ['blacklisted', 'kara listede', false],
    ['Beklemede', 'Beklemede', false],
  ])('%s reads "%s" and counts as on sale: %s', (word, text, onSale) => {
    expect(listingStatusText(word)).toBe(text);
    expect(isOnSale(word)).toBe(onSale);
  });
});

describe('publish outcomes', () => {
  it.each([
    ['success', 'Başarılı', 'success'],
    ['pending', 'Toplu sonuç bekleniyor', 'pending'],
    ['submitted', 'Gönderildi', 'pending'],
    ['failed', 'Hatalı', 'failed'],
    ['', 'Bilinmiyor', 'unknown'],
    ['unknown', 'Sonuç bilinmiyor', 'unknown'],
    ['unconfirmed', 'Gönderildi, sonucu doğrulanamadı', 'pending'],
    ['partial', 'Kısmen yayında', 'failed'],
    ['local_only', 'Yerel kayıt, pazaryerine gönderilmedi', 'unknown'],
    ['sending', 'Gönderiliyor', 'pending'],
    ['matched', 'Eşleşti', 'success'],
    ['manual_matched', 'Elle eşleşti', 'success'],
    ['imported', 'İçeri alındı', 'success'],
    ['created', 'Oluşturuldu', 'success'],
    ['Yeni durum', 'Yeni durum', 'unknown'],
  ])('%s reads "%s" in tone %s', (word, text, tone) => {
    expect(publishStatusText(word)).toBe(text);
    expect(publishStatusTone(word)).toBe(tone);
  });
});

describe('row states', () => {
  it.each([
    ['ready', 'Hazır'],
    ['active', 'Aktif'],
    ['approved', 'Onaylı'],
    ['submitted', 'Gönderildi'],
    ['not_submitted', 'Gönderilmedi'],
    ['created', 'Oluşturuldu'],
    ['Created', 'Oluşturuldu'],
    ['success', 'Başarılı'],
    ['COMPLETED', 'Tamamlandı'],
    ['IN_PROGRESS', 'İşleniyor'],
    ['Shipped', 'Kargoda'],
    [null, '-'],
    ['  ', '-'],
    ['Özel durum', 'Özel durum'],
  ])('%s reads "%s"', (word, text) => {
    expect(stateWordText(word)).toBe(text);
  });

  it('names the database as ready', () => {
    expect(databaseStatusText('ready')).toBe('Veritabanı hazır');
    expect(databaseStatusText('migrating')).toBe('migrating');
  });
});
