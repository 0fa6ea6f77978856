// The refusal of a publish for a product that is not ready: "Ürün gönderime hazır değil:"
// followed by the JSON list of what is missing. Shown as a list, never as the JSON text.

const NOT_READY_PREFIX = 'Ürün gönderime hazır değil:';

export interface NotReadyRefusal {
  /** The sentence before the list, without its colon. */
  lead: string;
  /** What is missing, one text a line; empty when the refusal named nothing. */
  reasons: string[];
}

/** The parts of a not-ready refusal, or null for any other text (or a list that does not read). */
export function notReadyRefusal(text: string): NotReadyRefusal | null {
  const at = text.indexOf(NOT_READY_PREFIX);
  if (at < 0) return null;
  const rest = text.slice(at + NOT_READY_PREFIX.length).trim();
  try {
    const parsed: unknown = JSON.parse(rest === '' ? '[]' : rest);
    if (!Array.isArray(parsed)) return null;
    const reasons = parsed.map((item) => (typeof item === 'string' ? item : JSON.stringify(item))).filter((item) => item.trim() !== '');
    return { lead: NOT_READY_PREFIX.slice(0, -1), reasons };
  } catch {
    return null;
  }
}
