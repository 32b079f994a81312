// The API version, the current level, the per-level id limits, the fixed
// support lists, the support bitmaps and the load-share table: process-wide
// state of the driver-query interface, each value read and written
// atomically so that two threads never see a torn value.
#include <atomic>

#include "exclude/query/query_session.h"

namespace {

std::atomic<int> g_version{kQryNewestLevel};
std::atomic<int> g_level{kQryInitialLevel};

// {status low, status high, capability low, capability high} by level 0-17.
// Row 17 is never read: levels are clamped to 0-16.
constexpr DWORD kLimits[18][4] = {
    {0, 0, 0, 0},        {35, 35, 55, 55},     {35, 35, 56, 56},   {35, 35, 56, 56},    {36, 36, 57, 57},
    {36, 36, 57, 57},    {45, 264, 69, 275},   {46, 264, 70, 275}, {47, 264, 71, 275},  {47, 264, 71, 275},
    {54, 269, 83, 282},  {56, 269, 86, 282},   {60, 269, 92, 282}, {67, 269, 100, 282}, {72, 269, 117, 282},
    {78, 269, 123, 282}, {126, 269, 127, 282}, {0, 0, 0, 0}};

int Clamp(int level) { return level < 0 ? 0 : level > kQryNewestLevel ? kQryNewestLevel : level; }

// The bitmaps as eight 64-bit words each, byte 0 in the top byte of word 0.
std::atomic<UINT64> g_bitmaps[2][kQryBitmapBytes / 8];

void Store(int kind, const BYTE* bits) {
  for (int w = 0; w < kQryBitmapBytes / 8; ++w) {
    UINT64 v = 0;
    for (int b = 0; b < 8; ++b) v = (v << 8) | bits[w * 8 + b];
    g_bitmaps[kind][w].store(v);
  }
}

void SetRange(BYTE* bits, DWORD first, DWORD last) {
  for (DWORD id = first; id <= last; ++id) QryBitSet(bits, id);
}

struct LoadShareState {
  int value;
  int kind;
  std::atomic<int> usable;
};
LoadShareState g_loadShare[kQryLoadShareRows] = {{0, 0, {0}},  {0, 16, {0}}, {1, 1, {0}},
                                                 {1, 17, {0}}, {2, 2, {0}},  {3, 18, {0}}};

}  // namespace

int QryApiVersion() { return g_version.load(); }
int QryCurrentLevel() { return g_level.load(); }
void QrySetCurrentLevel(int level) { g_level.store(level); }
void QrySetApiVersion(int version) { g_version.store(version); }

DWORD QryStatusIdLimitAt(int level, int selector) { return kLimits[Clamp(level)][selector == 0 ? 0 : 1]; }
DWORD QryCapIdLimitAt(int level, int selector) {
  if (selector != 0 && selector != 1) return 1;
  return kLimits[Clamp(level)][selector == 0 ? 2 : 3];
}
DWORD QryStatusIdLimit(int selector) { return QryStatusIdLimitAt(QryCurrentLevel(), selector); }
DWORD QryCapIdLimit(int selector) { return QryCapIdLimitAt(QryCurrentLevel(), selector); }

int QryCapIdExistsAt(DWORD id, int level) {
  if (id == kQryCapAllLevelsId) return 1;
  if (id >= 1 && id <= QryCapIdLimitAt(level, 0) && id <= kQryCapLastLow) return 1;
  return id >= kQryHighIdBase && id <= QryCapIdLimitAt(level, 1) && id <= kQryCapLastHigh ? 1 : 0;
}

int QryStatusIdExistsAt(DWORD id, int level) {
  if (id >= 1 && id <= QryStatusIdLimitAt(level, 0) && id <= kQryStatusLastLow) return 1;
  return id >= kQryHighIdBase && id <= QryStatusIdLimitAt(level, 1) && id <= kQryStatusLastHigh ? 1 : 0;
}

int QryCapRowEnabled(DWORD id) { return id == 58 || id == 59 || id == 68 ? 0 : 1; }
int QryStatusRowEnabled(DWORD id) { return id == 37 || id == 44 ? 0 : 1; }

void QryGetFixedSupportBits(int kind, BYTE* out) {
  if (!out) return;
  for (int i = 0; i < kQryBitmapBytes; ++i) out[i] = 0;
  // Both feature switches (0 and 1) are on in every build of this library,
  // so the ids they gate are listed.
  if (kind == kQryCapabilities) {
    SetRange(out, 1, 57);
    SetRange(out, 60, 67);
    SetRange(out, 69, 127);
    SetRange(out, 257, 272);
    SetRange(out, 274, 282);
  } else {
    SetRange(out, 1, 36);
    SetRange(out, 38, 43);
    SetRange(out, 45, 79);
    SetRange(out, 257, 262);
    SetRange(out, 264, 269);
  }
}

void QryBuildSupportBitmaps(int level) {
  BYTE fixed[kQryBitmapBytes];
  BYTE bits[kQryBitmapBytes];
  QryGetFixedSupportBits(kQryCapabilities, fixed);
  for (BYTE& b : bits) b = 0;
  for (DWORD id = 1; id <= kQryCapLastHigh; ++id)
    if (QryCapIdExistsAt(id, level) && QryCapRowEnabled(id) && QryBitTest(fixed, id)) QryBitSet(bits, id);
  Store(kQryCapabilities, bits);
  QryGetFixedSupportBits(kQryStatusItems, fixed);
  for (BYTE& b : bits) b = 0;
  for (DWORD id = 1; id <= kQryStatusLastHigh; ++id)
    if (QryStatusIdExistsAt(id, level) && QryStatusRowEnabled(id) && QryBitTest(fixed, id))
      QryBitSet(bits, id);
  Store(kQryStatusItems, bits);
}

void QryGetSupportBitmap(int kind, BYTE* out) {
  if (!out || (kind != kQryCapabilities && kind != kQryStatusItems)) return;
  for (int w = 0; w < kQryBitmapBytes / 8; ++w) {
    const UINT64 v = g_bitmaps[kind][w].load();
    for (int b = 0; b < 8; ++b) out[w * 8 + b] = static_cast<BYTE>(v >> (56 - 8 * b));
  }
}

int QryIsSupported(int kind, DWORD id) {
  if (kind == kQryCapabilities && id == kQryCapAllLevelsId) return 1;
  if (kind != kQryCapabilities && kind != kQryStatusItems) return 0;
  if (id < 1 || id > kQryBitmapIds) return 0;
  const UINT64 word = g_bitmaps[kind][(id - 1) / 64].load();
  return (word >> (63 - (id - 1) % 64)) & 1 ? 1 : 0;
}

void QryGetLoadShareTable(QryLoadShareRow* out) {
  if (!out) return;
  for (int i = 0; i < kQryLoadShareRows; ++i)
    out[i] = {g_loadShare[i].value, g_loadShare[i].kind, g_loadShare[i].usable.load()};
}

void QryResetLoadShareTable() {
  for (auto& row : g_loadShare) row.usable.store(0);
}

// Marks the row of `kind` usable (never back to unusable).
void QryMarkLoadShareUsable(int kind) {
  for (auto& row : g_loadShare)
    if (row.kind == kind) row.usable.store(1);
}
