// Sixteen bytes at a time: the block the output path looks through text
// with (std::experimental::simd, which compilers turn into vector
// instructions where the machine has them, and into plain loops where it
// has not).
#pragma once

#include <cstdint>
#include <experimental/simd>

namespace platform {

using ByteBlock = std::experimental::fixed_size_simd<uint8_t, 16>;
using ByteMask = ByteBlock::mask_type;

inline ByteBlock LoadBlock(const uint8_t* bytes) {
  return ByteBlock(bytes, std::experimental::element_aligned);
}

// The index of the first byte the mask marks, 16 for none.
inline int FirstMarked(const ByteMask& mask) {
  return std::experimental::any_of(mask) ? std::experimental::find_first_set(mask) : 16;
}

}  // namespace platform
