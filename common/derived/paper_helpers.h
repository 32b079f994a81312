// The paper answers derived from several keys: the region's standard size,
// the fit to it, the paper the job is printed on, and the follow-up of a
// paper change.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// Whether the letter sizes are the region's: kdmDriverType and kdmLocaleID
// both non-zero, inverted when kdmHiddenFunc16 holds 1.
BOOL OptIsLetterRegion(DriverContext* ctx);
// The region's standard paper: Letter (1) or A4 (9) when the feature modules
// answer event 54 with 1, else Tabloid (3) or A3 (8).
DWORD OptGetStandardPaperSize(DriverContext* ctx);
// Whether the page is fitted to the standard size (see the definition for the
// switches it needs).
BOOL OptCheckFitToStandardSize(DriverContext* ctx);
// The paper the job is printed on.
DWORD OptGetOutputPaperSize(DriverContext* ctx);
// Whether the region's list of sizes that fit the standard size holds the paper.
BOOL TblPaperInRegionList(DriverContext* ctx, DWORD paper);

// What the paper follow-up needs of the device mode and the custom sizes
// (above this folder); the assembly fills it (DerDefaultPaperSyncSeam, in
// common/assembly/default_seams.cpp).
struct PaperSyncSeam {
  // The paper applied to the source-paper keys, with the landscape swap of
  // custom sizes. Null: the source-paper keys stay as they are.
  void (*applyPaperSize)(DriverContext* ctx, DWORD paper);
  // The output paper applied to the destination-paper keys. Null: they stay.
  void (*applyOutPaperSize)(DriverContext* ctx, DWORD paper);
  // A stored custom size loaded into the work keys. Null: nothing is loaded.
  void (*loadCustomSize)(DriverContext* ctx, int slot);
};
PaperSyncSeam& DerPaperSyncSeam();
PaperSyncSeam DerDefaultPaperSyncSeam();

// Kinds of follow-up.
inline constexpr int kPaperSyncChanged = 1;       // the paper changed
inline constexpr int kPaperSyncCustomSource = 3;  // load the custom size of dmPaperSize
inline constexpr int kPaperSyncCustomOutput = 4;  // load the custom size of kdmOutPaperSize
// Keeps the paper keys consistent after a change.
void OptSyncPaperKeys(DriverContext* ctx, int kind);
// The scale step of a paper change: with a standard output size or fit to
// paper, both scale keys take the smaller of the two size ratios in per cent;
// with the page's own size and no scaling, 100. Nothing changes while a
// source dimension is 0 (no ratio exists).
void DerSyncFitScale(DriverContext* ctx);
