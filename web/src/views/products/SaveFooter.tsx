// The footer of the product and variant dialogs: the line that says what a save keeps
// (or the success that followed it), then cancel and save.

import type { DialogMessage } from './productPool';

interface Props {
  /** The form the save button submits. */
  formId: string;
  message: DialogMessage | null;
  /** What the line says while no success is shown. */
  note: string;
  busy: boolean;
  /** The save button's label while no save runs. */
  saveLabel: string;
  /** Save is off for a further reason (the form still loading). */
  saveDisabled?: boolean;
  onCancel: () => void;
}

export function SaveFooter({ formId, message, note, busy, saveLabel, saveDisabled = false, onCancel }: Props) {
  return (
    <>
      <span className="form-message text-wrap" role="status">
        {message?.tone === 'success' ? message.text : note}
      </span>
      <div className="modal-actions">
        <button type="button" className="ghost-action tall" disabled={busy} onClick={onCancel} data-dialog-cancel>
          Vazgeç
        </button>
        <button type="submit" form={formId} className="primary-action" disabled={busy || saveDisabled}>
          {busy ? 'Kaydediliyor' : saveLabel}
        </button>
      </div>
    </>
  );
}
