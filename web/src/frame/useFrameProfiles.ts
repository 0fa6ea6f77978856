// The frame's view of the profiles: the database status, the profile overview, the
// frame's status line, the restart of the program, and what they say about the profile
// in use.

import { useCallback, useState } from 'react';
import type { ProfileFolderFindings, ProfilesOverview } from '../api/profiles';
import type { DatabaseStatus } from '../api/settings';
import { call } from '../api/commands';
import { errorText } from '../bridge';
import {
  activeDatabasePath,
  currentProfile,
  isMainCatalogProfile,
  isSwitchPending,
  registryActiveProfile,
} from './profiles';
import type { Notice } from './useProfileSettings';

export function useFrameProfiles() {
  const [databaseStatus, setDatabaseStatus] = useState<DatabaseStatus | null>(null);
  const [profileOverview, setProfileOverview] = useState<ProfilesOverview | null>(null);
  const [folderFindings, setFolderFindings] = useState<ProfileFolderFindings | null>(null);
  const [profileMessage, setProfileNotice] = useState<Notice | null>(null);
  const setProfileMessage = useCallback(
    (text: string | null, tone: Notice['tone'] = 'success') => setProfileNotice(text === null ? null : { text, tone }),
    [],
  );
  const [isRestartingApp, setIsRestartingApp] = useState(false);
  // A failed restart's text, also shown where the restart was asked for (the switch banner).
  const [restartError, setRestartError] = useState<string | null>(null);

  // Loaders: each stores its answer and swallows its failure.
  const refreshDatabaseStatus = useCallback(async () => {
    try {
      setDatabaseStatus(await call('database_status', {}));
    } catch {
      setDatabaseStatus(null);
    }
  }, []);

  // What the profiles folder holds beside the list: folders to offer back, profiles that
  // cannot be opened. Its failure keeps the last findings.
  const refreshFolderFindings = useCallback(async () => {
    try {
      setFolderFindings(await call('check_profile_folders', {}));
    } catch {
      // The list itself still shows; the findings wait for the next load.
    }
  }, []);

  const refreshProfiles = useCallback(async () => {
    void refreshFolderFindings();
    try {
      setProfileOverview(await call('list_profiles', {}));
    } catch (error) {
      setProfileOverview(null);
      setProfileMessage(errorText(error), 'danger');
    }
  }, [setProfileMessage, refreshFolderFindings]);

  const handleRestartApplication = useCallback(async () => {
    setProfileMessage(null);
    setRestartError(null);
    setIsRestartingApp(true);
    try {
      await call('restart_app', {});
    } catch (error) {
      const text = `Uygulama yeniden başlatılamadı: ${errorText(error)}`;
      setProfileMessage(text, 'danger');
      setRestartError(text);
      setIsRestartingApp(false);
    }
  }, [setProfileMessage]);

  const current = currentProfile(profileOverview);
  const registryActive = registryActiveProfile(profileOverview);

  return {
    databaseStatus,
    profileOverview,
    setProfileOverview,
    folderFindings,
    refreshFolderFindings,
    profileMessage,
    setProfileMessage,
    isRestartingApp,
    restartError,
    refreshDatabaseStatus,
    refreshProfiles,
    restart: () => void handleRestartApplication(),
    /** The database in use: the overview's path, else the status's, else empty. */
    databasePath: activeDatabasePath(profileOverview, databaseStatus),
    current,
    registryActive,
    switchPending: isSwitchPending(current, registryActive),
    isCatalogReadOnly: isMainCatalogProfile(current),
  };
}

export type FrameProfiles = ReturnType<typeof useFrameProfiles>;
