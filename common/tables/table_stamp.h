// A digest of the static tables that a compiled model description is built
// against, so that a stored compiled description (the cache file) can tell a
// driver whose tables differ from the one that wrote it.
#pragma once

#include <cstddef>
#include <cstdint>

// A 64-bit hash of bytes, chained: the hash of a and then b is
// TblHash(TblHash(kTblHashSeed, a), b). Not for secrets: it tells files apart.
constexpr uint64_t kTblHashSeed = 0x4B454C5054424C31ull;
uint64_t TblHash(uint64_t h, const void* bytes, size_t size);

// The digest of the static tables a description is compiled against: every
// option key's id, symbol, type code and offset, and every record of the NAME,
// value-symbol, resource-symbol and message tables (names and numbers).
// Computed once per process.
uint64_t TblBuildStamp();
