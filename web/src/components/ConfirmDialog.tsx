// A confirmation on the shared dialog: a message, a cancel and a confirm button, the
// busy text while the command runs and its refusal inside the dialog.

import type { ReactNode } from 'react';
import { Dialog } from './Dialog';

export interface ConfirmDialogProps {
  title: string;
  /** The accessible name, when it differs from the title. */
  label?: string;
  subtitle?: ReactNode;
  message: ReactNode;
  confirmText: string;
  /** The confirm button's text while the command runs. */
  busyText?: string;
  cancelText?: string;
  /** `danger` for an action that removes something. */
  tone?: 'primary' | 'danger';
  busy: boolean;
  error?: string | null;
  onConfirm: () => void;
  onCancel: () => void;
}

export function ConfirmDialog(props: ConfirmDialogProps) {
  const { busy, tone = 'primary', cancelText = 'Vazgeç' } = props;
  return (
    <Dialog
      title={props.title}
      label={props.label}
      subtitle={props.subtitle}
      onCancel={props.onCancel}
      busy={busy}
      error={props.error}
      className="confirm-modal"
      footer={
        <>
          <button type="button" className="ghost-action tall" disabled={busy} onClick={props.onCancel} data-autofocus>
            {cancelText}
          </button>
          <button
            type="button"
            className={tone === 'danger' ? 'primary-action danger' : 'primary-action'}
            disabled={busy}
            onClick={props.onConfirm}
          >
            {busy ? (props.busyText ?? props.confirmText) : props.confirmText}
          </button>
        </>
      }
    >
      {props.message}
    </Dialog>
  );
}
