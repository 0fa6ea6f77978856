// The banner of an unfinished profile switch, with its restart button.

import { RefreshCw } from 'lucide-react';

interface Props {
  targetName: string | null;
  currentName: string | null;
  isRestartingApp: boolean;
  /** The failed restart's text, shown in the banner. */
  restartError: string | null;
  onRestart: () => void;
}

export function ProfileSwitchBanner({ targetName, currentName, isRestartingApp, restartError, onRestart }: Props) {
  return (
    <div className="profile-session-warning" role="status">
      <RefreshCw size={20} aria-hidden="true" />
      <div>
        <strong className="text-wrap">{targetName ?? 'Seçilen profil'} için geçiş tamamlanıyor</strong>
        <p className="text-wrap">
          {`Şu an çalışan oturum ${currentName ?? 'mevcut profil'} veritabanını kullanıyor. Profil verileri yenileniyor; işlem bitince menüler ve yetkiler yeni profile göre güncellenir.`}
        </p>
        {restartError && (
          <p className="restart-error text-wrap" role="alert">
            {restartError}
          </p>
        )}
      </div>
      <button type="button" className="small-action" disabled={isRestartingApp} onClick={onRestart}>
        <RefreshCw size={16} aria-hidden="true" />
        {isRestartingApp ? 'Yeniden başlatılıyor' : 'Sorun devam ederse yeniden başlat'}
      </button>
    </div>
  );
}
