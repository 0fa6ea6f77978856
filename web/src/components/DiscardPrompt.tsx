// The question a dialog with unsaved changes asks before Escape, its close button or its
// cancel button (marked `data-dialog-cancel`) throws them away: back to the form, or away
// with the changes. Nothing typed is lost without the seller's word.

import { useEffect, useRef, useState, type MouseEvent } from 'react';

/** The dialog's cancel, held back while the form has changes until the seller answers. */
export function useDiscardGuard(dirty: boolean, onCancel: () => void) {
  const [asking, setAsking] = useState(false);
  const requestCancel = () => (dirty ? setAsking(true) : onCancel());
  // A cancel button of the caller's own goes through the same question.
  const onClickCapture = (event: MouseEvent<HTMLElement>) => {
    if (!dirty || !(event.target instanceof Element) || !event.target.closest('[data-dialog-cancel]')) return;
    event.preventDefault();
    event.stopPropagation();
    setAsking(true);
  };
  return { asking, requestCancel, onClickCapture, keepEditing: () => setAsking(false) };
}

interface Props {
  onKeepEditing: () => void;
  onDiscard: () => void;
}

export function DiscardPrompt({ onKeepEditing, onDiscard }: Props) {
  const keepRef = useRef<HTMLButtonElement>(null);
  useEffect(() => keepRef.current?.focus(), []);
  return (
    <div className="inline-message warning dialog-discard" role="group" aria-label="Kaydedilmemiş değişiklikler">
      <p className="text-wrap" role="alert">
        Kaydedilmemiş değişiklikler var. Kapatırsanız yazdıklarınız kaybolur.
      </p>
      <div className="modal-actions">
        <button ref={keepRef} type="button" className="ghost-action" onClick={onKeepEditing}>
          Düzenlemeye Dön
        </button>
        <button type="button" className="small-action danger" onClick={onDiscard}>
          Değişiklikleri At
        </button>
      </div>
    </div>
  );
}
