// A modal dialog: it takes focus when it opens, keeps Tab inside, closes on Escape
// (as its cancel action; a form with changes asks first) and gives focus back to the
// element that opened it. An
// error of the action it started is shown inside it, in the danger tone. Its body
// scrolls between the title and the action row, which stay in view, and the page
// behind does not scroll while it is open.

import { useEffect, useId, useRef, type ReactNode } from 'react';
import { X } from 'lucide-react';
import { DiscardPrompt, useDiscardGuard } from './DiscardPrompt';

export interface DialogProps {
  title: string;
  /** The accessible name, when it differs from the title. */
  label?: string;
  /** A line under the title (a user-given name is wrapped, never cut). */
  subtitle?: ReactNode;
  /** Escape, the close button and any cancel button of the caller. */
  onCancel: () => void;
  /** The form holds changes not saved: a cancel asks before it throws them away. */
  dirty?: boolean;
  /** While the dialog's command runs, it cannot be cancelled. */
  busy?: boolean;
  /** The refusal of the dialog's own action, shown inside the dialog. */
  error?: string | null;
  /** Extra class of the panel (`confirm-modal` for a narrow one). */
  className?: string;
  children: ReactNode;
  footer?: ReactNode;
}

// Open dialogs (one may open over another): the page behind scrolls again once the last closes.
let openDialogs = 0;

// The element of the page that last had focus outside any dialog: the opener of a dialog
// that opens after its button dropped focus (disabled while its command ran).
let lastPageFocus: HTMLElement | null = null;
if (typeof document !== 'undefined') {
  document.addEventListener('focusin', (event) => {
    const target = event.target;
    if (target instanceof HTMLElement && target !== document.body && !target.closest('.modal-panel')) lastPageFocus = target;
  });
}

function openerOfDialog(): HTMLElement | null {
  const active = document.activeElement;
  if (active instanceof HTMLElement && active !== document.body) return active;
  return lastPageFocus?.isConnected ? lastPageFocus : null;
}

const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

function focusables(panel: HTMLElement): HTMLElement[] {
  return Array.from(panel.querySelectorAll<HTMLElement>(FOCUSABLE));
}

export function Dialog({ title, label, subtitle, onCancel, dirty = false, busy = false, error, className, children, footer }: DialogProps) {
  const titleId = useId();
  const panelRef = useRef<HTMLDivElement>(null);
  const guard = useDiscardGuard(dirty, onCancel);

  // Take focus on open (the element marked `data-autofocus`, else the panel) and give it
  // back to the opener on close.
  useEffect(() => {
    const opener = openerOfDialog();
    const panel = panelRef.current;
    if (panel) (panel.querySelector<HTMLElement>('[data-autofocus]') ?? panel).focus();
    return () => {
      if (opener?.isConnected) opener.focus();
    };
  }, []);

  useEffect(() => {
    openDialogs += 1;
    document.documentElement.classList.add('modal-open');
    return () => {
      openDialogs -= 1;
      if (openDialogs === 0) document.documentElement.classList.remove('modal-open');
    };
  }, []);

  // An error that appears is read out and brought into view.
  const errorRef = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (error) errorRef.current?.scrollIntoView({ block: 'nearest' });
  }, [error]);

  // Escape and Tab are handled on the document, so they work wherever focus went
  // (a button that became disabled while the command ran drops it).
  // Escape while the question stands goes back to the form.
  const cancelRef = useRef({ onCancel: guard.requestCancel, busy });
  cancelRef.current = { onCancel: guard.asking ? guard.keepEditing : guard.requestCancel, busy };
  useEffect(() => {
    function onKeyDown(event: KeyboardEvent) {
      const panel = panelRef.current;
      if (!panel) return;
      if (event.key === 'Escape') {
        event.preventDefault();
        event.stopPropagation();
        if (!cancelRef.current.busy) cancelRef.current.onCancel();
        return;
      }
      if (event.key !== 'Tab') return;
      const items = focusables(panel);
      const current = document.activeElement;
      if (items.length === 0) {
        event.preventDefault();
        panel.focus();
        return;
      }
      const first = items[0]!;
      const last = items[items.length - 1]!;
      if (event.shiftKey && (current === first || current === panel || !panel.contains(current))) {
        event.preventDefault();
        last.focus();
      } else if (!event.shiftKey && (current === last || !panel.contains(current))) {
        event.preventDefault();
        first.focus();
      }
    }
    document.addEventListener('keydown', onKeyDown, true);
    return () => document.removeEventListener('keydown', onKeyDown, true);
  }, []);

  // Focus stays inside while the command runs and its buttons are disabled.
  useEffect(() => {
    const panel = panelRef.current;
    if (panel && !panel.contains(document.activeElement)) panel.focus();
  }, [busy]);

  return (
    <div className="modal-backdrop">
      <div
        ref={panelRef}
        className={className ? `modal-panel ${className}` : 'modal-panel'}
        role="dialog"
        aria-modal="true"
        aria-labelledby={label === undefined ? titleId : undefined}
        aria-label={label}
        aria-busy={busy}
        tabIndex={-1}
        onClickCapture={guard.onClickCapture}
      >
        <div className="modal-header">
          <div className="modal-title">
            <h2 id={titleId}>{title}</h2>
            {subtitle !== undefined && <p className="text-wrap">{subtitle}</p>}
          </div>
          <button type="button" className="modal-close-button" aria-label="Kapat" disabled={busy} onClick={guard.requestCancel}>
            <X size={18} aria-hidden="true" />
          </button>
        </div>
        <div className="modal-body">
          {children}
          {error && (
            <div ref={errorRef} className="inline-message danger dialog-error" role="alert">
              {error}
            </div>
          )}
        </div>
        {guard.asking && <DiscardPrompt onKeepEditing={guard.keepEditing} onDiscard={onCancel} />}
        {footer && <div className="modal-footer">{footer}</div>}
      </div>
    </div>
  );
}
