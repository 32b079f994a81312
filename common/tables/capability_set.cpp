/*
 * Answers feature queries from constants fixed at compile time, so the results never change during
 * a run.
 */
#include "common/tables/capability_set.h"

namespace {
constexpr CapabilitySet kCapabilities = {{1u << kCapServerSyncQmbidi, 0, 0, 0}};
constexpr BOOL kStaticSwitches[8] = {1, 0, 0, 0, 0, 0, 0, 0};
}  // namespace

const CapabilitySet* TblGetCapabilitySet() { return &kCapabilities; }

bool CtxHasCapability(UINT bit) {
  if (bit >= 128) return false;
  // Bit 37 is bit 5 of word 1; the check above keeps the index within the four words.
  return (kCapabilities.words[bit / 32] >> (bit % 32)) & 1u;
}

bool CtxHasCapability15() { return CtxHasCapability(kCapCustomSizeTableStep); }

BOOL CtxJobControlEnabled() { return TRUE; }
BOOL CtxUserCodeProviderEnabled() { return FALSE; }

BOOL CtxIsStaticSwitchOn(UINT n) { return n >= 1 && n <= 8 ? kStaticSwitches[n - 1] : FALSE; }
