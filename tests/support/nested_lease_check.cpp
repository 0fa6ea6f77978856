// Linked into every test executable: a command or job that asks a pool for a second
// connection while it holds one, or calls a peer inside a write transaction, fails its
// test at once instead of hanging under load.
#include "core/database/lease_check.hpp"

namespace {

const bool kNestedLeasesRefused = [] {
    velmora::db::refuse_nested_leases(true);
    velmora::db::refuse_blocking_calls_in_write_transactions(true);
    return true;
}();

}  // namespace
