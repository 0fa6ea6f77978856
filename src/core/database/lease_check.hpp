#pragma once
// Guards against the pool's ways of hanging. A thread that holds a lease of a pool and asks
// the same pool for another waits on itself once every connection is leased, so four such
// callers wait on each other until the acquire time-out; with the check on, such a second
// lease is refused at once, whether the pool is busy or not. A write transaction held over
// a peer's answer keeps every other writer waiting for as long as the peer takes.

namespace velmora::db {

//! Turns the refusal on or off for every pool of the process. Off by default: the shipped
//! application lets such a lease wait and writes one line on stderr naming the code that
//! asked (once per place, no values); the test executables turn the refusal on, so a
//! nested lease fails the test that reaches it.
void refuse_nested_leases(bool on);

//! Turns on or off, for every thread, the refusal of an HTTP request or a Secret Service
//! call made while the calling thread holds a write transaction. Off by default: the call
//! goes ahead with one line on stderr naming the code that opened the transaction (once
//! per place); the test executables turn the refusal on.
void refuse_blocking_calls_in_write_transactions(bool on);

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
