// The public fields of the device mode (orientation, paper, scale, copies,
// source, resolution, colour, duplex ...): what an application hands in is
// taken field by field only where dmFields selects it and the model accepts
// it; everything else gets the description default or the driver constant.
#pragma once

#include "common/context/feature_modules.h"
#include "platform/win32.h"

struct DriverContext;

namespace dm {

// dmFields bits the public-field code reads and writes.
inline constexpr DWORD kFieldOrientation = 0x1;
inline constexpr DWORD kFieldPaperSize = 0x2;
inline constexpr DWORD kFieldPaperLength = 0x4;
inline constexpr DWORD kFieldPaperWidth = 0x8;
inline constexpr DWORD kFieldScale = 0x10;
inline constexpr DWORD kFieldCopies = 0x100;
inline constexpr DWORD kFieldDefaultSource = 0x200;
inline constexpr DWORD kFieldPrintQuality = 0x400;
inline constexpr DWORD kFieldColor = 0x800;
inline constexpr DWORD kFieldDuplex = 0x1000;
inline constexpr DWORD kFieldYResolution = 0x2000;
inline constexpr DWORD kFieldTTOption = 0x4000;
inline constexpr DWORD kFieldCollate = 0x8000;
inline constexpr DWORD kFieldFormName = 0x10000;
inline constexpr DWORD kFieldIcmMethod = 0x800000;
inline constexpr DWORD kFieldIcmIntent = 0x1000000;
inline constexpr DWORD kFieldMediaType = 0x2000000;
inline constexpr DWORD kFieldDitherType = 0x4000000;

// The public field offsets (kOffOrientation, ...) are in devmode_layout.h.
inline constexpr DWORD kNameChars = 32;  // dmDeviceName and dmFormName, terminator included

}  // namespace dm

// The public fields send kEventOptionDefault (block DmOptionDefaultEvent: a
// module may replace the value by the option's description default) and
// kEventFreeSizeTaken (block: the working device mode).

// Brings the public fields of the incoming device mode `in` (its public part
// and dmFields came from outside) into the working device mode `w`, the
// context's own. Nothing for a null `w` or `in`.
void DmMergePublicFields(BYTE* w, const BYTE* in, DriverContext* ctx);
// The print-quality step of the merge, with the destination resolution.
void DmApplyPrintQuality(BYTE* w, const BYTE* in, DriverContext* ctx);
// Checks every public field of the context's device mode against the
// description, in field order, and replaces what it does not support.
void DmCheckPublicFields(DriverContext* ctx);
// The same checks on a device mode of the context (its options are read from
// the context).
void DmCheckPublicFieldsOf(BYTE* devmode, DriverContext* ctx);
// The free size (kdmPaperFreeSizeLength and -Width) of a page length and
// width in 0.1 mm, as a merge takes it from explicit extents.
void DmStoreFreeSize(DriverContext* ctx, LONG length, LONG width);
// The free size of the device mode `w` (the context's) whose paper is a
// custom code with both extents, a stored size's too, taken from the
// extents as the rendering library's merge takes it: a device mode the
// driver hands out holds the free size its print has.
void DmFreeSizeFollowsPage(const BYTE* w, DriverContext* ctx);
// The name of the spooler's built-in form of a paper code (DMPAPER_LETTER:
// "Letter", DMPAPER_A4: "A4" ...); null for a code without a built-in form of
// the model's papers (custom and user sizes among them). The form name of a
// device mode follows its paper code with it.
const WCHAR* DmFormNameOfPaper(DWORD code);
// Whether sorting can be chosen: the selectable values of kdmSortType are
// some, and not the value 0 alone.
bool DmIsSortSelectable(DriverContext* ctx);
