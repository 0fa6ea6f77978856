import { describe, expect, it } from 'vitest';

import { foldTurkish } from './turkishFold';

describe('foldTurkish', () => {
  it.each([
    ['İç Giyim > Şort-ÖZEL ı 42', 'icgiyimsortozeli42'],
    ['Ürün_Adı İç Çğş-Ö', 'urunadiiccgso'],
    ['TÜRK LİRASI', 'turklirasi'],
    ['türk lirası', 'turklirasi'],
    // Decomposed letters (a base letter and its combining mark) fold as the composed ones.
    ['U\u0308ru\u0308n', 'urun'],
    ['Ağırlık (kg)', 'agirlikkg'],
    ['  \t', ''],
  ])('folds %j to %j', (text, folded) => {
    expect(foldTurkish(text)).toBe(folded);
  });
});
