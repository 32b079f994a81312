// Whether the page still fits the device at the chosen resolution, and the
// resolution to fall back to when it does not.
#pragma once

#include "platform/win32.h"

struct DriverContext;

inline constexpr DWORD kDotLimit = 30708;      // longest side in dots
inline constexpr DWORD kWideDotLimit = 32124;  // longest side in dots, load-share modes 0-2
inline constexpr WORD kFallbackResolution = 600;

// kdmDstPaperWidthDot and kdmDstPaperLengthDot both at most 30708 (unsigned).
bool CondIsOutPageWithinDots(DriverContext* ctx);
// The same two at most 32124 (unsigned).
bool CondIsOutPageWithinWideDots(DriverContext* ctx);
// kdmSrcPaperWidthDot and kdmSrcPaperLengthDot at most 32124 (unsigned).
bool CondIsSrcPageWithinWideDots(DriverContext* ctx);
// The source page after zoom (independent or uniform scales) or after the
// poster enlargement, both sides at most 30708, as signed numbers. The
// products are formed in 64 bits, so no scale overflows.
bool CondIsScaledPageWithinDots(DriverContext* ctx);

// What the fallback computation needs of the option synchronisation of the
// device mode (above the conditions); the assembly fills it
// (CondDefaultDevmodeSeam, in common/assembly/default_seams.cpp). The paper
// and output-paper steps go through DerPaperSyncSeam().
struct CondDevmodeSeam {
  // The resolution items from kdmDstResolutionW. Null: they stay as they are.
  void (*syncQualityFromDestRes)(DriverContext* ctx);
  // The resolution items from dmPrintQuality. Null: they stay as they are.
  void (*syncResolutionFromQuality)(DriverContext* ctx);
  // The paper dot sizes from dmPaperLength/dmPaperWidth. Null: they stay.
  void (*computePaperDots)(DriverContext* ctx);
};
CondDevmodeSeam& CondDevmodeSeamInUse();
CondDevmodeSeam CondDefaultDevmodeSeam();

// The fallback resolution: 0 when the page fits, else 600 (or the locked
// resolution when that is lower). destinationMode 1 works on
// kdmDstResolutionW, 0 on dmPrintQuality; lenient 1 lets a replaced value of
// at most the answer count as fitting, 0 only an equal one.
//
// With the resolution locked this stores the locked resolution into the
// settings. It re-derives the resolution items and paper sizes to answer; in
// mode 0 (the resolver, the print-quality merge) they stay, in mode 1 (the
// judge condition 835) the device mode is put back as it was, apart from the
// locked resolution, so that testing a value does not rewrite the settings.
WORD CondComputeFallbackResolution(DriverContext* ctx, int destinationMode, int lenient);
// Mode 0, exact compare.
WORD CondGetFallbackResolution(DriverContext* ctx);
// Mode 1, lenient compare (condition 835).
WORD CondGetFallbackResolutionLenient(DriverContext* ctx);
