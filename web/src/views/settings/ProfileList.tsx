// The list of profiles with their choose and delete buttons.

import { ClippedText } from '../../components/ClippedText';
import { formatCount } from '../../format';
import type { ProfileRecord } from '../../api/profiles';

interface Props {
  profiles: ProfileRecord[];
  /** The text of each profile whose database cannot be opened, by id. */
  unopenable: Map<number, string>;
  /** The profiles whose database is gone from its folder: an empty one can be made. */
  missingDatabase: Set<number>;
  inUseId: number | null;
  registryActiveId: number | null;
  activatingProfileId: number | null;
  deletingProfileId: number | null;
  onActivate: (profileId: number) => void;
  onCreateDatabase: (profileId: number) => void;
  onDelete: (profile: ProfileRecord) => void;
}

/** A profile's state line; a profile whose database cannot be opened is never offered to switch to. */
function profileRowState(inUse: boolean, registryActive: boolean, unopenable: boolean): string {
  if (inUse) return 'Şu an kullanılan profil';
  if (unopenable) return 'Bu profil açılamıyor';
  return registryActive ? 'Aktif profil olarak seçildi' : 'Bu profile geçilebilir';
}

export function ProfileList(props: Props) {
  const { profiles, inUseId, registryActiveId, activatingProfileId, deletingProfileId } = props;
  const busy = activatingProfileId !== null || deletingProfileId !== null;
  return (
    <div className="profile-list">
      {profiles.map((profile) => {
        const inUse = profile.id === inUseId;
        const registryActive = profile.id === registryActiveId;
        const rowClass = ['profile-row', inUse ? 'active' : '', registryActive && !inUse ? 'pending' : '']
          .filter(Boolean)
          .join(' ');
        const mainCatalog = profile.catalog_scope === 'main_catalog';
        const problem = props.unopenable.get(profile.id);
        return (
          <div key={profile.id} className={rowClass} data-profile-code={profile.code}>
            <div className="profile-row-text">
              <ClippedText as="strong" text={profile.name} />
              <ClippedText text={`${profile.code} · ${mainCatalog ? 'Ana katalog bağlı' : 'Kendi ürün havuzu'}`} />
              <span className="profile-row-state">
                {profileRowState(inUse, registryActive, problem !== undefined)}
              </span>
              {problem !== undefined && (
                <span className="profile-row-problem text-wrap" role="alert">
                  {problem}
                </span>
              )}
              {props.missingDatabase.has(profile.id) && (
                <button
                  type="button"
                  className="small-action"
                  disabled={busy}
                  onClick={() => props.onCreateDatabase(profile.id)}
                >
                  {activatingProfileId === profile.id ? 'Oluşturuluyor' : 'Boş veritabanı oluştur'}
                </button>
              )}
              <small>
                {mainCatalog
                  ? `Ana ürün havuzu okunur · ${formatCount(profile.active_marketplace_count)} aktif pazaryeri`
                  : `${formatCount(profile.product_count)} ürün · ${formatCount(profile.active_marketplace_count)} aktif pazaryeri`}
              </small>
            </div>
            <div className="profile-row-actions">
              <button
                type="button"
                className="small-action"
                disabled={inUse || busy}
                onClick={() => props.onActivate(profile.id)}
              >
                {inUse ? 'Seçili' : activatingProfileId === profile.id ? 'Seçiliyor' : 'Seç'}
              </button>
              {!inUse && !registryActive && (
                <button
                  type="button"
                  className="small-action danger"
                  disabled={busy}
                  onClick={() => props.onDelete(profile)}
                >
                  {deletingProfileId === profile.id ? 'Siliniyor' : 'Sil'}
                </button>
              )}
            </div>
          </div>
        );
      })}
    </div>
  );
}
