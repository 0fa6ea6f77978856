#pragma once
// One place where the calls that may wait on another process (an HTTP request, the Secret
// Service) can be refused: the database layer installs a check that refuses them while the
// calling thread holds a write transaction, which they would keep open for as long as the
// peer takes. No check is installed by default; the test executables install it.

namespace velmora::blocking_calls {

//! Throws to refuse the call named by `what`; returns to let it run.
using Check = void (*)(const char* what);

//! Installs `check` (or none, with nullptr) for every thread.
void install(Check check);

//! Runs the installed check, if any, before the call named by `what`.
void check(const char* what);

}  // namespace velmora::blocking_calls
