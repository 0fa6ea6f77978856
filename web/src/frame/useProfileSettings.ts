// State and handlers of the profile and version parts of the settings view. Called
// from `App`, so the state outlives the view.

import { useState } from 'react';
import { call } from '../api/commands';
import { errorText } from '../bridge';
import { useSingleFlight } from '../components/useSingleFlight';
import type { ProfileRecord, ProfilesOverview } from '../api/profiles';
import type { AppVersionCheck } from '../api/settings';
import { privateProfiles, profileInUse, registryActiveProfile } from './profiles';

/** A status line of the frame; errors take the danger tone. */
export interface Notice {
  text: string;
  tone: 'success' | 'danger';
}

interface FrameHooks {
  profileOverview: ProfilesOverview | null;
  setProfileOverview: (overview: ProfilesOverview | null) => void;
  setProfileMessage: (message: string | null, tone?: Notice['tone']) => void;
  refreshProfiles: () => Promise<void>;
  /** Reloads the folders offered back and the profiles that cannot be opened. */
  refreshFolderFindings: () => Promise<void>;
  /** The message line of a version check's answer. */
  describeVersionCheck: (answer: AppVersionCheck) => string;
}

type ProfileMessage = FrameHooks['setProfileMessage'];

/** The new-profile form: its name, catalogue scope and main-catalogue choice, and creating it. */
function useProfileCreation(
  profileOverview: ProfilesOverview | null,
  setProfileOverview: FrameHooks['setProfileOverview'],
  setProfileMessage: ProfileMessage,
) {
  const [profileName, setProfileName] = useState('');
  const [profileCatalogScope, setScope] = useState<'private' | 'main_catalog'>('private');
  const [profileMainCatalogProfileId, setProfileMainCatalogProfileId] = useState('');
  const creating = useSingleFlight();

  /** Choosing a scope: `private` empties the main-catalogue choice; `main_catalog` preselects the first private profile. */
  function setProfileCatalogScope(scope: 'private' | 'main_catalog') {
    setScope(scope);
    if (scope === 'private') {
      setProfileMainCatalogProfileId('');
      return;
    }
    const first = privateProfiles(profileOverview)[0];
    if (profileMainCatalogProfileId === '' && first) setProfileMainCatalogProfileId(String(first.id));
  }

  async function handleCreateProfile() {
    await creating.run(createProfile);
  }

  async function createProfile() {
    setProfileMessage(null);
    if (profileCatalogScope === 'main_catalog' && profileMainCatalogProfileId === '') {
      setProfileMessage('Ana katalogdan kullanmak için ürün havuzu olan bir profil seçmelisiniz.', 'danger');
      return;
    }
    try {
      const overview = await call('create_profile', {
        request: {
          name: profileName,
          catalog_scope: profileCatalogScope,
          main_catalog_profile_id:
            profileCatalogScope === 'main_catalog' ? Number(profileMainCatalogProfileId) : null,
        },
      });
      setProfileOverview(overview);
      setProfileName('');
      setScope('private');
      setProfileMainCatalogProfileId('');
      setProfileMessage('Profil oluşturuldu. İsterseniz bu profili aktif profil olarak seçebilirsiniz.');
    } catch (error) {
      setProfileMessage(errorText(error), 'danger');
    }
  }

  return {
    profileName,
    setProfileName,
    profileCatalogScope,
    setProfileCatalogScope,
    profileMainCatalogProfileId,
    setProfileMainCatalogProfileId,
    isCreatingProfile: creating.running,
    handleCreateProfile,
  };
}

/** The list's row actions: activating a profile (or making its missing database) and deleting one
 *  through its dialog. They share one flight, as the list's buttons do. */
function useProfileListActions({
  profileOverview,
  setProfileOverview,
  setProfileMessage,
  refreshProfiles,
}: Pick<FrameHooks, 'profileOverview' | 'setProfileOverview' | 'setProfileMessage' | 'refreshProfiles'>) {
  const [activatingProfileId, setActivatingProfileId] = useState<number | null>(null);
  const [deleteProfileCandidate, setDeleteProfileCandidate] = useState<ProfileRecord | null>(null);
  const [deleteProfileError, setDeleteProfileError] = useState<string | null>(null);
  const [deletingProfileId, setDeletingProfileId] = useState<number | null>(null);
  const listAction = useSingleFlight();

  async function handleActivateProfile(profileId: number) {
    await listAction.run(() => activateProfile(profileId, false));
  }

  /** Makes an empty database for a profile whose database is gone, and switches to it. */
  async function handleCreateProfileDatabase(profileId: number) {
    await listAction.run(() => activateProfile(profileId, true));
  }

  async function activateProfile(profileId: number, createDatabase: boolean) {
    setProfileMessage(null);
    setActivatingProfileId(profileId);
    try {
      const request = { profile_id: profileId };
      const result = await call('activate_profile', createDatabase ? { request, createDatabase: true } : { request });
      await refreshProfiles();
      setProfileMessage(result.message);
    } catch (error) {
      setProfileMessage(errorText(error), 'danger');
    } finally {
      setActivatingProfileId(null);
    }
  }

  function handleDeleteProfile(profile: ProfileRecord) {
    const inUse = profile.database_path === profileOverview?.active_profile_database_path;
    const registryActive = registryActiveProfile(profileOverview)?.id === profile.id || profile.is_active === 1;
    if (inUse || registryActive) {
      setProfileMessage(
        `${profile.name} profili şu anda kullanılan profil olduğu için silinemez. Önce başka bir profili aktif hale getirin.`,
        'danger',
      );
      return;
    }
    setProfileMessage(null);
    setDeleteProfileError(null);
    setDeleteProfileCandidate(profile);
  }

  function handleCancelDeleteProfile() {
    setDeleteProfileCandidate(null);
    setDeleteProfileError(null);
  }

  async function handleConfirmDeleteProfile() {
    const candidate = deleteProfileCandidate;
    if (!candidate) return;
    await listAction.run(() => deleteProfile(candidate));
  }

  /** Deletes a profile; its refusal stays inside the dialog. The list is reloaded after
   *  any answer, so a row that is gone never stays listed. */
  async function deleteProfile(candidate: ProfileRecord) {
    setProfileMessage(null);
    setDeleteProfileError(null);
    setDeletingProfileId(candidate.id);
    try {
      const overview = await call('delete_profile', { request: { profile_id: candidate.id } });
      setProfileOverview(overview);
      setProfileMessage(`${candidate.name} profili silindi.`);
      setDeleteProfileCandidate(null);
    } catch (error) {
      setDeleteProfileError(`Profil silinemedi: ${errorText(error)}`);
    } finally {
      setDeletingProfileId(null);
    }
    await refreshProfiles();
  }

  return {
    activatingProfileId,
    deleteProfileCandidate,
    deleteProfileError,
    deletingProfileId,
    handleActivateProfile,
    handleCreateProfileDatabase,
    handleDeleteProfile,
    handleCancelDeleteProfile,
    handleConfirmDeleteProfile,
  };
}

