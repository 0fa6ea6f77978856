#pragma once
// A guard against the pool's one way of hanging: a thread that holds a lease of a pool and
// asks the same pool for another waits on itself once every connection is leased, so four
// such callers wait on each other until the acquire time-out. With the check on, such a
// second lease is refused at once, whether the pool is busy or not.

namespace velmora::db {

//! Turns the check on or off for every pool of the process. Off by default; the test
//! executables turn it on, so a nested lease fails the test that reaches it.
void refuse_nested_leases(bool on);

//! Lets the current thread hold several leases of one pool while it lives: for tests that
//! fill a pool or hold a write lock on purpose.
class NestedLeasesAllowed {
public:
    NestedLeasesAllowed();
    ~NestedLeasesAllowed();
    NestedLeasesAllowed(const NestedLeasesAllowed&) = delete;
    NestedLeasesAllowed& operator=(const NestedLeasesAllowed&) = delete;
};

}  // namespace velmora::db
