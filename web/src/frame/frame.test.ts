import { describe, expect, it } from 'vitest';
import { ENTRY_LOADS, firstLoads, firstProfileLoads, type LoaderKey } from './loads';
import { THEMES, chosenThemeKey, themeClassKey, themeName } from '../themes';
import type { ProfileRecord, ProfilesOverview } from '../api/profiles';
import {
  createAdmission,
  focusPlan,
  jobPanelView,
  NAV_ENTRIES,
  nextFocusToken,
  VIEW_KEYS,
  type ViewKey,
} from './navigation';
import {
  activeDatabasePath,
  currentProfile,
  isSwitchPending,
  privateProfiles,
  profileInUse,
  registryActiveProfile,
} from './profiles';

function profile(id: number, extra: Partial<ProfileRecord> = {}): ProfileRecord {
  return {
    id,
    name: `Profil ${id}`,
    code: `profil-${id}`,
    database_path: `/data/profiles/profil-${id}/quorrin.sqlite`,
    catalog_scope: 'private',
    main_catalog_profile_id: null,
    theme_key: 'default',
    is_active: 0,
    product_count: 0,
    active_marketplace_count: 0,
    created_at: '2026-01-01T00:00:00+00:00',
    updated_at: '2026-01-01T00:00:00+00:00',
    ...extra,
  };
}

function overview(profiles: ProfileRecord[], path: string): ProfilesOverview {
  return { profiles, active_profile: profiles.find((p) => p.is_active === 1) ?? null, active_profile_database_path: path };
}

describe('admission', () => {
  const everything = createAdmission(new Set<ViewKey>(VIEW_KEYS));
  const settingsOnly = createAdmission(new Set<ViewKey>(['settings']));

  it('lists all fourteen entries in order for a profile with its own catalogue', () => {
    expect(everything.visibleEntries(false).map((e) => e.label)).toEqual(NAV_ENTRIES.map((e) => e.label));
    expect(NAV_ENTRIES.filter((e) => e.key !== null)).toHaveLength(13);
    for (const entry of NAV_ENTRIES.filter((e) => e.key === null)) expect(entry.note, entry.label).toMatch(/\S/);
  });

  it('hides the seven catalogue-editing entries for a main-catalogue profile', () => {
    expect(everything.visibleEntries(true).map((e) => e.label)).toEqual([
      'Genel Bakış',
      'Ürün Havuzu',
      'Yayın Yönetimi',
      'Pazaryerleri',
      'Dışa Aktarım',
      'Siparişler',
      'İşler',
      'Ayarlar',
    ]);
  });

  it('renders the fallback view in place of a view that is not admitted', () => {
    expect(everything.renderedView('catalog', true)).toBe('dashboard');
    expect(everything.renderedView('catalog', false)).toBe('catalog');
    expect(everything.renderedView('no-such-view', false)).toBe('dashboard');
    expect(everything.initialView).toBe('dashboard');
    // A reload opens the view the seller was on; an unknown or unbuilt one, the first.
    expect(everything.startView('xml-sources')).toBe('xml-sources');
    expect(everything.startView(null)).toBe('dashboard');
    expect(everything.startView('yok')).toBe('dashboard');
    expect(settingsOnly.startView('xml-sources')).toBe('settings');
  });

  it('offers only the views that are built', () => {
    expect(settingsOnly.visibleEntries(false).map((e) => e.label)).toEqual(['İşler', 'Ayarlar']);
    expect(settingsOnly.initialView).toBe('settings');
    expect(settingsOnly.renderedView('dashboard', false)).toBe('settings');
    expect(settingsOnly.fallbackView(true)).toBe('settings');
    expect(settingsOnly.isAdmitted('settings', true)).toBe(true);
  });
});

describe('focus hand-offs', () => {
  it.each([
    ['price_stock_pending', 'xml-price-stock', 'priceStockReport', 'pending'],
    ['price_stock_failed', 'xml-price-stock', 'priceStockReport', 'failed'],
  ])('%s opens the report with its filters reset', (target, view, slot, status) => {
    const plan = focusPlan(target);
    expect(plan).toMatchObject({ view, slot, reset: { kind: 'price-stock', sourceFilter: '', statusFilter: status, typeFilter: 'all' } });
  });

  it.each([
    ['products', 'products', 'productPool'],
    ['marketplaces', 'marketplaces', null],
    ['settings', 'settings', null],
    ['jobs', 'xml-sources', 'xmlSources'],
    ['xml_ready_import', 'xml-sources', 'xmlSources'],
    ['anything', 'xml-sources', 'xmlSources'],
  ])('%s opens %s', (target, view, slot) => {
    expect(focusPlan(target)).toMatchObject({ view, slot });
  });

  it('leads the job queue of a main-catalogue profile to the job panel on its dashboard', () => {
    expect(jobPanelView(true)).toBe('dashboard');
    expect(jobPanelView(false)).toBe('xml-sources');
    expect(focusPlan('jobs', true)).toEqual({ view: 'dashboard', slot: 'dashboardJobs', reset: null });
    expect(focusPlan('jobs', false)).toEqual({ view: 'xml-sources', slot: 'xmlSources', reset: null });
    // The other targets keep their views; admission turns a restricted one away.
    expect(focusPlan('products', true)).toMatchObject({ view: 'products', slot: 'productPool' });
    expect(focusPlan('xml_catalog_pending', true)).toMatchObject({ view: 'xml-sources' });
    const everything = createAdmission(new Set<ViewKey>(VIEW_KEYS));
    const jobsEntry = (readOnly: boolean) => everything.visibleEntries(readOnly).find((e) => e.label === 'İşler');
    expect(jobsEntry(true)?.note).toContain('Genel Bakış ekranında');
    expect(jobsEntry(false)?.note).toContain('XML Kaynakları ekranında');
  });
});

