#pragma once
// The adapter of every marketplace code other than "trendyol" and "pazarama": a plain
// JSON API whose paths, methods and answer paths come from the account's settings, with
// a fixed one-category, one-brand catalogue that never reads the settings, and no batch
// results.

#include "core/marketplaces/plain_adapter.hpp"

namespace velmora::marketplace {

extern const PlainAdapterProfile kGenericProfile;

class GenericAdapter final : public PlainAdapter {
public:
    GenericAdapter() : PlainAdapter(kGenericProfile) {}
};

}  // namespace velmora::marketplace
