// The settings view: profiles and their themes, the version check and the image storage.

import { useState } from 'react';
import { RefreshCw } from 'lucide-react';
import { isSwitchPending, privateProfiles, profileInUse, registryActiveProfile } from '../../frame/profiles';
import type { BunnySettingsState } from '../../frame/useBunnySettings';
import type { Notice, ProfileSettings } from '../../frame/useProfileSettings';
import { ClippedText } from '../../components/ClippedText';
import type { ProfileFolderFindings, ProfilesOverview } from '../../api/profiles';
import { DeleteProfileDialog } from './DeleteProfileDialog';
import { ProfileCreateForm } from './ProfileCreateForm';
import { ProfileFolderOffers } from './ProfileFolderOffers';
import { ProfileList } from './ProfileList';
import { ProfileThemePanel } from './ProfileThemePanel';
import { StorageSettingsForm } from './StorageSettingsForm';
import {
  SETTINGS_TABS,
  activeProfileCard,
  offeredFolders,
  switchNotice,
  unopenableTexts,
  missingDatabaseIds,
  type SettingsTab,
} from './settings';
import { UpdateStatusCard } from './UpdateStatusCard';
import './settings.css';
import { NoticeOverlay } from '../../components/NoticeOverlay';

export interface SettingsProps {
  profileOverview: ProfilesOverview | null;
  folderFindings: ProfileFolderFindings | null;
  profileMessage: Notice | null;
  settings: ProfileSettings;
  storage: BunnySettingsState;
  isRestartingApp: boolean;
  handleRestartApplication: () => void;
}

export function Settings(props: SettingsProps) {
  const { profileOverview, profileMessage, settings, storage } = props;
  const [tab, setTab] = useState<SettingsTab>('profile');
  const activeCard = activeProfileCard(profileOverview?.active_profile ?? null);

  return (
    <section className="settings-view">
      <header className="topbar">
        <div>
          <h1>Ayarlar</h1>
          <p>Uygulama genelinde kullanılacak servis bağlantılarını yönetin.</p>
        </div>
      </header>

      {storage.bunnySettingsMessage && (
        <div
          className={`inline-message text-wrap${storage.bunnySettingsMessage.tone === 'danger' ? ' danger' : ''}`}
          role={storage.bunnySettingsMessage.tone === 'danger' ? 'alert' : 'status'}
          data-testid="storage-message"
        >
          {storage.bunnySettingsMessage.text}
        </div>
      )}

      {settings.deleteProfileCandidate && (
        <DeleteProfileDialog
          candidate={settings.deleteProfileCandidate}
          isDeleting={settings.deletingProfileId !== null}
          error={settings.deleteProfileError}
          onCancel={settings.handleCancelDeleteProfile}
          onConfirm={() => void settings.handleConfirmDeleteProfile()}
        />
      )}

      <SettingsOverview activeCard={activeCard} />

      <SettingsTabs tab={tab} onChoose={setTab} />

      <NoticeOverlay message={profileMessage} testId="profile-message" />

      {tab === 'profile' && <ProfileManagementPanel {...props} />}

      {tab === 'storage' && <StorageSettingsForm storage={storage} />}

      {tab === 'sync' && (
        <UpdateStatusCard
          answer={settings.centralAppVersion}
          isChecking={settings.isCheckingCentralAppVersion}
          onCheck={() => void settings.handleCheckCentralAppVersion()}
        />
      )}
    </section>
  );
}

function SettingsOverview({ activeCard }: { activeCard: ReturnType<typeof activeProfileCard> }) {
  return (
    <section className="panel settings-overview-panel">
      <div className="panel-header">
        <div>
          <h2>Kontrol Merkezi</h2>
          <p>Çalışma profillerini, profil temasını ve uygulama sürümünü buradan yönetin.</p>
        </div>
      </div>
      <div className="metrics-grid compact-metrics">
        <div className="metric-card" data-testid="active-profile-card">
          <span>Aktif profil</span>
          <ClippedText as="strong" text={activeCard.name} />
          <small>{activeCard.detail}</small>
        </div>
      </div>
    </section>
  );
}

