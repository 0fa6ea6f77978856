#pragma once
// Bodies of the profile commands. Each takes the application state and its request
// record and answers its result record; failures are thrown as velmora::Error with the
// text the user sees.

#include "core/app_state.hpp"
#include "records/profile_records.hpp"

namespace velmora {

//! `list_profiles`: the profiles overview.
ProfilesOverview list_profiles(AppState& state);

//! `create_profile`: a new profile with its folder and migrated database; never activates
//! one, except the first row of an empty registry.
ProfilesOverview create_profile(AppState& state, const CreateProfileRequest& request);

//! `activate_profile`: opens and migrates the profile's database first, then switches the
//! registry and the running state to it. A database gone from its standing folder is
//! refused, unless `create_database` (the seller asked for an empty one; the call's
//! `createDatabase` argument).
ProfileActivationResult activate_profile(AppState& state, const ActivateProfileRequest& request,
                                         bool create_database = false);

//! `delete_profile`: removes an unused profile's row and its folder under profiles_dir.
ProfilesOverview delete_profile(AppState& state, const DeleteProfileRequest& request);

//! `check_profile_folders`: folders under profiles_dir that hold a profile database and
//! belong to no profile, profiles whose database cannot be opened, and the active
//! profile's problem of the start.
ProfileFolderFindings check_profile_folders(AppState& state);

//! `attach_profile_folder`: registers an unregistered folder as an inactive private
//! profile whose code is the folder's name.
ProfilesOverview attach_profile_folder(AppState& state, const AttachProfileFolderRequest& request);

//! `update_profile_theme`: stores a profile's interface theme.
ProfilesOverview update_profile_theme(AppState& state, const UpdateProfileThemeRequest& request);

}  // namespace velmora
