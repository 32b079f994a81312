/*
 * Folds observed bytes into one running hash, shared by all callers, that taking it resets.
 */
#include "fuzz/observe.h"

namespace kelpfuzz {
namespace {

constexpr uint64_t kStart = 14695981039346656037ull;  // FNV-1a
uint64_t g_digest = kStart;

}  // namespace

void Observe(const void* bytes, size_t size) {
  const auto* b = static_cast<const unsigned char*>(bytes);
  for (size_t i = 0; i < size; ++i) g_digest = (g_digest ^ b[i]) * 1099511628211ull;
  // Mixing in the length separates "ab", "c" from "a", "bc", and makes an empty call count.
  g_digest = (g_digest ^ size) * 1099511628211ull;
}

uint64_t TakeObservations() {
  const uint64_t d = g_digest;
  g_digest = kStart;
  return d;
}

}  // namespace kelpfuzz
