// A marketplace's stored answer as a seller reads it: the marketplace's own reasons first
// (what each refused item says, then the sentences it wrote), the batch's bookkeeping
// (its id, its status word, the item counts) after them. An item's status word is never
// shown as its reason: a batch that is COMPLETED may still have refused the item.

export interface MarketplaceReason {
  /** The reasons, in the order the marketplace gave them; empty when it gave none. */
  reason: string;
  /** The batch id, the status and the counts, in the order they came. */
  details: string;
}

const KEY = '[A-Za-zÇĞİÖŞÜçğıöşü]+';

/** "a=1, b=x, y" as pairs; a value runs up to the next ", key=" or the end. */
function pairsOf(text: string): Map<string, string> {
  const pairs = new Map<string, string>();
  for (const match of text.matchAll(new RegExp(`(${KEY})=(.*?)(?=,\\s*${KEY}=|$)`, 'gu'))) {
    pairs.set(match[1]!.trim().toLocaleLowerCase('tr-TR'), match[2]!.trim());
  }
  return pairs;
}

/** A sentence with its closing mark. */
const sentence = (text: string) => (/[.!?…]$/u.test(text) ? text : `${text}.`);

/**
 * The marketplace's words as sentences: a JSON list of texts (`["Fiyat geçersiz","Stok eksik"]`)
 * becomes one sentence each; any other text stays as it came.
 */
export function asSentences(text: string): string {
  const trimmed = text.trim();
  if (!trimmed.startsWith('[')) return trimmed;
  try {
    const list: unknown = JSON.parse(trimmed);
    if (!Array.isArray(list)) return trimmed;
    const texts = list.filter((item): item is string => typeof item === 'string').map((item) => item.trim()).filter((item) => item !== '');
    return texts.length === list.length ? texts.map(sentence).join(' ') : trimmed;
  } catch {
    return trimmed;
  }
}

const refusedWord = (status: string) => /fail|reject|error|hata|red/i.test(status);

/** Bookkeeping the marketplace adds to every answer, before or after its reasons. */
const BOOKKEEPING = /^(?:API mesajı:\s*)?(?:batchRequestId|status)\s*=/i;

export function marketplaceReason(message: string | null | undefined): MarketplaceReason {
  const reasons: string[] = [];
  const details: string[] = [];
  for (const part of (message ?? '').split(';').map((p) => p.trim()).filter((p) => p !== '')) {
    if (part.startsWith('Kalem sonucu:')) {
      const pairs = pairsOf(part.slice('Kalem sonucu:'.length));
      const code = pairs.get('barkod') ?? pairs.get('sku') ?? pairs.get('kod');
      const raw = pairs.get('hata') ?? pairs.get('error');
      const said = raw ? asSentences(raw) : '';
      if (said) reasons.push(code ? `${said} (${code})` : said);
      else if (refusedWord(pairs.get('durum') ?? pairs.get('status') ?? ''))
        reasons.push(code ? `Kalem reddedildi; pazaryeri neden bildirmedi (${code}).` : 'Kalem reddedildi; pazaryeri neden bildirmedi.');
      continue;
    }
    if (part.startsWith('Kalem özeti:') || part.startsWith('Hatalı kalemler') || BOOKKEEPING.test(part)) {
      details.push(part);
      continue;
    }
    // A sentence ending in the bookkeeping ("… API mesajı: batchRequestId=b1") keeps its words.
    const tail = part.search(/\s*API mesajı:\s*(?:batchRequestId|status)\s*=/i);
    if (tail > 0) {
      details.push(part.slice(tail).trim());
      reasons.push(asSentences(part.slice(0, tail)));
    } else reasons.push(asSentences(part));
  }
  return { reason: reasons.join(' '), details: details.join('; ') };
}

/** The text a card shows: the reasons, then the bookkeeping; the bookkeeping alone only when no reason came. */
export function reasonFirstText(message: string | null | undefined): string {
  const { reason, details } = marketplaceReason(message);
  if (reason === '') return details;
  return details === '' ? reason : `${reason} · ${details}`;
}
