// The ten colour themes of a profile, in the order the settings view offers them.

export interface Theme {
  key: string;
  name: string;
  description: string;
}

export const THEMES: readonly Theme[] = [
  { key: 'default', name: 'Velmora', description: 'Lacivert, beyaz ve turkuaz' },
  { key: 'emerald', name: 'Zümrüt', description: 'Yeşil odaklı çalışma alanı' },
  { key: 'indigo', name: 'Indigo', description: 'Mavi mor sakin görünüm' },
  { key: 'rose', name: 'Rose', description: 'Bordo vurgu ve sıcak yüzeyler' },
  { key: 'amber', name: 'Amber', description: 'Amber vurgu ve açık zemin' },
  { key: 'slate', name: 'Slate', description: 'Gri mavi nötr görünüm' },
  { key: 'cyan', name: 'Cyan', description: 'Petrol ve canlı cyan' },
  { key: 'forest', name: 'Forest', description: 'Orman yeşili çalışma alanı' },
  { key: 'graphite', name: 'Graphite', description: 'Minimal siyah gri tema' },
  { key: 'violet', name: 'Violet', description: 'Mor ve lavanta yüzeyler' },
];

/** The key of the frame's theme class: the profile's key when it is a theme, else `default`. */
export function themeClassKey(themeKey: string | null | undefined): string {
  return THEMES.some((theme) => theme.key === themeKey) ? (themeKey as string) : 'default';
}

/** The display name of a profile's theme; "Velmora" when the key names no theme. */
export function themeName(themeKey: string | null | undefined): string {
  return THEMES.find((theme) => theme.key === themeKey)?.name ?? 'Velmora';
}

/** The key whose theme button is marked chosen: the profile's key, `default` when it has none. */
export function chosenThemeKey(themeKey: string | null | undefined): string {
  return themeKey === null || themeKey === undefined ? 'default' : themeKey;
}
