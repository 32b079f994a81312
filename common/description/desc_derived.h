// What the libraries work out from a compiled description once and keep
// beside it: the block itself is only read (and may be shared by every
// context and thread of the process), so answers that depend on the
// description alone, asked again on every call, are kept here instead, one
// slot per kind, built by the first caller that asks and freed with the block
// (DescFreeBlock).
#pragma once

#include "platform/win32.h"

struct CompiledDescription;
struct DriverContext;

enum class DescDerivedKind : int {
  kTransactIds,      // the options whose node carries a first transact (common/rules)
  kDescribedValues,  // the vocabulary's values the description offers (common/devmode)
  kRulePrograms,     // the rule programs in the evaluator's own form (common/rules)
  kCount,
};

// How a kind is made and freed. `build` reads the context's description (and
// the driver's static tables) only; it must not ask for derived data itself.
// Null from `build`: nothing is kept (no memory), the next call tries again.
struct DescDerivedOps {
  void* (*build)(DriverContext* ctx);
  void (*release)(void* data);
};

// The kind's data for the context's description, built on first use; null
// without a description, when `build` gave none, or when the process already
// keeps derived data for 64 other blocks. Threads asking at once get one
// build; a lookup takes no lock. The data stays valid while the block lives.
const void* DescGetDerived(DriverContext* ctx, DescDerivedKind kind, const DescDerivedOps& ops);

// Frees what was derived from the block (called when the block is freed, so
// that a new block at the same address starts with nothing).
void DescDropDerived(const CompiledDescription* block);
