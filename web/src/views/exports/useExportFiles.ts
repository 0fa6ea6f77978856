// The files of the profile's exports folder, read when the view is shown and after each
// export, and the button that shows that folder in the system's file manager (a second
// press while the first runs is ignored).

import { useCallback, useState } from 'react';
import { call } from '../../api/commands';
import type { ExportFileRow } from '../../api/exports';
import { errorText } from '../../bridge';
import { useCommandAnswer } from '../../components/useCommandAnswer';
import { useSingleFlight } from '../../components/useSingleFlight';

export interface ExportFilesState {
  /** Null until the first answer. */
  files: ExportFileRow[] | null;
  error: string | null;
  /** What the last press of the folder button did, or why it failed. */
  folderMessage: { text: string; isError: boolean } | null;
  isOpeningFolder: boolean;
  openFolder: () => Promise<void>;
}

export function useExportFiles(reloadKey: unknown): ExportFilesState {
  const { answer: files, error } = useCommandAnswer('list_export_files', {}, [reloadKey]);
  const [folderMessage, setFolderMessage] = useState<ExportFilesState['folderMessage']>(null);
  const { run, running } = useSingleFlight();

  const openFolder = useCallback(async () => {
    await run(async () => {
      setFolderMessage(null);
      try {
        const answer = await call('open_exports_folder', {});
        setFolderMessage({ text: `Dışa aktarım klasörü dosya yöneticisinde açıldı: ${answer.folder_path}`, isError: false });
      } catch (reason) {
        setFolderMessage({ text: errorText(reason), isError: true });
      }
    });
  }, [run]);

  return { files, error, folderMessage, isOpeningFolder: running, openFolder };
}
