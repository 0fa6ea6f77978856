// What the values of a field that says whether prices include VAT say ("Hayır", "false",
// "0", "yok": not included; "Evet", "true", "1", "var": included).

const SAYS_YES = new Set(['evet', 'true', '1', 'var', 'yes', 'y', 'e', 'dahil', 'included']);
const SAYS_NO = new Set(['hayir', 'false', '0', 'yok', 'no', 'n', 'h', 'haric', 'excluded']);

// Turkish letters to ASCII, lower case, blanks dropped.
const fold = (value: string) =>
  value
    .replace(/İ/g, 'i')
    .replace(/I/g, 'i')
    .replace(/ı/g, 'i')
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .toLowerCase()
    .replace(/\s+/g, '');

/** True when every value says included, false when every one says not, else null (none, mixed or no yes/no). */
export function readVatIncluded(values: readonly string[]): boolean | null {
  const folded = values.map(fold).filter((value) => value !== '');
  if (folded.length === 0) return null;
  if (folded.every((value) => SAYS_YES.has(value))) return true;
  if (folded.every((value) => SAYS_NO.has(value))) return false;
  return null;
}

/** True when every value is a yes or a no of the lists above. */
export const isYesNoField = (values: readonly string[]) => {
  const folded = values.map(fold).filter((value) => value !== '');
  return folded.length > 0 && folded.every((value) => SAYS_YES.has(value) || SAYS_NO.has(value));
};
