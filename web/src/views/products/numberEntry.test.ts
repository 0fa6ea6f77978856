import { describe, expect, it } from 'vitest';
import {
  EntryError,
  moneyInputText,
  optionalInteger,
  optionalNumber,
  parseNumberText,
  requiredInteger,
  requiredNumber,
} from './numberEntry';

describe('number entry', () => {
  it.each([
    ['1.234', 1234],
    ['1.5', 1.5],
    ['1.234,5', 1234.5],
    ['12,50', 12.5],
    ['1.2.3', 123],
    [' 1 234 ', 1234],
    ['0', 0],
  ])('reads %s as %d', (text, value) => {
    expect(parseNumberText(text)).toBe(value);
  });

  it('refuses negative, foreign and fractional values with the field label', () => {
    expect(() => optionalNumber('-1')).toThrow(new EntryError('Sayı geçerli bir negatif olmayan sayı olmalı.'));
    expect(() => requiredNumber('abc', 'Satış fiyatı')).toThrow('Satış fiyatı geçerli bir negatif olmayan sayı olmalı.');
    expect(() => requiredNumber('  ', 'Satış fiyatı')).toThrow('Satış fiyatı boş olamaz.');
    expect(() => requiredInteger('', 'Stok')).toThrow('Stok boş olamaz.');
    expect(() => requiredInteger('2,5', 'Stok')).toThrow('Stok tam sayı olmalı.');
    expect(optionalInteger('', 'Garanti süresi')).toBeNull();
    expect(optionalInteger('12', 'Garanti süresi')).toBe(12);
    expect(optionalNumber('')).toBeNull();
  });

  it('rewrites a price as Turkish money text and keeps what it cannot read', () => {
    expect(moneyInputText('1234.5')).toBe('1.234,50');
    expect(moneyInputText('1.234,5')).toBe('1.234,50');
    expect(moneyInputText('  ')).toBe('');
    expect(moneyInputText('on iki')).toBe('on iki');
    expect(moneyInputText('-3')).toBe('-3');
  });
});
