#pragma once
// The window icon as PNG bytes, embedded at build time from packaging/linux/icons.

#include <cstddef>

namespace velmora::shell {

extern const unsigned char kWindowIconPng[];
extern const std::size_t kWindowIconPngSize;

}  // namespace velmora::shell
