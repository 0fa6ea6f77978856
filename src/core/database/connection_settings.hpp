#pragma once
// Settings every pool connection runs that the benchmarks' bare connections share.

namespace velmora::db {

//! The page cache settings every connection runs after its journal pragmas.
extern const char* const kConnectionCachePragmas;

}  // namespace velmora::db
