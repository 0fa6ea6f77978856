// Records that the native side answers, as the interface reads them.

/** A profile of the registry with its two counts (`ProfileRecord`). */
export interface ProfileRecord {
  id: number;
  name: string;
  code: string;
  database_path: string;
  catalog_scope: string;
  main_catalog_profile_id: number | null;
  theme_key: string | null;
  is_active: number;
  product_count: number;
  active_marketplace_count: number;
  created_at: string;
  updated_at: string;
}

/** Answer of `list_profiles`, `create_profile`, `delete_profile` and `update_profile_theme`. */
export interface ProfilesOverview {
  profiles: ProfileRecord[];
  active_profile: ProfileRecord | null;
  active_profile_database_path: string;
}

/** Answer of `activate_profile`. */
export interface ProfileActivationResult {
  profile: ProfileRecord;
  requires_restart: boolean;
  message: string;
}

/** Answer of `database_status`. */
export interface DatabaseStatus {
  engine: string;
  mode: string;
  status: string;
  path: string;
  app_db_path: string;
  supplier_count: number;
}

/** A release record of the central service. */
export interface CentralAppVersion {
  id: number;
  version: string;
  platform: string;
  download_url: string | null;
  sha256: string | null;
  notes: string | null;
  is_required: number;
  is_active: number;
  released_at: string | null;
  created_at: string;
}

/** Answer of `check_central_app_version`. */
export interface AppVersionCheck {
  current_version: string;
  latest: CentralAppVersion | null;
}

/** Payload of the two progress events. */
export interface ProgressPayload {
  phase: string;
  message: string;
  current: number;
  total: number;
  percent?: number;
}
