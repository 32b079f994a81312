// The public fields of the device mode and the private options describe the
// same job twice (dmDuplex and kdmFuncSelectDuplex/kdmDuplexType, dmPaperSize
// and the paper dot sizes, dmPrintQuality and the destination resolution,
// dmMediaType and kdmMediaType). These keep the two in step both ways: the
// merged public fields become option values, and the options rebuild the
// public fields and the derived paper items.
//
// The device mode `w` these take is the context's own working device mode;
// options are stored into the context's settings.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// The feature-module action the synchronisation sends once the public fields
// are applied (its events are CtxEvent's).
inline constexpr WORD kActionPublicApplied = 124;

// What the synchronisation needs of the stored lists above it. The assembly
// fills the table (DmDefaultSyncSeams, in common/assembly/default_seams.cpp);
// tests may swap entries and put them back.
struct DmSyncSeams {
  // Loads the stored quality entry that the user print macro names
  // (kdmUseUserMacro with kdmUserPrintMacro 32-39 or 160). Null: the quality
  // items stay as merged.
  void (*applyQualityMacro)(DriverContext* ctx);
  // Loads stamp entry `id` into the watermark items again (stored stamps).
  // Null: the watermark items stay as merged.
  void (*reloadStamp)(DriverContext* ctx, WORD id);
  // A stored custom size's width and length (1/1200 inch) by its code
  // 384-393; FALSE when there is none. Null: a stored size code selects no
  // output paper.
  BOOL (*storedCustomSize)(DriverContext* ctx, WORD code, DWORD* width, DWORD* length);
};
DmSyncSeams& DmSyncSeamsInUse();
DmSyncSeams DmDefaultSyncSeams();

// The merged public fields of `in` (the incoming copy) into option values of
// the context, ending with validation pass 2. Nothing when either is null.
void DmApplyPublicToOptions(BYTE* w, const BYTE* in, DriverContext* ctx);
// The public fields from the options: paper, duplex, media type.
void DmSyncPublicFromOptions(BYTE* w, DriverContext* ctx, int mode);
// The paper items and environment bytes from the options (mode 1 when
// defaults are built; modes 1, 3 and 4 also build the kdmOther default).
void DmSyncPaperFromOptions(BYTE* w, DriverContext* ctx, int mode);
// dmDuplex from kdmFuncSelectDuplex and kdmDuplexType; dmMediaType from
// kdmMediaType.
void DmSetDuplexFromOptions(BYTE* w, DriverContext* ctx);
void DmSetMediaTypeFromOptions(BYTE* w, DriverContext* ctx);
// dmYResolution and the destination resolution from dmPrintQuality; the
// reverse from kdmDstResolutionW.
void DmSyncResolutionFromQuality(BYTE* w, DriverContext* ctx);
void DmSyncQualityFromDestRes(BYTE* w, DriverContext* ctx);
// Loads the quality entry of the user print macro (through DmSyncSeams).
void DmApplyQualityMacro(DriverContext* ctx);
// Feature-module events 11 and 13.
void DmRaiseEvent11(DriverContext* ctx);
void DmRaiseEvent13(DriverContext* ctx);
// The first transact of the option's description node when the key and the
// node exist; the dialog id a dialog action named, else 0.
WORD RuleRunOptionTransactById(DriverContext* ctx, WORD optionId);

// The paper step that ends a merge without a rebuild of the public fields: a
// user-defined dmPaperSize becomes the source custom size, then the
// destination paper items follow kdmOutPaperSize.
void DmApplyPaperAfterMerge(DriverContext* ctx);

// The resolution and print-quality items.
LONG DmGetPrintQualityItem(DriverContext* ctx);
LONG DmGetDestResolutionW(DriverContext* ctx);
LONG DmGetDestResolutionH(DriverContext* ctx);
void DmSetPrintQualityItem(DriverContext* ctx, LONG value);
void DmSetYResolutionItem(DriverContext* ctx, LONG value);
void DmSetDestResolutionW(DriverContext* ctx, LONG value);
void DmSetDestResolutionH(DriverContext* ctx, LONG value);
// The resolution override of the built-in conditions: always 0.
DWORD DmGetResolutionOverride(DriverContext* ctx);
// Copies at most size - 1 bytes of 8-bit text and terminates; nothing for a
// size of 0.
void DmStrncpy(char* out, const char* text, size_t size);

// The duplex value lists of the synchronisation (kdmDuplexType values that
// bind along the long edge of a portrait sheet, list 0, and along its short
// edge, list 1).
bool DmDuplexBindsLongEdge(DWORD type);
