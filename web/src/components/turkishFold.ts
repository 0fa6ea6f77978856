// The interface's one Turkish fold: what two texts are compared by when case, separators,
// accents and Turkish letters must not matter (keywords in a marketplace's text, a feed's
// field names, a stored currency's everyday name).

/** İ/ı to i, accents dropped, lower case, ğ ü ş ö ç to g u s o c, only a–z and 0–9 kept. */
export function foldTurkish(text: string): string {
  return text
    .replace(/İ/g, 'I')
    .replace(/ı/g, 'i')
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .toLowerCase()
    .replace(/ğ/g, 'g')
    .replace(/ü/g, 'u')
    .replace(/ş/g, 's')
    .replace(/ö/g, 'o')
    .replace(/ç/g, 'c')
    .replace(/[^a-z0-9]/g, '');
}
