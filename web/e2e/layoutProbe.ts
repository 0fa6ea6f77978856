// What the layout check looks for on the shown page, run inside the browser: sideways
// scroll, text cut without an ellipsis (or cut by an ellipsis without its full text in a
// title), text cut at the top or bottom (the dots of İ and Ö), text-bearing elements that
// overlap one another, an amount or a whole word broken over two lines ("1.234," above
// "50 TL"), and raw state or identifier words. Each finding names the element.

export interface LayoutFinding {
  kind:
    | 'sideways-scroll'
    | 'cut'
    | 'cut-without-title'
    | 'cut-vertically'
    | 'overlap'
    | 'raw-word'
    | 'broken-text'
    | 'action-row-out-of-view';
  element: string;
  detail: string;
}

/** Words of the stored states that must not reach the screen as they stand. */
export const RAW_WORDS = [
  'ready',
  'success',
  'submitted',
  'not_submitted',
  'created',
  'onSale',
  'notOnSale',
  'locked',
  'matched',
  'manual_matched',
  'unknown',
  'draft',
  'issued',
  'failed',
  'in_progress',
  'Created',
  'partial',
  'unconfirmed',
];

export function probeLayout([rawWords, rootSelector]: [string[], string]): LayoutFinding[] {
  const findings: LayoutFinding[] = [];
  const name = (element: Element): string => {
    const text = (element.textContent ?? '').trim().replace(/\s+/g, ' ').slice(0, 40);
    const classes = [...element.classList].slice(0, 3).join('.');
    const parent = element.parentElement;
    const parentClasses = parent ? [...parent.classList].slice(0, 2).join('.') : '';
    return `${parentClasses ? `.${parentClasses} > ` : ''}${element.tagName.toLowerCase()}${classes ? `.${classes}` : ''} "${text}"`;
  };
  const visible = (element: Element): boolean => {
    const rect = element.getBoundingClientRect();
    if (rect.width < 1 || rect.height < 1) return false;
    for (let e: Element | null = element; e; e = e.parentElement) {
      const style = getComputedStyle(e);
      if (style.visibility === 'hidden' || style.opacity === '0' || style.display === 'none') return false;
    }
    return true;
  };
  const ownText = (element: Element): string =>
    [...element.childNodes]
      .filter((node) => node.nodeType === Node.TEXT_NODE)
      .map((node) => node.textContent ?? '')
      .join('')
      .trim();

  const root = document.querySelector(rootSelector);
  if (!root) return [{ kind: 'cut', element: rootSelector, detail: 'not shown' }];
  for (const scroller of [document.documentElement, root]) {
    if (scroller.scrollWidth > scroller.clientWidth + 1) {
      findings.push({
        kind: 'sideways-scroll',
        element: scroller === root ? rootSelector : 'html',
        detail: `${scroller.scrollWidth} > ${scroller.clientWidth}`,
      });
    }
  }

  const texts: Element[] = [];
  for (const element of root.querySelectorAll('*')) {
    if (element.closest('svg, option, script, style, .sr-only')) continue;
    const details = element.closest('details');
    if (details && !details.open && !element.closest('summary')) continue;
    const isControl = element.matches('input:not([type=checkbox]):not([type=radio]), select, textarea');
    const text = ownText(element);
    if (!isControl && text === '') continue;
    if (!visible(element)) continue;
    texts.push(element);
    const style = getComputedStyle(element);
    const clipsX = style.overflowX !== 'visible' || isControl;
    if (clipsX && element.scrollWidth > element.clientWidth + 1 && !isControl) {
      if (style.textOverflow !== 'ellipsis') {
        findings.push({ kind: 'cut', element: name(element), detail: `${element.scrollWidth} > ${element.clientWidth}` });
      } else if (!element.closest('[title]') && !element.closest('[aria-label]')) {
        findings.push({ kind: 'cut-without-title', element: name(element), detail: 'ellipsis without title' });
      }
    }
    if (isControl && element instanceof HTMLSelectElement) {
      const option = element.selectedOptions[0];
      const font = `${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
      const canvas = document.createElement('canvas').getContext('2d')!;
      canvas.font = font;
      const needed = canvas.measureText(option?.text ?? '').width;
      const room = element.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight) - 16;
      // A select shows its whole text when opened: it counts as cut when its box shows
      // under three quarters of the chosen text ("Varyasyo…").
      if (option && needed > room + 2 && room < needed * 0.75 && !element.title) {
        findings.push({ kind: 'cut', element: name(element), detail: `select shows ${Math.round(room)} of ${Math.round(needed)} px` });
      }
    }
    if (!isControl && style.overflowY !== 'visible' && element.scrollHeight > element.clientHeight + 1) {
      const lines = style.webkitLineClamp && style.webkitLineClamp !== 'none';
      if (!lines) {
        findings.push({ kind: 'cut-vertically', element: name(element), detail: `${element.scrollHeight} > ${element.clientHeight}` });
      }
    }
    // An amount ("1.234,50 TL", "499,90") stands on one line: its pieces share one top. So
    // does a word where the sheet breaks words only when they do not fit (`break-word`), and
    // in a `.text-clip`, which cuts with an ellipsis rather than break.
    const wholeWords = (style.overflowWrap === 'break-word' && style.wordBreak === 'normal') || element.classList.contains('text-clip');
    const pieces = wholeWords ? /\d{1,3}(?:\.\d{3})*,\d{2}(?: (?:TL|USD|EUR))?|[\p{L}\p{N}_()]+/gu : /\d{1,3}(?:\.\d{3})*,\d{2}(?: (?:TL|USD|EUR))?/g;
    for (const node of element.childNodes) {
      if (node.nodeType !== Node.TEXT_NODE) continue;
      for (const match of (node.textContent ?? '').matchAll(pieces)) {
        const range = document.createRange();
        range.setStart(node, match.index);
        range.setEnd(node, match.index + match[0].length);
        const tops = new Set([...range.getClientRects()].filter((r) => r.width > 0).map((r) => Math.round(r.top)));
        if (tops.size > 1) findings.push({ kind: 'broken-text', element: name(element), detail: match[0] });
      }
    }
    for (const word of rawWords) {
      if (new RegExp(`(^|[^\\p{L}_])${word}($|[^\\p{L}_])`, 'u').test(text)) {
        findings.push({ kind: 'raw-word', element: name(element), detail: word });
      }
    }
  }

  // Overlap of two text-bearing elements, neither inside the other, both in the flow of
  // the page (overlays and badges placed on purpose are absolute, fixed or sticky).
  const placed = (element: Element): boolean => {
    for (let e: Element | null = element; e && e !== root; e = e.parentElement) {
      const position = getComputedStyle(e).position;
      if (position === 'absolute' || position === 'fixed' || position === 'sticky') return true;
    }
    return false;
  };
  // What a scrolling or clipping ancestor (a dialog's body) shows of an element: the
  // part scrolled out of it is hidden there, not overlapping what lies beyond its edge.
  type Box = { left: number; right: number; top: number; bottom: number };
  const clipOf = (element: Element): Box => {
    const clip = { left: -Infinity, right: Infinity, top: -Infinity, bottom: Infinity };
    for (let e = element.parentElement; e && e !== document.documentElement; e = e.parentElement) {
      const style = getComputedStyle(e);
      if (style.overflowX === 'visible' && style.overflowY === 'visible') continue;
      const r = e.getBoundingClientRect();
      clip.left = Math.max(clip.left, r.left);
      clip.right = Math.min(clip.right, r.right);
      clip.top = Math.max(clip.top, r.top);
      clip.bottom = Math.min(clip.bottom, r.bottom);
    }
    return clip;
  };
  const clipped = (rects: Box[], clip: Box): Box[] =>
    rects
      .map((r) => ({
        left: Math.max(r.left, clip.left),
        right: Math.min(r.right, clip.right),
        top: Math.max(r.top, clip.top),
        bottom: Math.min(r.bottom, clip.bottom),
      }))
      .filter((r) => r.right - r.left > 0 && r.bottom - r.top > 0);
  const boxes = texts
    .filter((element) => !placed(element))
    .map((element) => ({ element, rects: clipped(textBoxes(element), clipOf(element)) }));
  function textBoxes(element: Element): Box[] {
    // The boxes of the text itself, one per line: a wrapped inline run's bounding box
    // would also cover the start of its first line, where its neighbour sits.
    const range = document.createRange();
    range.selectNodeContents(element);
    // An element that clips its text (an ellipsis) covers its own box only.
    const style = getComputedStyle(element);
    if (style.overflowX === 'visible' && !element.matches('input, select, textarea')) {
      return [...range.getClientRects()].filter((r) => r.width > 0 && r.height > 0);
    }
    // Its content box: the clip padding that keeps the dots of İ whole may reach over a
    // neighbour's.
    const box = element.getBoundingClientRect();
    const top = parseFloat(style.paddingTop) || 0;
    const bottom = parseFloat(style.paddingBottom) || 0;
    const rect = { left: box.left, right: box.right, top: box.top + top, bottom: box.bottom - bottom };
    return [rect];
  }
  for (let i = 0; i < boxes.length; i += 1) {
    for (let j = i + 1; j < boxes.length; j += 1) {
      const a = boxes[i]!;
      const b = boxes[j]!;
      if (a.element.contains(b.element) || b.element.contains(a.element)) continue;
      const overlaps = a.rects.some((ra) =>
        b.rects.some((rb) => {
          const x = Math.min(ra.right, rb.right) - Math.max(ra.left, rb.left);
          const y = Math.min(ra.bottom, rb.bottom) - Math.max(ra.top, rb.top);
          return x > 2 && y > 2;
        }),
      );
      if (overlaps) {
        findings.push({ kind: 'overlap', element: name(a.element), detail: `overlaps ${name(b.element)}` });
      }
    }
  }
  return findings;
}

/**
 * The action rows of the open dialogs: each footer and every button in it lies wholly
 * inside the window, whatever the length of the dialog's body.
 */
export function probeActionRows(): LayoutFinding[] {
  const findings: LayoutFinding[] = [];
  const inside = (rect: DOMRect) =>
    rect.top >= -1 && rect.left >= -1 && rect.bottom <= window.innerHeight + 1 && rect.right <= window.innerWidth + 1;
  for (const panel of document.querySelectorAll('.modal-panel')) {
    const title = panel.querySelector('h2')?.textContent?.trim() ?? 'dialog';
    const footer = panel.querySelector(':scope > .modal-footer');
    if (!footer) continue;
    const parts = [footer, ...footer.querySelectorAll('button')];
    for (const part of parts) {
      const rect = part.getBoundingClientRect();
      if (!inside(rect)) {
        const what = part === footer ? 'footer' : `button "${part.textContent?.trim() ?? ''}"`;
        findings.push({
          kind: 'action-row-out-of-view',
          element: `${title}: ${what}`,
          detail: `${Math.round(rect.top)}..${Math.round(rect.bottom)} of ${window.innerHeight}`,
        });
      }
    }
  }
  return findings;
}
