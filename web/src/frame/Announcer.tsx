// The frame's live regions, there from the first render of every view, so a screen reader
// hears each notice however it came: a view's answer, refusal or progress line that is
// added to the page (a region inserted with its text is not reliably read) or changes.
// Danger notices go to the assertive region, the others to the polite one.

import { useEffect, useRef, useState } from 'react';

const NOTICE = '.inline-message, [role="status"], [role="alert"], [aria-live]';

interface Said {
  text: string;
  /** Counts what was said, so the same text said again is read again. */
  turn: number;
}

const isDanger = (notice: Element) =>
  notice.classList.contains('danger') || notice.getAttribute('role') === 'alert';

// The notices a change touched: those added, and those whose text changed.
function touchedNotices(records: readonly MutationRecord[], own: Element): Element[] {
  const found = new Set<Element>();
  for (const record of records) {
    const target = record.target instanceof Element ? record.target : record.target.parentElement;
    const changed = target?.closest(NOTICE);
    if (changed) found.add(changed);
    for (const node of Array.from(record.addedNodes)) {
      if (!(node instanceof Element)) continue;
      if (node.matches(NOTICE)) found.add(node);
      node.querySelectorAll(NOTICE).forEach((inner) => found.add(inner));
    }
  }
  return [...found].filter((notice) => !own.contains(notice) && notice.isConnected);
}

export function Announcer() {
  const ref = useRef<HTMLDivElement>(null);
  const [polite, setPolite] = useState<Said>({ text: '', turn: 0 });
  const [assertive, setAssertive] = useState<Said>({ text: '', turn: 0 });

  useEffect(() => {
    const own = ref.current;
    const root = own?.parentElement;
    if (!own || !root) return;
    const observer = new MutationObserver((records) => {
      for (const notice of touchedNotices(records, own)) {
        const text = (notice.textContent ?? '').replace(/\s+/g, ' ').trim();
        if (!text) continue;
        const say = isDanger(notice) ? setAssertive : setPolite;
        say((last) => ({ text, turn: last.turn + 1 }));
      }
    });
    observer.observe(root, { childList: true, subtree: true, characterData: true });
    return () => observer.disconnect();
  }, []);

  return (
    <div ref={ref} className="visually-hidden" data-testid="announcer">
      <div role="status" aria-live="polite" aria-atomic="true">
        {polite.text && <p key={polite.turn}>{polite.text}</p>}
      </div>
      <div aria-live="assertive" aria-atomic="true">
        {assertive.text && <p key={assertive.turn}>{assertive.text}</p>}
      </div>
    </div>
  );
}
