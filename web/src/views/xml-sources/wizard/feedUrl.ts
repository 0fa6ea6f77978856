// Feed and image addresses: the form that finds a source already set up, the name a new
// source takes, and which image addresses are drawn.

/** A feed URL in the form used to find a source that is already set up. */
export function normalizeFeedUrl(text: string): string {
  const trimmed = text.trim();
  try {
    const url = new URL(trimmed);
    url.pathname = url.pathname.replace(/\/+$/, '');
    const printed = url.toString();
    return printed.endsWith('/') ? printed.slice(0, -1) : printed;
  } catch {
    return trimmed.replace(/\/+$/, '');
  }
}

/** Whether a typed feed address is an http or https URL with a host. */
export function isFeedAddress(text: string): boolean {
  try {
    const url = new URL(text.trim());
    return (url.protocol === 'http:' || url.protocol === 'https:') && url.hostname !== '';
  } catch {
    return false;
  }
}

/** The name a new source takes from its URL: "{host} / {last path segment}". */
export function sourceNameFromUrl(text: string): string {
  try {
    const url = new URL(text.trim());
    const segments = url.pathname.split('/').filter((segment) => segment !== '');
    const last = segments[segments.length - 1];
    return last === undefined ? url.host : `${url.host} / ${last}`;
  } catch {
    return 'XML Kaynak';
  }
}

/** Only http(s) addresses are drawn as images. */
export function isDrawableImageUrl(text: string | null | undefined): text is string {
  if (!text) return false;
  try {
    const url = new URL(text.trim());
    return url.protocol === 'http:' || url.protocol === 'https:';
  } catch {
    return false;
  }
}
