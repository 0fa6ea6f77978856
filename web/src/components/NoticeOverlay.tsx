// A notice of the frame or a view ("Profil oluşturuldu"): an overlay at the window's lower
// right that takes no room from the page, so nothing under the seller's pointer moves. A
// notice leaves after a while; an error stays until it is closed or another replaces it.

import { useEffect, useState } from 'react';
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

export function NoticeOverlay({ message, testId }: Props) {
  const [shown, setShown] = useState<NoticeMessage | null>(message);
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
      className={`inline-message notice-area${danger ? ' danger' : ''}`}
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
