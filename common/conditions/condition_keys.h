// The options that the built-in judge conditions read, through a per-context
// cache of key-record pointers (ContextWorkArea::condKeys). A getter finds its
// key on the first read and keeps the pointer in its slot; later reads are one
// typed load. Getters whose key depends on the model pick it on that first
// read, and the slot pins it for the context's life.
//
// The slots point into the context's own copy of the key table, which lives
// exactly as long as the context; nothing may reallocate that copy while the
// context exists.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "platform/win32.h"

struct DriverContext;

enum CondKey : uint8_t {
  // page
  kCkOrientation,
  kCkDefaultSource,
  // insert trays (source codes)
  kCkCoverInputTray,
  kCkMPInputTray,
  // finishing
  kCkFuncSelectStaple,
  kCkStapleType,
  kCkFuncSelectPunch,
  kCkPunchType,
  // layout
  kCkFuncSelectNup,
  kCkNupType,
  kCkFuncSelectDuplex,
  kCkDuplexType,
  // tray papers
  kCkTray1Paper,
  kCkTray2Paper,
  kCkTray3Paper,
  kCkTray4Paper,
  kCkTray5Paper,  // by model
  kCkTray6Paper,
  kCkTray7Paper,
  kCkLctPaper,
  kCkManualPaper,
  kCkMultiPaper,
  kCkExt1Paper,
  // tray feed bits (0 short edge first, 1 long edge first)
  kCkTray1Feed,
  kCkTray2Feed,
  kCkTray3Feed,
  kCkTray4Feed,
  kCkTray5Feed,  // by model
  kCkTray6Feed,
  kCkTray7Feed,
  kCkLctFeed,
  kCkManualFeed,
  kCkMultiFeed,
  kCkExt1Feed,
  // tray locks
  kCkTray1Lock,
  kCkTray2Lock,
  kCkTray3Lock,
  kCkTray4Lock,
  kCkTray5Lock,  // by model
  kCkTray6Lock,
  kCkTray7Lock,
  kCkLctLock,
  kCkManualLock,
  kCkMultiLock,
  // installed sources
  kCkSourceManual,
  kCkSourceMulti,
  kCkSourceLct1,
  // installed finisher: Fin2000 family
  kCkFin2000,
  kCkFin2000NA,
  kCkFin2000EU,
  kCkFin2000NE,
  kCkFin2000NoPunch,
  // Fin3000 family
  kCkFin3000,
  kCkFin3000NA2,
  kCkFin3000EU2,
  kCkFin3000NA3,
  kCkFin3000NoPunch,
  // single-key families
  kCkFin1000,
  kCkFinBF,
  kCkFin500,
  kCkFinRook,
  // FIN1 family
  kCkFinMF,
  kCkFIN1NA,
  kCkFIN1EU,
  kCkFIN1NE,
  kCkFIN1NoPunch,
  // FIN2 family: the keys depend on the model
  kCkFin2FamNA,
  kCkFin2FamEU,
  kCkFin2FamNE,
  kCkFin2FamNoPunch,
  // Fin50 family
  kCkFin50,
  kCkFIN2NA,
  kCkFIN2EU,
  kCkFIN2NE,
  kCkFIN2NoPunch,
  // Fin100 family
  kCkFin100,
  kCkFIN3NA,
  kCkFIN3EU,
  kCkFIN3NE,
  kCkFIN3NoPunch,
  // Tavelund family
  kCkTavFin1Dom,
  kCkTavFIN4NA2,
  kCkTavFIN4EU,
  kCkTavFIN4NE,
  kCkTavFIN4NoPunch,
  kCkTavFin2Dom,
  // Fin1Dom family
  kCkFin1Dom,
  kCkFIN4NA2,
  kCkFIN4EU,
  kCkFIN4NE,
  kCkFIN4NoPunch,
  kCondKeyCount
};

// The model id of the context (driver constant 36) and its driver type (37).
DWORD CondModelId(const DriverContext* ctx);
DWORD CondDriverType(const DriverContext* ctx);

// The option id a getter reads on this context's model.
WORD CondKeyOptionId(const DriverContext* ctx, CondKey key);

// The raw stored value of a getter's option (OptLoadRaw), through the cache.
UINT64 CondGet(DriverContext* ctx, CondKey key);
// The low 16 bits, as the conditions compare tray, paper and type codes.
inline WORD CondGet16(DriverContext* ctx, CondKey key) { return static_cast<WORD>(CondGet(ctx, key)); }
inline bool CondIsSet(DriverContext* ctx, CondKey key) { return CondGet(ctx, key) != 0; }
// Whether any of the keys is set, tested in order, stopping at the first.
inline bool CondAnySet(DriverContext* ctx, std::initializer_list<CondKey> keys) {
  for (CondKey k : keys)
    if (CondIsSet(ctx, k)) return true;
  return false;
}

// OptGetRaw without the key-record out-parameter: the uncached reads.
UINT64 CondOptGetRaw(DriverContext* ctx, WORD id);
