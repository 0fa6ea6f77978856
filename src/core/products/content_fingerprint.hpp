#pragma once
// The fingerprint of a product's content as a send carries it: its title, its description
// (blank as none) and the image addresses a send takes (load_payload_image_urls), in order. The attributes a
// product sends of its own are taken from these fields (brand and category are fixed on
// the marketplace), so a change of any of them changes the fingerprint. One SQL
// expression gives the text it is taken of, for one product or for a list in one query.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/database/connection.hpp"

namespace velmora::products {

//! The content text of the product `alias` (a row of `products`, or one with its `id`,
//! `name` and `description`, in the query around it).
std::string content_text_sql(std::string_view alias);

//! The fingerprint of a content text.
std::string content_fingerprint(std::string_view content_text);

//! The product's fingerprint now; none for a product the catalogue does not hold.
std::optional<std::string> current_content_fingerprint(db::Connection& catalog, std::int64_t product_id);

}  // namespace velmora::products
