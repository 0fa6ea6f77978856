// Commands of this area: argument and answer types, named as the native records.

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

/** `create_profile`: an absent scope means `private`. */
export interface CreateProfileRequest {
  name: string;
  catalog_scope: string | null;
  main_catalog_profile_id: number | null;
}

export interface ActivateProfileRequest {
  profile_id: number;
}

export interface DeleteProfileRequest {
  profile_id: number;
}

export interface UpdateProfileThemeRequest {
  profile_id: number;
  theme_key: string;
}

/** A folder under `profiles` with a profile database that no profile owns. */
export interface UnregisteredProfileFolder {
  name: string;
  size_bytes: number;
  product_count: number | null;
  /** Why it cannot be attached (a name that is not UTF-8, another profile's database file). */
  refusal: string | null;
}

/** A profile whose database cannot be opened, with the text that says so. */
export interface UnopenableProfile {
  profile_id: number;
  message: string;
  /** The database is gone from its folder: an empty one can be made on request. */
  database_missing: boolean;
}

/** Answer of `check_profile_folders`. */
export interface ProfileFolderFindings {
  unregistered_folders: UnregisteredProfileFolder[];
  unopenable_profiles: UnopenableProfile[];
  active_database_problem: string | null;
  /** This data folder's identity was lost at start: its keys must be saved again. */
  data_folder_notice: string | null;
}

/** `attach_profile_folder`: an absent name is the folder's. */
export interface AttachProfileFolderRequest {
  folder_name: string;
  name: string | null;
}

export interface ProfileCommands {
  list_profiles: { args: Record<string, never>; answer: ProfilesOverview };
  create_profile: { args: { request: CreateProfileRequest }; answer: ProfilesOverview };
  /** `createDatabase`: the seller asked for an empty database in place of one gone from its folder. */
  activate_profile: {
    args: { request: ActivateProfileRequest; createDatabase?: boolean };
    answer: ProfileActivationResult;
  };
  delete_profile: { args: { request: DeleteProfileRequest }; answer: ProfilesOverview };
  update_profile_theme: { args: { request: UpdateProfileThemeRequest }; answer: ProfilesOverview };
  check_profile_folders: { args: Record<string, never>; answer: ProfileFolderFindings };
  attach_profile_folder: { args: { request: AttachProfileFolderRequest }; answer: ProfilesOverview };
}
