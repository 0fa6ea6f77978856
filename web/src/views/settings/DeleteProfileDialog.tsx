// The confirmation before a profile is deleted for good.

import { X } from 'lucide-react';
import type { ProfileRecord } from '../../types';

interface Props {
  candidate: ProfileRecord;
  isDeleting: boolean;
  onCancel: () => void;
  onConfirm: () => void;
}

export function DeleteProfileDialog({ candidate, isDeleting, onCancel, onConfirm }: Props) {
  return (
    <div className="modal-backdrop">
      <div className="modal-panel confirm-modal" role="dialog" aria-modal="true" aria-labelledby="delete-profile-title">
        <div className="modal-header">
          <div>
            <h2 id="delete-profile-title">Profili Sil</h2>
            <p>{candidate.name}</p>
          </div>
          <button type="button" className="modal-close-button" aria-label="Kapat" disabled={isDeleting} onClick={onCancel}>
            <X size={18} aria-hidden="true" />
          </button>
        </div>
        <div className="modal-body">
          <p>
            Bu profilin kendi ürün havuzu, XML kaynakları, pazaryeri bağlantıları ve yerel çalışma verileri kaldırılır. Bu
            işlem geri alınamaz.
          </p>
          <p>
            <strong>{candidate.code}</strong>{' '}
            {candidate.catalog_scope === 'main_catalog'
              ? 'Ana katalogdan kullanan çalışma profili'
              : 'Kendi ürün havuzunu kullanan çalışma profili'}
          </p>
        </div>
        <div className="modal-footer">
          <button type="button" className="ghost-action tall" disabled={isDeleting} onClick={onCancel}>
            Vazgeç
          </button>
          <button type="button" className="primary-action danger" disabled={isDeleting} onClick={onConfirm}>
            {isDeleting ? 'Siliniyor' : 'Profili Sil'}
          </button>
        </div>
      </div>
    </div>
  );
}