/** Folders offered back as profiles: attaching one, or leaving it for this session. */
function useProfileFolders(
  setProfileOverview: FrameHooks['setProfileOverview'],
  setProfileMessage: ProfileMessage,
  refreshFolderFindings: FrameHooks['refreshFolderFindings'],
) {
  const [attachingFolder, setAttachingFolder] = useState<string | null>(null);
  // Folders the user chose to leave, not offered again in this session.
  const [leftFolders, setLeftFolders] = useState<readonly string[]>([]);
  const folderAction = useSingleFlight();

  async function handleAttachFolder(folderName: string) {
    await folderAction.run(() => attachFolder(folderName));
  }

  async function attachFolder(folderName: string) {
    setProfileMessage(null);
    setAttachingFolder(folderName);
    try {
      const overview = await call('attach_profile_folder', { request: { folder_name: folderName, name: null } });
      setProfileOverview(overview);
      setProfileMessage(`${folderName} klasörü profil olarak eklendi. İsterseniz bu profili seçebilirsiniz.`);
    } catch (error) {
      setProfileMessage(errorText(error), 'danger');
    } finally {
      setAttachingFolder(null);
    }
    await refreshFolderFindings();
  }

  function handleLeaveFolder(folderName: string) {
    setLeftFolders((left) => [...left, folderName]);
  }

  return { attachingFolder, leftFolders, handleAttachFolder, handleLeaveFolder };
}

/** A profile's theme choice, saved at once. */
function useProfileTheme(setProfileOverview: FrameHooks['setProfileOverview'], setProfileMessage: ProfileMessage) {
  const [updatingProfileThemeId, setUpdatingProfileThemeId] = useState<number | null>(null);
  const themeUpdate = useSingleFlight();

  async function handleUpdateProfileTheme(profileId: number, themeKey: string) {
    await themeUpdate.run(() => updateProfileTheme(profileId, themeKey));
  }

  async function updateProfileTheme(profileId: number, themeKey: string) {
    setProfileMessage(null);
    setUpdatingProfileThemeId(profileId);
    try {
      const overview = await call('update_profile_theme', {
        request: { profile_id: profileId, theme_key: themeKey },
      });
      setProfileOverview(overview);
      setProfileMessage('Profil teması kaydedildi.');
    } catch (error) {
      setProfileMessage(errorText(error), 'danger');
    } finally {
      setUpdatingProfileThemeId(null);
    }
  }

  return { updatingProfileThemeId, handleUpdateProfileTheme };
}

/** Asking the central server for the newest version of the application. */
function useCentralVersionCheck(
  setProfileMessage: ProfileMessage,
  describeVersionCheck: FrameHooks['describeVersionCheck'],
) {
  const [centralAppVersion, setCentralAppVersion] = useState<AppVersionCheck | null>(null);
  const versionCheck = useSingleFlight();

  async function handleCheckCentralAppVersion() {
    await versionCheck.run(checkCentralAppVersion);
  }

  async function checkCentralAppVersion() {
    setProfileMessage(null);
    try {
      const answer = await call('check_central_app_version', {});
      setCentralAppVersion(answer);
      setProfileMessage(describeVersionCheck(answer));
    } catch (error) {
      setProfileMessage(errorText(error), 'danger');
    }
  }

  return {
    centralAppVersion,
    isCheckingCentralAppVersion: versionCheck.running,
    handleCheckCentralAppVersion,
  };
}

export function useProfileSettings(hooks: FrameHooks) {
  const { profileOverview, setProfileOverview, setProfileMessage, refreshFolderFindings, describeVersionCheck } = hooks;
  return {
    ...useProfileCreation(profileOverview, setProfileOverview, setProfileMessage),
    ...useProfileListActions(hooks),
    ...useProfileFolders(setProfileOverview, setProfileMessage, refreshFolderFindings),
    ...useProfileTheme(setProfileOverview, setProfileMessage),
    ...useCentralVersionCheck(setProfileMessage, describeVersionCheck),
  };
}

export type ProfileSettings = ReturnType<typeof useProfileSettings>;

/** Whether a profile row may be deleted: neither in use nor registry-active. */
export function isDeletable(profile: ProfileRecord, overview: ProfilesOverview | null): boolean {
  return profileInUse(overview)?.id !== profile.id && profile.database_path !== overview?.active_profile_database_path && profile.is_active !== 1;
}