describe('focus tokens', () => {
  it('takes the request time, and a fresh token for a second request in the same millisecond', () => {
    expect(nextFocusToken(1_700_000_000_500, 1_700_000_000_000)).toBe(1_700_000_000_500);
    expect(nextFocusToken(1_700_000_000_500, 1_700_000_000_500)).toBe(1_700_000_000_501);
    // A clock set back still gives a new token.
    expect(nextFocusToken(1_700_000_000_000, 1_700_000_000_501)).toBe(1_700_000_000_502);
  });
});

describe('profile derivations', () => {
  const a = profile(1, { is_active: 1 });
  const b = profile(2);
  const main = profile(3, { catalog_scope: 'main_catalog', main_catalog_profile_id: 1 });

  it('finds the profile in use by its database path, else the registry-active profile', () => {
    expect(currentProfile(overview([a, b], b.database_path))?.id).toBe(2);
    expect(currentProfile(overview([a, b], '/elsewhere.sqlite'))?.id).toBe(1);
    expect(profileInUse(overview([a, b], '/elsewhere.sqlite'))).toBeNull();
    expect(currentProfile(null)).toBeNull();
  });

  it('sees an unfinished switch when the registry names another profile', () => {
    const pending = overview([profile(1), profile(2, { is_active: 1 })], a.database_path);
    expect(isSwitchPending(profileInUse(pending), registryActiveProfile(pending))).toBe(true);
    const settled = overview([a, b], a.database_path);
    expect(isSwitchPending(profileInUse(settled), registryActiveProfile(settled))).toBe(false);
    const noActive = overview([profile(1), profile(2)], a.database_path);
    expect(isSwitchPending(profileInUse(noActive), registryActiveProfile(noActive))).toBe(false);
  });

  it('takes the active path from the overview, else from the database status', () => {
    const status = { engine: 'sqlite', mode: 'wal', status: 'ready', path: '/s.sqlite', app_db_path: '/app.db', supplier_count: 0 };
    expect(activeDatabasePath(overview([a], '/o.sqlite'), status)).toBe('/o.sqlite');
    expect(activeDatabasePath(null, status)).toBe('/s.sqlite');
    expect(activeDatabasePath(null, null)).toBe('');
  });

  it('lists the private profiles in order', () => {
    expect(privateProfiles(overview([main, b, a], a.database_path)).map((p) => p.id)).toEqual([2, 1]);
    expect(privateProfiles(null)).toEqual([]);
  });
});

describe('themes', () => {
  it('offers the ten themes in order', () => {
    expect(THEMES.map((t) => t.key)).toEqual([
      'default', 'emerald', 'indigo', 'rose', 'amber', 'slate', 'cyan', 'forest', 'graphite', 'violet',
    ]);
  });

  it.each([
    ['forest', 'forest', 'Forest', 'forest'],
    ['emerald', 'emerald', 'Zümrüt', 'emerald'],
    ['sunset', 'default', 'Velmora', 'sunset'],
    ['Forest', 'default', 'Velmora', 'Forest'],
    [null, 'default', 'Velmora', 'default'],
    [undefined, 'default', 'Velmora', 'default'],
  ])('theme key %s', (key, className, name, chosen) => {
    expect(themeClassKey(key)).toBe(className);
    expect(themeName(key)).toBe(name);
    expect(chosenThemeKey(key)).toBe(chosen);
  });
});

describe('the first start loads each list once', () => {
  it('joins the start-up loads and the dashboard entry loads without repeats', () => {
    const loads = firstLoads(ENTRY_LOADS.dashboard ?? []);
    expect(loads.filter((key) => key === 'refreshProducts')).toHaveLength(1);
    expect(new Set(loads).size).toBe(loads.length);
    expect(loads).toContain('refreshXmlSources');
  });

  const cases: [string, boolean, LoaderKey[]][] = [
    ['own catalogue', false, ['refreshChanges', 'refreshLocalCatalogs']],
    ['main catalogue', true, []],
  ];
  it.each(cases)('the first profile reload of an %s adds only what the start lacks', (_name, readOnly, expected) => {
    expect(firstProfileLoads(firstLoads(ENTRY_LOADS.dashboard ?? []), readOnly)).toEqual(expected);
  });
});
