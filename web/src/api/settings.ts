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

/** The image storage's settings; the stored access key never comes back (`BunnySettingsReply`). */
export interface BunnySettingsReply {
  storage_zone: string;
  storage_region: string | null;
  pull_zone_url: string;
  has_access_key: boolean;
}

/** `save_bunny_settings`: no access key keeps the stored one. */
export interface SaveBunnySettingsRequest {
  storage_zone: string;
  storage_region: string | null;
  pull_zone_url: string;
  access_key: string | null;
}

type NoArgs = Record<string, never>;

export interface SettingsCommands {
  database_status: { args: NoArgs; answer: DatabaseStatus };
  check_central_app_version: { args: NoArgs; answer: AppVersionCheck };
  /** Replaces the process; answers only when the restart fails. */
  restart_app: { args: NoArgs; answer: null };
  get_bunny_settings: { args: NoArgs; answer: BunnySettingsReply | null };
  save_bunny_settings: { args: { request: SaveBunnySettingsRequest }; answer: BunnySettingsReply };
}
