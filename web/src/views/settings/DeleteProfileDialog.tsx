// The confirmation before a profile is deleted for good.

import { ConfirmDialog } from '../../components/ConfirmDialog';
import type { ProfileRecord } from '../../api/profiles';

interface Props {
  candidate: ProfileRecord;
  isDeleting: boolean;
  error: string | null;
  onCancel: () => void;
  onConfirm: () => void;
}

export function DeleteProfileDialog({ candidate, isDeleting, error, onCancel, onConfirm }: Props) {
  return (
    <ConfirmDialog
      title="Profili Sil"
      subtitle={candidate.name}
      tone="danger"
      confirmText="Profili Sil"
      busyText="Siliniyor"
      busy={isDeleting}
      error={error}
      onCancel={onCancel}
      onConfirm={onConfirm}
      message={
        <>
          <p>
            Bu profilin kendi ürün havuzu, XML kaynakları, pazaryeri bağlantıları ve yerel çalışma verileri kaldırılır. Bu
            işlem geri alınamaz.
          </p>
          <p className="text-wrap">
            <strong>{candidate.code}</strong>{' '}
            {candidate.catalog_scope === 'main_catalog'
              ? 'Ana katalogdan kullanan çalışma profili'
              : 'Kendi ürün havuzunu kullanan çalışma profili'}
          </p>
        </>
      }
    />
  );
}
