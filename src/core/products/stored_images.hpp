#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/database/connection.hpp"

namespace velmora::products {

//! Which of a product's image rows to read: its own, or its own and its variants'.
enum class ImageRows { product_only, with_variants };

//! The product's stored image addresses in their order, trimmed, each once, blank ones left
//! out: what a marketplace send carries (its first 8) and readiness counts.
std::vector<std::string> stored_image_urls(db::Connection& connection, std::int64_t product_id,
                                           ImageRows rows);

}  // namespace velmora::products
