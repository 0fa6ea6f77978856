// The start's notice of a data folder whose keys could not be found, above every view
// until the seller closes it.

import { KeyRound } from 'lucide-react';

interface Props {
  text: string;
  onClose: () => void;
}

export function DataFolderNotice({ text, onClose }: Props) {
  return (
    <div className="data-folder-notice" role="alert" data-testid="data-folder-notice">
      <KeyRound size={20} aria-hidden="true" />
      <p className="text-wrap">{text}</p>
      <button type="button" className="small-action" onClick={onClose}>
        Kapat
      </button>
    </div>
  );
}