function SettingsTabs({ tab, onChoose: setTab }: { tab: SettingsTab; onChoose: (tab: SettingsTab) => void }) {
  return (
    <div className="settings-tabs" role="tablist" aria-label="Ayar bölümleri">
      {SETTINGS_TABS.map((entry) => (
        <button
          key={entry.key}
          type="button"
          role="tab"
          aria-selected={tab === entry.key}
          className={tab === entry.key ? 'active' : undefined}
          onClick={() => setTab(entry.key)}
        >
          {entry.label}
        </button>
      ))}
    </div>
  );
}

/** The profile tab: the active database's problem, the new-profile form, the theme, the
 *  switch warning, the folders offered back and the profile list. */
function ProfileManagementPanel(props: SettingsProps) {
  const { profileOverview, folderFindings, settings, isRestartingApp, handleRestartApplication } = props;
  const inUse = profileInUse(profileOverview);
  const registryActive = registryActiveProfile(profileOverview);
  const pending = isSwitchPending(inUse, registryActive);
  const notice = switchNotice(inUse, registryActive);
  return (
    <section className="panel profile-management-panel">
      <div className="panel-header">
        <div>
          <h2>Çalışma profilleri</h2>
          <p>Profil ürün havuzu bağımsız olabilir veya ana katalogdan beslenebilir.</p>
        </div>
      </div>
      {folderFindings?.active_database_problem && (
        // In the page's flow, above the list whose buttons mend it: an overlay would cover them.
        <div className="inline-message danger text-wrap" role="alert" data-testid="active-profile-problem">
          {folderFindings.active_database_problem}
        </div>
      )}
      <ProfileCreateForm
        name={settings.profileName}
        scope={settings.profileCatalogScope}
        mainCatalogProfileId={settings.profileMainCatalogProfileId}
        privateProfiles={privateProfiles(profileOverview)}
        isCreating={settings.isCreatingProfile}
        onNameChange={settings.setProfileName}
        onScopeChange={settings.setProfileCatalogScope}
        onMainCatalogChange={settings.setProfileMainCatalogProfileId}
        onSubmit={() => void settings.handleCreateProfile()}
      />
      {inUse && (
        <ProfileThemePanel
          profile={inUse}
          isUpdating={settings.updatingProfileThemeId === inUse.id}
          onChoose={(id, key) => void settings.handleUpdateProfileTheme(id, key)}
        />
      )}
      {pending && (
        <SwitchPendingWarning notice={notice} isRestartingApp={isRestartingApp} onRestart={handleRestartApplication} />
      )}
      <ProfileFolderOffers
        folders={offeredFolders(folderFindings, settings.leftFolders)}
        attachingFolder={settings.attachingFolder}
        onAttach={(name) => void settings.handleAttachFolder(name)}
        onLeave={settings.handleLeaveFolder}
      />
      {profileOverview && (
        <ProfileList
          profiles={profileOverview.profiles}
          unopenable={unopenableTexts(folderFindings)}
          missingDatabase={missingDatabaseIds(folderFindings)}
          inUseId={inUse?.id ?? null}
          registryActiveId={registryActive?.id ?? null}
          activatingProfileId={settings.activatingProfileId}
          deletingProfileId={settings.deletingProfileId}
          onActivate={(id) => void settings.handleActivateProfile(id)}
          onCreateDatabase={(id) => void settings.handleCreateProfileDatabase(id)}
          onDelete={settings.handleDeleteProfile}
        />
      )}
    </section>
  );
}

/** The profile in use is not the one the registry names: a restart settles it. */
function SwitchPendingWarning({
  notice,
  isRestartingApp,
  onRestart: handleRestartApplication,
}: {
  notice: ReturnType<typeof switchNotice>;
  isRestartingApp: boolean;
  onRestart: () => void;
}) {
  return (
    <div className="profile-session-warning" role="status" data-testid="settings-switch-banner">
      <RefreshCw size={20} aria-hidden="true" />
      <div>
        <strong className="text-wrap">{notice.title}</strong>
        <p className="text-wrap">{notice.detail}</p>
      </div>
      <button type="button" className="small-action" disabled={isRestartingApp} onClick={handleRestartApplication}>
        <RefreshCw size={16} aria-hidden="true" />
        {isRestartingApp ? 'Yeniden başlatılıyor' : 'Sorun devam ederse yeniden başlat'}
      </button>
    </div>
  );
}
