#pragma once
// Links between a marketplace listing and a local product (and variant): the table kept
// present on demand, the links an account sees, and the choice of the first usable id.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "core/database/connection.hpp"
#include "records/rows/shared_rows.hpp"

namespace velmora::marketplace {

//! Creates `marketplace_variant_links` and its four indexes when missing, each as its
//! own statement, exactly as the profile migration does (without the live-snapshot
//! columns); changes nothing on a migrated database.
void ensure_variant_links_table(db::Connection& connection);

//! The links of the marketplace made with `account_id` or with no account, newest
//! update first (higher id on ties), at most 500; links whose product is gone are left out.
std::vector<MarketplaceVariantLinkRow> load_marketplace_variant_links(db::Connection& connection,
                                                                      std::int64_t marketplace_id,
                                                                      std::int64_t account_id);

//! The first entry that is present and not blank, trimmed; none when there is none.
std::optional<std::string> first_non_empty_in_list(std::initializer_list<std::optional<std::string>> entries);

}  // namespace velmora::marketplace
