/*
 * Serves the commands for products, variants, images, suppliers and the Bunny settings. Reads pass
 * an id or nothing, while changes read a whole request first and then call the body, so a request
 * that cannot be read changes nothing. The two deletions also pass the event sink. Two entries
 * answer with a fixed null, because their command has no result to report beyond having succeeded.
 */
#include "commands/products/products.hpp"
#include "lib/entries/entries.hpp"
#include "records/json_writer.hpp"

namespace velmora::entries {

std::string list_products(const CommandCall& call) {
    // The request is optional, so the list can be asked for without one; the body deals with its
    // absence.
    auto request = call.args.optional_request<ProductListRequest>();
    return write_json(velmora::list_products(call.state, request));
}

std::string count_product_pool(const CommandCall& call) {
    return write_json(velmora::count_product_pool(call.state));
}

std::string list_product_variants(const CommandCall& call) {
    return write_json(velmora::list_product_variants(call.state, call.args.i64("productId")));
}

std::string create_product_variant(const CommandCall& call) {
    auto request = call.args.request<CreateProductVariantRequest>();
    return write_json(velmora::create_product_variant(call.state, request));
}

std::string update_product_variant(const CommandCall& call) {
    auto request = call.args.request<UpdateProductVariantRequest>();
    return write_json(velmora::update_product_variant(call.state, request));
}

std::string delete_products(const CommandCall& call) {
    auto request = call.args.request<DeleteProductsRequest>();
    // This body takes the event sink between state and request, an order shared with the deletion
    // by XML source below.
    return write_json(velmora::delete_products(call.state, call.events, request));
}

std::string delete_products_by_xml_source(const CommandCall& call) {
    auto request = call.args.request<DeleteProductsByXmlSourceRequest>();
    return write_json(velmora::delete_products_by_xml_source(call.state, call.events, request));
}

std::string get_running_product_deletion(const CommandCall& call) {
    // Needs no id: the body finds out from the state alone whether a deletion is running.
    return write_json(velmora::get_running_product_deletion(call.state));
}

std::string get_primary_product_image(const CommandCall& call) {
    return write_json(velmora::get_primary_product_image(call.state, call.args.i64("productId")));
}

std::string list_product_images(const CommandCall& call) {
    return write_json(velmora::list_product_images(call.state, call.args.i64("productId")));
}

std::string save_primary_product_image(const CommandCall& call) {
    auto request = call.args.request<ProductImageRequest>();
    velmora::save_primary_product_image(call.state, request);
    // The reply must be valid JSON even with nothing to return, hence the literal null and not an
    // empty string. It is reached only when the body has not thrown.
    return "null";
}

std::string get_bunny_settings(const CommandCall& call) {
    return write_json(velmora::get_bunny_settings(call.state));
}

std::string save_bunny_settings(const CommandCall& call) {
    auto request = call.args.request<SaveBunnySettingsRequest>();
    return write_json(velmora::save_bunny_settings(call.state, request));
}

std::string upload_product_image_to_bunny(const CommandCall& call) {
    auto request = call.args.request<UploadProductImageRequest>();
    // Waits for the body to return before the reply is written, so the caller has no answer until
    // the upload call is over.
    return write_json(velmora::upload_product_image_to_bunny(call.state, request));
}

std::string create_supplier(const CommandCall& call) {
    auto request = call.args.request<CreateSupplierRequest>();
    return write_json(velmora::create_supplier(call.state, request));
}

std::string create_manual_product(const CommandCall& call) {
    auto request = call.args.request<CreateManualProductRequest>();
    // The body has its own name ending in _record, while the entry keeps the name of the command.
    return write_json(velmora::create_manual_product_record(call.state, request));
}

std::string update_product(const CommandCall& call) {
    auto request = call.args.request<UpdateProductRequest>();
    // Nothing from the body is passed back; a caller learns of a failure only through the
    // exception, and of success through null.
    velmora::update_product(call.state, request);
    return "null";
}

std::string list_suppliers(const CommandCall& call) {
    return write_json(velmora::list_suppliers(call.state));
}

}  // namespace velmora::entries
