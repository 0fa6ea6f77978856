// A notice of the frame or a view ("Profil oluşturuldu"): an overlay at the window's lower
// right that takes no room from the page, so nothing under the seller's pointer moves. A
// notice leaves after a while; an error stays until it is closed or another replaces it.

import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { X } from 'lucide-react';

export interface NoticeMessage {
  text: string;
  tone: string;
}

/** How long a notice that is not an error stays. */
export const NOTICE_MS = 8000;

interface Props {
  /** A new message object shows again, even with the same text. */
  message: NoticeMessage | null;
  testId?: string;
}

// Whether the notice lies over a control of the page (a new row's "Seç"/"Sil").
function coversControl(notice: HTMLElement): boolean {
  const box = notice.getBoundingClientRect();
  return Array.from(document.querySelectorAll<HTMLElement>('button, a[href], input, select, textarea')).some((control) => {
    if (notice.contains(control)) return false;
    const r = control.getBoundingClientRect();
    return r.width > 0 && r.height > 0 && r.left < box.right && r.right > box.left && r.top < box.bottom && r.bottom > box.top;
  });
}

export function NoticeOverlay({ message, testId }: Props) {
  const [shown, setShown] = useState<NoticeMessage | null>(message);
  const ref = useRef<HTMLDivElement>(null);
  // At the lower right, unless a control lies there: then at the upper right.
  const [atTop, setAtTop] = useState(false);
  useLayoutEffect(() => {
    const notice = ref.current;
    if (!notice) return undefined;
    const place = () => {
      notice.classList.remove('notice-top');
      const top = coversControl(notice);
      if (top) notice.classList.add('notice-top');
      setAtTop(top);
    };
    place();
    window.addEventListener('scroll', place, true);
    window.addEventListener('resize', place);
    return () => {
      window.removeEventListener('scroll', place, true);
      window.removeEventListener('resize', place);
    };
  }, [shown]);
  useEffect(() => {
    setShown(message);
    if (!message || message.tone === 'danger') return undefined;
    const timer = window.setTimeout(() => setShown(null), NOTICE_MS);
    return () => window.clearTimeout(timer);
  }, [message]);
  if (!shown) return null;
  const danger = shown.tone === 'danger';
  return (
    <div
      ref={ref}
      className={`inline-message notice-area${danger ? ' danger' : ''}${atTop ? ' notice-top' : ''}`}
      role={danger ? 'alert' : 'status'}
      data-testid={testId}
    >
      <span className="text-wrap">{shown.text}</span>
      <button type="button" className="notice-close" aria-label="Bildirimi kapat" onClick={() => setShown(null)}>
        <X size={16} aria-hidden="true" />
      </button>
    </div>
  );
}
