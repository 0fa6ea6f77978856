// The sidebar: brand, the current profile's card and the navigation.

import type { NavEntry, ViewKey } from './navigation';
import { ClippedText } from '../components/ClippedText';
import { NAV_ICONS } from './icons';

interface Props {
  entries: NavEntry[];
  renderedView: ViewKey;
  profileName: string | null;
  profileNote: string;
  onNavigate: (key: ViewKey) => void;
}

export function Sidebar({ entries, renderedView, profileName, profileNote, onNavigate }: Props) {
  return (
    <aside className="sidebar">
      <div className="brand">
        <img className="brand-mark" src="/velmora-icon.png" alt="" aria-hidden="true" />
        <div>
          <strong>Velmora</strong>
          <span>Desktop</span>
        </div>
      </div>
      <button type="button" className="sidebar-profile-card" onClick={() => onNavigate('settings')}>
        <span>Çalışma profili</span>
        <ClippedText as="strong" text={profileName ?? 'Ana Profil'} />
        <small>{profileNote}</small>
      </button>
      <nav className="nav-list" aria-label="Ana menü">
        {entries.map((entry) => {
          const Icon = NAV_ICONS[entry.icon];
          const key = entry.key;
          return (
            <button
              key={entry.label}
              type="button"
              className={key !== null && key === renderedView ? 'nav-item active' : 'nav-item'}
              disabled={key === null}
              title={key === null ? entry.note : undefined}
              onClick={key === null ? undefined : () => onNavigate(key)}
            >
              <Icon size={18} aria-hidden="true" />
              <span>{entry.label}</span>
            </button>
          );
        })}
      </nav>
    </aside>
  );
}
