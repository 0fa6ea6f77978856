// The notices above the view: a data folder whose identity was lost at start and a
// profile switch waiting for a restart.

import { useState } from 'react';
import { DataFolderNotice } from './DataFolderNotice';
import { ProfileSwitchBanner } from './ProfileSwitchBanner';
import type { FrameProfiles } from './useFrameProfiles';

export function FrameNotices({ frame }: { frame: FrameProfiles }) {
  const { current } = frame;
  // A data folder whose identity was lost at start: its keys must be saved again.
  const dataFolderNotice = frame.folderFindings?.data_folder_notice ?? null;
  const [closedDataFolderNotice, setClosedDataFolderNotice] = useState<string | null>(null);
  return (
    <>
          {dataFolderNotice !== null && closedDataFolderNotice !== dataFolderNotice && (
            <DataFolderNotice text={dataFolderNotice} onClose={() => setClosedDataFolderNotice(dataFolderNotice)} />
          )}
          {frame.switchPending && (
            <ProfileSwitchBanner
              targetName={frame.registryActive?.name ?? null}
              currentName={current?.name ?? null}
              isRestartingApp={frame.isRestartingApp}
              restartError={frame.restartError}
              onRestart={frame.restart}
            />
          )}
    </>
  );
}
