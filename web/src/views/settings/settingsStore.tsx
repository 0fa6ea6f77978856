// The settings view's store: the profile forms and the storage settings outlive the view.

import { createContext, useContext, type ReactNode, type ComponentProps } from 'react';
import { useLinks } from '../../frame/links';
import { useBunnySettings, type BunnySettingsState } from '../../frame/useBunnySettings';
import type { FrameProfiles } from '../../frame/useFrameProfiles';
import { useProfileSettings, type ProfileSettings } from '../../frame/useProfileSettings';
import type { Settings as SettingsView } from './Settings';
import { lazyView } from '../../components/lazyView';
import { versionCheckMessage } from './versionStatus';


const Settings = lazyView<ComponentProps<typeof SettingsView>>(() => import('./Settings'), 'Settings');
interface SettingsStoreValue {
  frame: FrameProfiles;
  settings: ProfileSettings;
  storage: BunnySettingsState;
}

const SettingsContext = createContext<SettingsStoreValue | null>(null);

export function SettingsStore({ frame, children }: { frame: FrameProfiles; children: ReactNode }) {
  const storage = useBunnySettings();
  useLinks().provide({ refreshBunnySettings: storage.refreshBunnySettings });
  const settings = useProfileSettings({
    profileOverview: frame.profileOverview,
    setProfileOverview: frame.setProfileOverview,
    setProfileMessage: frame.setProfileMessage,
    refreshProfiles: frame.refreshProfiles,
    refreshFolderFindings: frame.refreshFolderFindings,
    describeVersionCheck: versionCheckMessage,
  });
  return <SettingsContext.Provider value={{ frame, settings, storage }}>{children}</SettingsContext.Provider>;
}

export function SettingsRoute() {
  const store = useContext(SettingsContext);
  if (!store) throw new Error('Ayarlar kurulmadı.');
  const { frame, settings, storage } = store;
  return (
    <Settings
      profileOverview={frame.profileOverview}
      folderFindings={frame.folderFindings}
      profileMessage={frame.profileMessage}
      settings={settings}
      storage={storage}
      isRestartingApp={frame.isRestartingApp}
      handleRestartApplication={frame.restart}
    />
  );
}
