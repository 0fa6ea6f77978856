/*
 * Serves the commands for local brands, categories, options, mappings and the marketplace
 * catalogue reads. An entry takes its arguments out of call.args, hands them with call.state to
 * one body in the velmora namespace, and returns what write_json makes of the result. The entries
 * hold no data between calls and decide nothing about the records themselves. Where entry and body
 * share a name, the body is called with velmora:: in front, because ordinary lookup inside this
 * namespace finds the entry first.
 */
#include "commands/catalog.hpp"
#include "lib/entries/entries.hpp"
#include "records/json_writer.hpp"

namespace velmora::entries {

// local brands
std::string list_local_brands(const CommandCall& call) {
    return write_json(load_local_brand_list(call.state));
}

std::string search_local_brands(const CommandCall& call) {
    // query is read with text(), not with optional_text() as in list_marketplace_brands: this
    // command has no form without a query.
    return write_json(velmora::search_local_brands(call.state, call.args.text("query")));
}

std::string save_local_brand(const CommandCall& call) {
    // The whole request is built before the body is called, so an argument that cannot be read
    // ends the command before the body can save anything. The other save, update and delete
    // entries here keep the same order.
    auto request = call.args.request<SaveLocalBrandRequest>();
    return write_json(velmora::save_local_brand(call.state, request));
}

std::string update_local_brand(const CommandCall& call) {
    auto request = call.args.request<UpdateLocalBrandRequest>();
    return write_json(velmora::update_local_brand(call.state, request));
}

std::string delete_local_brand(const CommandCall& call) {
    auto request = call.args.request<DeleteLocalBrandRequest>();
    return write_json(velmora::delete_local_brand(call.state, request));
}

std::string list_source_brands(const CommandCall& call) {
    return write_json(velmora::list_source_brands(call.state));
}

// local categories
std::string list_local_categories(const CommandCall& call) {
    return write_json(load_local_category_list(call.state));
}

std::string search_local_categories(const CommandCall& call) {
    return write_json(velmora::search_local_categories(call.state, call.args.text("query")));
}

std::string save_local_category(const CommandCall& call) {
    auto request = call.args.request<SaveLocalCategoryRequest>();
    return write_json(velmora::save_local_category(call.state, request));
}

std::string update_local_category(const CommandCall& call) {
    auto request = call.args.request<UpdateLocalCategoryRequest>();
    // This body has a name of its own, so it needs no qualifier: lookup goes outward from entries
    // to velmora and finds it there. The load_ functions are reached the same way.
    return write_json(update_local_category_record(call.state, request));
}

std::string delete_local_category(const CommandCall& call) {
    auto request = call.args.request<DeleteLocalCategoryRequest>();
    return write_json(velmora::delete_local_category(call.state, request));
}

std::string list_source_categories(const CommandCall& call) {
    return write_json(velmora::list_source_categories(call.state));
}

// options and option values
std::string list_local_options(const CommandCall& call) {
    return write_json(load_local_option_list(call.state));
}

std::string save_local_option(const CommandCall& call) {
    auto request = call.args.request<SaveLocalOptionRequest>();
    return write_json(velmora::save_local_option(call.state, request));
}

std::string list_local_option_values(const CommandCall& call) {
    // optionId may be left out. The optional is passed on unopened, so the body decides what a
    // list without an option holds.
    auto option_id = call.args.optional_i64("optionId");
    return write_json(load_local_option_value_list(call.state, option_id));
}

std::string save_local_option_value(const CommandCall& call) {
    auto request = call.args.request<SaveLocalOptionValueRequest>();
    return write_json(velmora::save_local_option_value(call.state, request));
}

// mappings
std::string list_brand_mappings(const CommandCall& call) {
    return write_json(load_brand_mapping_list(call.state, call.args.i64("marketplaceId")));
}

std::string save_brand_mapping(const CommandCall& call) {
    auto request = call.args.request<SaveBrandMappingRequest>();
    return write_json(velmora::save_brand_mapping(call.state, request));
}

std::string list_category_mappings(const CommandCall& call) {
    return write_json(load_category_mapping_list(call.state, call.args.i64("marketplaceId")));
}

std::string save_category_mapping(const CommandCall& call) {
    auto request = call.args.request<SaveCategoryMappingRequest>();
    return write_json(velmora::save_category_mapping(call.state, request));
}

std::string list_attribute_mappings(const CommandCall& call) {
    // Separate statements fix the order of reading: marketplaceId, then marketplaceCategoryId.
    // Within one argument list C++ leaves that order open, and with two bad arguments either could
    // be the one reported.
    auto marketplace_id = call.args.i64("marketplaceId");
    auto category_id = call.args.text("marketplaceCategoryId");
    return write_json(load_attribute_mapping_list(call.state, marketplace_id, category_id));
}

std::string save_attribute_mapping(const CommandCall& call) {
    auto request = call.args.request<SaveAttributeMappingRequest>();
    return write_json(velmora::save_attribute_mapping(call.state, request));
}

std::string list_attribute_value_mappings(const CommandCall& call) {
    auto marketplace_id = call.args.i64("marketplaceId");
    auto category_id = call.args.text("marketplaceCategoryId");
    // category_id and attribute_id have the same type, so the compiler would not notice if they
    // changed places in the call below.
    auto attribute_id = call.args.text("marketplaceAttributeId");
    return write_json(
        load_attribute_value_mapping_list(call.state, marketplace_id, category_id, attribute_id));
}

std::string save_attribute_value_mapping(const CommandCall& call) {
    auto request = call.args.request<SaveAttributeValueMappingRequest>();
    return write_json(velmora::save_attribute_value_mapping(call.state, request));
}

// marketplace catalogue reads
std::string list_marketplaces(const CommandCall& call) {
    return write_json(velmora::list_marketplaces(call.state));
}

std::string list_marketplace_brands(const CommandCall& call) {
    // Read in its own statement, ahead of the optional query in the call, so a bad marketplaceId
    // is met before query is looked at.
    const std::int64_t marketplace_id = call.args.i64("marketplaceId");
    return write_json(
        velmora::list_marketplace_brands(call.state, marketplace_id, call.args.optional_text("query")));
}

std::string list_marketplace_category_attributes(const CommandCall& call) {
    auto marketplace_id = call.args.i64("marketplaceId");
    auto category_id = call.args.text("marketplaceCategoryId");
    return write_json(velmora::list_marketplace_category_attributes(call.state, marketplace_id, category_id));
}

std::string list_marketplace_attribute_values(const CommandCall& call) {
    auto marketplace_id = call.args.i64("marketplaceId");
    auto attribute_id = call.args.text("marketplaceAttributeId");
    // The optional query goes to the body as it is; a missing one is not turned into empty text
    // here.
    return write_json(velmora::list_marketplace_attribute_values(call.state, marketplace_id, attribute_id,
                                                                 call.args.optional_text("query")));
}

}  // namespace velmora::entries
