// What an input's calls answered, for the replay's check that each input
// answers alike whatever ran before it: a harness that keeps its session or
// machine from one input to the next passes the answers it gets (results,
// output buffers) to Observe, and the replay runs every input twice, in
// opposite orders, comparing what each observed. An input that answers
// otherwise the second time met what an earlier input left behind.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kelpfuzz {

void Observe(const void* bytes, size_t size);
template <class T>
void ObserveValue(const T& value) {
  Observe(&value, sizeof value);
}
// The digest of what was observed since the last call, and a fresh start.
uint64_t TakeObservations();

}  // namespace kelpfuzz
