#pragma once
// The Pazarama adapter: the shared live operations with Pazarama's default paths, its
// demo catalogue and previews when not live, and no batch results.

#include "core/marketplaces/plain_adapter.hpp"

namespace velmora::marketplace {

extern const PlainAdapterProfile kPazaramaProfile;

class PazaramaAdapter final : public PlainAdapter {
public:
    PazaramaAdapter() : PlainAdapter(kPazaramaProfile) {}
};

}  // namespace velmora::marketplace
