/*
 * Adapts profile and database commands to one calling form: a handler decodes its arguments from
 * `call.args`, runs the command against `call.state` and returns the result as JSON text. The
 * handlers share the names of the commands they call, so the `velmora::` qualifier is what picks
 * the command in the outer namespace. Nothing is caught or kept here, so an exception from
 * decoding, the command or the writer passes straight to the caller.
 */
#include "commands/database.hpp"
#include "commands/profiles.hpp"
#include "lib/entries/entries.hpp"
#include "records/json_writer.hpp"

namespace velmora::entries {

std::string database_status(const CommandCall& call) {
    return write_json(velmora::database_status(call.state));
}

std::string list_profiles(const CommandCall& call) { return write_json(velmora::list_profiles(call.state)); }

std::string create_profile(const CommandCall& call) {
    auto request = call.args.request<CreateProfileRequest>();
    return write_json(velmora::create_profile(call.state, request));
}

std::string activate_profile(const CommandCall& call) {
    auto request = call.args.request<ActivateProfileRequest>();
    // Read beside the request rather than as part of it; an absent flag counts as false.
    const bool create_database = call.args.optional_bool("createDatabase").value_or(false);
    return write_json(velmora::activate_profile(call.state, request, create_database));
}

std::string delete_profile(const CommandCall& call) {
    auto request = call.args.request<DeleteProfileRequest>();
    return write_json(velmora::delete_profile(call.state, request));
}

std::string update_profile_theme(const CommandCall& call) {
    auto request = call.args.request<UpdateProfileThemeRequest>();
    return write_json(velmora::update_profile_theme(call.state, request));
}

std::string check_profile_folders(const CommandCall& call) {
    return write_json(velmora::check_profile_folders(call.state));
}

std::string attach_profile_folder(const CommandCall& call) {
    auto request = call.args.request<AttachProfileFolderRequest>();
    return write_json(velmora::attach_profile_folder(call.state, request));
}

}  // namespace velmora::entries
