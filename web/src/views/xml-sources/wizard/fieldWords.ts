// The words of a field's name, and phrases matched as runs of whole words: one rule for
// every judge of the wizard's proposal.

import { foldTurkish } from '../../../components/turkishFold';

/** Folds a field name or path for comparison: the interface's one Turkish fold. */
export const foldFieldText = foldTurkish;

/**
 * The words of a field name: split where its case turns ("InternetFiyati", "KDVsiz"), at
 * separators and between letters and digits, each folded as foldFieldText folds.
 */
export function fieldWords(text: string): string[] {
  return text
    .replace(/([a-zçğıöşü0-9])([A-ZÇĞİÖŞÜ])/g, '$1 $2')
    .replace(/([A-ZÇĞİÖŞÜ]+)([A-ZÇĞİÖŞÜ][a-zçğıöşü])/g, '$1 $2')
    .replace(/([A-Za-zÇĞİÖŞÜçğıöşü])(\d)|(\d)([A-Za-zÇĞİÖŞÜçğıöşü])/g, '$1$3 $2$4')
    .split(/[^A-Za-z0-9ÇĞİÖŞÜçğıöşüÂâÎîÛû]+/)
    .map(foldFieldText)
    .filter((word) => word !== '');
}

// What a Turkish word may carry after a phrase it ends ("Fiyat" + "ı": "Fiyatı").
const WORD_SUFFIXES = ['', 'i', 'si', 'u', 'su'];

/** The words that say a field holds a price; a qualifier may run into one inside a word. */
export const PRICE_WORDS = ['price', 'fiyat', 'tutar', 'ucret'];

// What may follow a phrase inside the word it ends: a suffix, or a price word it qualifies
// ("piyasafiyati", "netfiyat").
const endsAWord = (rest: string) =>
  WORD_SUFFIXES.includes(rest) || PRICE_WORDS.some((word) => rest.startsWith(word) && WORD_SUFFIXES.includes(rest.slice(word.length)));

/**
 * True when one of the folded phrases is a run of whole words of the text: "netfiyat" is
 * "Net" + "Fiyat" but not inside "Internet" + "Fiyati"; the last word may carry a suffix.
 */
export function hasWordPhrase(text: string, phrases: readonly string[]): boolean {
  const words = fieldWords(text);
  for (let start = 0; start < words.length; start += 1) {
    let joined = '';
    for (let end = start; end < words.length; end += 1) {
      joined += words[end];
      if (phrases.some((phrase) => joined.startsWith(phrase) && endsAWord(joined.slice(phrase.length)))) return true;
    }
  }
  return false;
}
