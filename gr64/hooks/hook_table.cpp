/*
 * Answers the graphics engine's question of which driver functions it may call. A constant table
 * pairs each interface index with its hook, and the enable step hands out that table's address and
 * row count in the caller's record. The engine therefore reads the table itself, and no copy is
 * made. The first successful enable also creates the process's locks, guarded by an atomic flag.
 */
#include <atomic>

#include "common/sys/locks.h"
#include "gr64/hooks/hooks.h"

namespace {

template <class F>
PFN Fn(F f) {
  // The cast drops the hook's signature, so the compiler cannot notice a row that pairs an index
  // with the wrong function.
  return reinterpret_cast<PFN>(reinterpret_cast<void*>(f));
}

const DRVFN kHooks[kHookCount] = {
    {INDEX_DrvEnablePDEV, Fn(DrvEnablePDEV)},
    {INDEX_DrvDisablePDEV, Fn(DrvDisablePDEV)},
    {INDEX_DrvCompletePDEV, Fn(DrvCompletePDEV)},
    {INDEX_DrvResetPDEV, Fn(DrvResetPDEV)},
    {INDEX_DrvEnableSurface, Fn(DrvEnableSurface)},
    {INDEX_DrvDisableSurface, Fn(DrvDisableSurface)},
    {INDEX_DrvStartPage, Fn(DrvStartPage)},
    {INDEX_DrvSendPage, Fn(DrvSendPage)},
    {INDEX_DrvStartDoc, Fn(DrvStartDoc)},
    {INDEX_DrvEndDoc, Fn(DrvEndDoc)},
    {INDEX_DrvStartBanding, Fn(DrvStartBanding)},
    {INDEX_DrvNextBand, Fn(DrvNextBand)},
    {INDEX_DrvBitBlt, Fn(DrvBitBlt)},
    {INDEX_DrvStretchBlt, Fn(DrvStretchBlt)},
    {INDEX_DrvStrokePath, Fn(DrvStrokePath)},
    {INDEX_DrvFillPath, Fn(DrvFillPath)},
    {INDEX_DrvStrokeAndFillPath, Fn(DrvStrokeAndFillPath)},
    {INDEX_DrvRealizeBrush, Fn(DrvRealizeBrush)},
    {INDEX_DrvEscape, Fn(DrvEscape)},
    {INDEX_DrvGetGlyphMode, Fn(DrvGetGlyphMode)},
    {INDEX_DrvDitherColor, Fn(DrvDitherColor)},
    {INDEX_DrvCopyBits, Fn(DrvCopyBits)},
    {INDEX_DrvQueryFont, Fn(DrvQueryFont)},
    {INDEX_DrvQueryFontData, Fn(DrvQueryFontData)},
    {INDEX_DrvQueryFontTree, Fn(DrvQueryFontTree)},
    {INDEX_DrvIcmCreateColorTransform, Fn(DrvIcmCreateColorTransform)},
    {INDEX_DrvIcmDeleteColorTransform, Fn(DrvIcmDeleteColorTransform)},
    {INDEX_DrvStretchBltROP, Fn(DrvStretchBltROP)},
    {INDEX_DrvQueryAdvanceWidths, Fn(DrvQueryAdvanceWidths)},
    {INDEX_DrvTextOut, Fn(DrvTextOut)},
};

// Set just before the locks are made and not reset here.
std::atomic<bool> g_locks_made{false};

}  // namespace

const DRVFN* GrHookTable() { return kHooks; }

BOOL PdevFillEnableData(ULONG engineVersion, ULONG size, DRVENABLEDATA* data) {
  // The first version accepted is 0x30000. This test comes before the null check, so an old engine
  // gets ERROR_BAD_DRIVER_LEVEL even with a null record.
  if (engineVersion <= 0x2FFFF) {
    SetLastError(ERROR_BAD_DRIVER_LEVEL);
    return FALSE;
  }
  if (!data || size < sizeof(DRVENABLEDATA)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  data->iDriverVersion = kDriverVersion;
  data->c = kHookCount;
  data->pdrvfn = const_cast<DRVFN*>(kHooks);
  // The locks are made once per process; a second enable leaves them.
  bool expected = false;
  if (g_locks_made.compare_exchange_strong(expected, true)) SysInitLocks();
  return TRUE;
}
