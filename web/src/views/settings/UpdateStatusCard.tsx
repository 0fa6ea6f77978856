// The card that shows the last version check against the central service.

import type { AppVersionCheck } from '../../api/settings';
import { updateStatus } from './versionStatus';

interface Props {
  answer: AppVersionCheck | null;
  isChecking: boolean;
  onCheck: () => void;
}

export function UpdateStatusCard({ answer, isChecking, onCheck }: Props) {
  const status = updateStatus(answer);
  return (
    <section className={status.tone ? `update-status-card ${status.tone}` : 'update-status-card'}>
      <div className="update-status-text">
        <strong>Güncelleme durumu</strong>
        <span>{status.title}</span>
        {status.detail !== null && <small>{status.detail}</small>}
      </div>
      <div className="update-status-actions">
        {status.pill && <span className={`sync-status-pill ${status.pill.tone}`}>{status.pill.label}</span>}
        {status.downloadUrl !== null && (
          <a className="ghost-action tall" href={status.downloadUrl} target="_blank" rel="noreferrer">
            İndir
          </a>
        )}
        {status.linkPending && <span className="sync-status-pill pending">Link bekleniyor</span>}
        <button type="button" className="primary-action" disabled={isChecking} onClick={onCheck}>
          {isChecking ? 'Kontrol ediliyor' : 'Sürümü Kontrol Et'}
        </button>
      </div>
    </section>
  );
}
