// The theme picker of the profile in use.

import { THEMES, chosenThemeKey, themeName } from '../../themes';
import type { ProfileRecord } from '../../api/profiles';

interface Props {
  profile: ProfileRecord;
  isUpdating: boolean;
  onChoose: (profileId: number, themeKey: string) => void;
}

export function ProfileThemePanel({ profile, isUpdating, onChoose }: Props) {
  const chosen = chosenThemeKey(profile.theme_key);
  return (
    <section className="profile-theme-panel" aria-label="Profil teması">
      <div className="panel-header compact">
        <div className="panel-header-text">
          <span className="section-kicker">Profil görünümü</span>
          <strong className="text-wrap">{profile.name} için uygulama teması</strong>
          <p>Bu ayar profile özeldir; menü, zemin, kartlar ve ana vurgu renkleri birlikte değişir.</p>
        </div>
        <span className="profile-theme-current">{themeName(profile.theme_key)}</span>
      </div>
      <div className="profile-theme-grid">
        {THEMES.map((theme) => (
          <button
            key={theme.key}
            type="button"
            className={theme.key === chosen ? 'profile-theme-option active' : 'profile-theme-option'}
            aria-pressed={theme.key === chosen}
            title={`${theme.name}: ${theme.description}`}
            disabled={isUpdating}
            onClick={() => onChoose(profile.id, theme.key)}
          >
            <span className={`profile-theme-preview profile-theme-preview-${theme.key}`} aria-hidden="true">
              <i />
              <i />
            </span>
            <span className="profile-theme-text">
              <strong>{theme.name}</strong>
              <small>{theme.description}</small>
            </span>
          </button>
        ))}
      </div>
    </section>
  );
}
