#pragma once
// The one answer to an id that names no row: a Turkish text that says what was not found
// ("Ürün bulunamadı: #424242", "Pazaryeri bulunamadı: #5"), checked at a command's
// entry before anything is queued or written, instead of the engine's row-not-found or
// foreign-key text surfacing from deep inside.

#include <cstdint>
#include <string>

#include "core/database/connection.hpp"

namespace velmora::known_ids {

//! What an id names.
enum class Kind { Product, Marketplace, MarketplaceAccount, XmlSource };

//! "<what> bulunamadı: #<id>".
std::string not_found_text(Kind kind, std::int64_t id);

//! Whether a row of that kind has the id, on the connection's database (products on
//! the catalogue's, the others on the active profile's).
bool exists(db::Connection& connection, Kind kind, std::int64_t id);

//! Throws velmora::Error with `not_found_text` when no row of that kind has the id.
void require(db::Connection& connection, Kind kind, std::int64_t id);

}  // namespace velmora::known_ids
