/*
 * Builds its answer from two constant strings, in HealthStatus field order.
 */
#include "commands/health.hpp"

namespace velmora {

HealthStatus health_check() { return {"velmora-desktop", "ok"}; }

}  // namespace velmora
