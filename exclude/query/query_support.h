// Support operations of the driver-query interface shared by the device-mode
// refresh, the capabilities and the status items: option presence and
// usability, value lists, numeric limits, the session kind, fonts, file
// names and paths, user information through the job-control plug-in, and
// the colour-profile and chapter operations.
#pragma once

#include "platform/win32.h"

struct DriverContext;
struct DescOptionNode;

// --- Option availability -----------------------------------------------------------

// 1 when the option has a description node whose type is not unknown.
int DescIsOptionPresent(WORD optionId, DriverContext* ctx);
// The rule node of an option: the node of its fixed dialog control when the
// dialog shows it, else the option's own description node.
const DescOptionNode* QryFindOptionNode(WORD optionId, DriverContext* ctx);
// Mode bit 1: the value (0 = the option) is not disabled; bit 2: not hidden.
int QryIsItemAvailable(WORD optionId, WORD value, int mode, DriverContext* ctx);
int QryIsOptionUsable(WORD optionId, DriverContext* ctx);
int QryIsOptionUsableInDialog(WORD optionId, WORD dialogId, DriverContext* ctx);
int QryIsDialogItemUsable(WORD dialogId, WORD controlId, int mode, DriverContext* ctx);
// 1 when stamp 256's section of the model INI holds a kdmWmKind value.
int QryWorkingStampPresent(DriverContext* ctx);

// --- Fonts ---------------------------------------------------------------------------

// 1 when a TrueType font family of that face (8-bit text, at most 32
// characters compared) is installed: the families of the desktop's device
// context, without vertical faces ("@..."); 0 without a device context.
int QryCheckFontName(const char* face);

// --- Value lists ---------------------------------------------------------------------

// Count of a pick-one option's values its rules leave enabled, writing each
// value's 32-bit public code when `out` is given (room for the count); -1
// when there is no list or nothing is left.
int QryEnabledValueIds(WORD optionId, INT32* out, DriverContext* ctx);
// Count of all values (filter bit 1: only those neither disabled nor
// hidden) with their 16-bit public codes, or their names in fixed slots of
// `slotChars` characters; -1 as above.
int QryValueIds(WORD optionId, WORD* out, int filter, DriverContext* ctx);
int QryValueNames(WORD optionId, WCHAR* out, int slotChars, int filter, DriverContext* ctx);

// --- Numeric limits ------------------------------------------------------------------

// The minimum and maximum of a numeric option's range; 1, or 0 when the
// option is not numeric or has no range.
int QryNumericRange(WORD optionId, LONG* minimum, LONG* maximum, DriverContext* ctx);
// Pairs over two options (first the horizontal/odd/inside one); 1, or 0 when
// every output is null or an option asked for has no numeric range.
int QryScaleLimits(SHORT* minimum, SHORT* maximum, DriverContext* ctx);
int QryMarginLimits(LONG* minOdd, LONG* maxOdd, LONG* minEven, LONG* maxEven, DriverContext* ctx);
int QryShiftLimits(LONG* minX, LONG* maxX, LONG* minY, LONG* maxY, DriverContext* ctx);
int QryCreepLimits(LONG* minInside, LONG* maxInside, LONG* minOutside, LONG* maxOutside, DriverContext* ctx);
// The maximum (1) or minimum custom width and length in 0.1 mm.
int CapsCustomExtentRange(LONG* out, int maximum, DriverContext* ctx);
LONG QryMaxCopies(DriverContext* ctx);

// --- Session kind and system -------------------------------------------------------

int QryInTerminalSession(DriverContext* ctx);
int QryInTerminalSessionNoAdmin(DriverContext* ctx);
// The machine variant whose default paper follows the user's region and
// which offers no emulation choice: the driver-type word of the context's
// constants (slot 37) is 1. The reset to defaults sets the region's paper on
// it, and the emulation capability answers "not for this machine".
int QryIsMachineVariant(DriverContext* ctx);

// --- File names and paths (ANSI text) ------------------------------------------------

int QryIsValidFileName(const char* text, int allowBackslash);
int QryIsValidFileNamePart(const char* text);
int QryIsValidFilePath(const char* text);
const char* QryFileNamePart(const char* text);
const char* QryFileExtension(const char* text, int* length);
// 1 when the file exists or can be created; the full path (ANSI, 260 bytes)
// into `fullPath` when given. Nothing created is left behind.
int QryEnsureFileCreatable(const char* path, char* fullPath);
int QryGetShortPath(const char* path, char* out);

// --- User information (job control) ------------------------------------------------

// Reads the user items of `mask` (kinds 1-9) through the plug-in into their options.
void QryLoadUserInfoOptions(DriverContext* ctx, DWORD mask);

// --- Colour profiles and chapters --------------------------------------------------

// The operation block: b[] as the operation reads and writes it, and for
// operation 1 the caller's UTF-16 buffer, for 6 the two chapter lists.
struct QryProfileChapterBlock {
  INT32 b[6];
  WCHAR* text;        // operation 1: the mode text goes here
  DWORD textChars;    // its room
  const BYTE* listA;  // operation 6
  const BYTE* listB;
};
int QryProfileChapterOp(DriverContext* ctx, int operation, QryProfileChapterBlock* block);
int QryProfileCount(DriverContext* ctx);
int QryProfileName(DriverContext* ctx, int entry, WCHAR* buffer, DWORD chars);
