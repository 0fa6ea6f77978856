// Folders under the profiles folder that no profile owns, offered back: attach one as a
// profile, or leave it where it is.

import { ClippedText } from '../../components/ClippedText';
import type { UnregisteredProfileFolder } from '../../api/profiles';
import { folderOfferText } from './settings';

interface Props {
  folders: UnregisteredProfileFolder[];
  attachingFolder: string | null;
  onAttach: (folderName: string) => void;
  onLeave: (folderName: string) => void;
}

export function ProfileFolderOffers({ folders, attachingFolder, onAttach, onLeave }: Props) {
  if (folders.length === 0) return null;
  return (
    <div className="profile-folder-offers" data-testid="profile-folder-offers">
      {folders.map((folder) => (
        <div key={folder.name} className="profile-folder-offer" role="status" data-folder-name={folder.name}>
          <div className="profile-folder-offer-text">
            <ClippedText text={folderOfferText(folder)} />
            {folder.refusal && (
              <span className="profile-folder-refusal text-wrap" role="alert">
                {folder.refusal}
              </span>
            )}
          </div>
          <div className="profile-row-actions">
            {!folder.refusal && (
              <button
                type="button"
                className="small-action"
                disabled={attachingFolder !== null}
                onClick={() => onAttach(folder.name)}
              >
                {attachingFolder === folder.name ? 'Ekleniyor' : 'Profil olarak ekle'}
              </button>
            )}
            <button
              type="button"
              className="small-action"
              disabled={attachingFolder !== null}
              onClick={() => onLeave(folder.name)}
            >
              Bırak
            </button>
          </div>
        </div>
      ))}
    </div>
  );
}
