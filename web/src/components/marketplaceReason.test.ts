import { describe, expect, it } from 'vitest';
import { marketplaceReason, reasonFirstText } from './marketplaceReason';

const REFUSAL = 'Beden değeri kategoride tanımlı değil.';

describe('a marketplace answer read reason first', () => {
  it.each<[string, string, string]>([
    [
      'a refused item of a completed batch: its reason, never its status word',
      `batchRequestId=b1; status=COMPLETED; Kalem özeti: 1 başarılı, 1 hatalı, 0 bekliyor; Kalem sonucu: barkod=8690000000761, durum=SUCCESS; Kalem sonucu: barkod=8690000000762, durum=COMPLETED, hata=${REFUSAL}`,
      `${REFUSAL} (8690000000762)`,
    ],
    ['a reason with a comma inside', 'Kalem sonucu: sku=HR-M, hata=Renk, beden ve desen eksik', 'Renk, beden ve desen eksik (HR-M)'],
    ['a refused item that gave no reason', 'status=COMPLETED; Kalem sonucu: barkod=869-6, durum=FAILED', 'Kalem reddedildi; pazaryeri neden bildirmedi (869-6).'],
    ['the marketplace sentence before the bookkeeping', `Hatalı kalemler (1): 869-6; batchRequestId=b1; ${REFUSAL}`, REFUSAL],
    ['a sentence that ends in the bookkeeping', 'Canlı ürün gönderim HTTP isteği başarılı. API mesajı: batchRequestId=b1; status=COMPLETED', 'Canlı ürün gönderim HTTP isteği başarılı.'],
    ['a list of reasons, as sentences', '["Fiyat liste fiyatından büyük olamaz","Stok eksik."]; batchRequestId=b1; status=COMPLETED', 'Fiyat liste fiyatından büyük olamaz. Stok eksik.'],
    ['an item whose reasons came as a list', 'Kalem sonucu: barkod=869-7, durum=COMPLETED, hata=["Görsel yok","Marka onaysız"]', 'Görsel yok. Marka onaysız. (869-7)'],
    ['a list that is not only texts stays as it came', '["a", 1]', '["a", 1]'],
    ['bookkeeping alone', 'batchRequestId=b1; status=COMPLETED', ''],
    ['nothing', '', ''],
  ])('%s', (_, message, reason) => {
    expect(marketplaceReason(message).reason).toBe(reason);
  });

  it('puts the bookkeeping after the reasons, and alone only when no reason came', () => {
    expect(reasonFirstText(`batchRequestId=b1; status=COMPLETED; Kalem sonucu: barkod=1, durum=COMPLETED, hata=${REFUSAL}`)).toBe(
      `${REFUSAL} (1) · batchRequestId=b1; status=COMPLETED`,
    );
    expect(reasonFirstText('batchRequestId=b1; status=COMPLETED')).toBe('batchRequestId=b1; status=COMPLETED');
    expect(reasonFirstText(null)).toBe('');
  });
});
