// Commands of this area: argument and answer types, named as the native records.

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

// eslint-disable-next-line @typescript-eslint/no-empty-object-type -- filled as the area's views move here
export interface SettingsCommands {}
