// Values the frame and the settings view derive from the profile overview.

import type { ProfileRecord, ProfilesOverview } from '../api/profiles';
import type { DatabaseStatus } from '../api/settings';

/** The database the running program uses: the overview's path, else the status's, else empty. */
export function activeDatabasePath(overview: ProfilesOverview | null, status: DatabaseStatus | null): string {
  return overview?.active_profile_database_path || status?.path || '';
}

/** The profile the running program uses; falls back to the registry's active profile. */
export function currentProfile(overview: ProfilesOverview | null): ProfileRecord | null {
  if (!overview) return null;
  return profileInUse(overview) ?? overview.active_profile ?? null;
}

/** The profile whose database is the one in use, without fallback. */
export function profileInUse(overview: ProfilesOverview | null): ProfileRecord | null {
  if (!overview) return null;
  return overview.profiles.find((p) => p.database_path === overview.active_profile_database_path) ?? null;
}

/** The profile the registry marks active. */
export function registryActiveProfile(overview: ProfilesOverview | null): ProfileRecord | null {
  return overview?.profiles.find((p) => p.is_active === 1) ?? null;
}

/** True while the registry names another profile than the one in use. */
export function isSwitchPending(inUse: ProfileRecord | null, registryActive: ProfileRecord | null): boolean {
  return inUse !== null && registryActive !== null && inUse.id !== registryActive.id;
}

/** True when the profile reads another profile's catalogue. */
export function isMainCatalogProfile(profile: ProfileRecord | null): boolean {
  return profile?.catalog_scope === 'main_catalog';
}

/** The profiles that keep their own catalogue, in list order. */
export function privateProfiles(overview: ProfilesOverview | null): ProfileRecord[] {
  return overview?.profiles.filter((p) => p.catalog_scope === 'private') ?? [];
}
