#pragma once
// The stored orders' states read again by the one reader of status words
// (order_status.hpp), when a migration has asked for it: a rule changed in C++ is a rule
// re-applied to every stored row, never a frozen SQL copy of it.

#include "core/database/connection.hpp"

namespace velmora::orders {

//! When the database owes it (`pending_rederivations` names 'order_states'), derives
//! every stored order's `order_state` from its status word and its lines' (an order whose
//! every line is closed is closed), moves the invoice status of an order without an
//! issued invoice to what that state says (an order open again goes back to its draft or
//! to pending), and clears the debt, in one write transaction. Does nothing otherwise.
void rederive_stored_order_states(const db::Pool& pool);

}  // namespace velmora::orders
