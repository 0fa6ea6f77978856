import { describe, expect, it } from 'vitest';
import { notReadyRefusal } from './notReadyRefusal';

describe('notReadyRefusal', () => {
  it.each([
    [
      'Ürün gönderime hazır değil: ["Pazaryeri marka eşleşmesi eksik.","Ürün görseli eksik."]',
      { lead: 'Ürün gönderime hazır değil', reasons: ['Pazaryeri marka eşleşmesi eksik.', 'Ürün görseli eksik.'] },
    ],
    ['Ürün gönderime hazır değil: []', { lead: 'Ürün gönderime hazır değil', reasons: [] }],
    ['Ürün gönderime hazır değil: ["", " "]', { lead: 'Ürün gönderime hazır değil', reasons: [] }],
    // anything else stays a plain text
    ['Ürün gönderime hazır değil: eksik', null],
    ['Ürün gönderime hazır değil: {"a":1}', null],
    ['HTTP 500: sunucu hatası', null],
  ])('%s', (text, expected) => {
    expect(notReadyRefusal(text)).toEqual(expected);
  });
});
