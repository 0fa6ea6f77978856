#pragma once
// The built-in supplier "Manuel Ürün" and source "Manuel Giriş" that hand-made products
// and the kept products of a deleted source belong to, made on first use.

#include <cstdint>
#include <string>

#include "core/database/connection.hpp"

namespace velmora {

struct ManualOrigin {
    std::int64_t supplier_id = 0;
    std::int64_t source_id = 0;
};

//! The ids of the manual supplier (`code` `manual`) and the manual source (`source_type`
//! `manual`, named "Manuel Giriş"), inserting either when missing with `now` as its time
//! stamps. Runs on the caller's open transaction.
ManualOrigin find_or_create_manual_origin(db::Connection& connection, const std::string& now);

}  // namespace velmora
