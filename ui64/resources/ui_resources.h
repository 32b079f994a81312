// The user-interface resource library of a context and its language-neutral
// companion: loaded on first use as data files (nothing of them runs), their
// strings with the decorations some receive, and fixed-point numbers as the
// sheets show them. The libraries are freed with the context (UiResFree).
#pragma once

#include "common/modules/colour_matching_module.h"
#include "platform/win32.h"

struct ContextSeams;
struct DriverContext;

// The library of the context's language (CtxGetUiResDllPath); null when it
// cannot be loaded, and the next call tries again.
HMODULE UiResLoad(DriverContext* ctx);
// The companion with the pictures that carry no text (CtxGetNeutralResDllPath).
HMODULE UiResLoadNeutral(DriverContext* ctx);

// What UiResLoadString does in this library: empties the buffer, loads string
// `id` (at most capacity - 1 characters, always terminated) and, with
// `decorate`, applies UiResValueText. The sheets seam points here.
void UiResLoadLibraryString(DriverContext* ctx, UINT id, WCHAR* buffer, DWORD capacity, BOOL decorate);

// Applies the decoration of string `id` to the text in the buffer (tray and
// media names, custom sizes and the papers named after them, unit names,
// module texts, size ranges); a string
// without a decoration is left as it is. The text is cut to the capacity.
void UiResValueText(DriverContext* ctx, UINT id, WCHAR* buffer, DWORD capacity);

// `value` as a fixed-point number with as many decimals as `divisor` (10 to
// 10,000) has zeros, a negative value with its sign; any other divisor writes
// the whole value. With a context whose language writes a decimal comma the
// point becomes a comma. Cut to the capacity.
void UiResFormatFixed(WCHAR* buffer, DWORD capacity, LONG divisor, LONG value, DriverContext* ctx);

// The decoration kinds.
enum UiDecorationKind : DWORD {
  kUiDecorTrayName = 1,
  kUiDecorSize = 2,
  kUiDecorUnitName = 3,
  kUiDecorModuleText = 4,
  kUiDecorSizeRange = 5,
  kUiDecorCustomMedia = 6,
  kUiDecorStoredPaperName = 7,
  kUiDecorNamedOutputTray = 8,  // as 1, only when the tray has a name
};

// One row of the decoration table: a string, the option key or slot it
// takes its value from, and the kind.
struct UiStringDecoration {
  DWORD stringId;
  WORD keyOrSlot;
  DWORD kind;
};
// The table, ended by a row whose string id is 0.
const UiStringDecoration* UiResDecorationTable();

// The text a feature module may rewrite (event 16) holds this many
// characters.
inline constexpr DWORD kUiResModuleTextChars = kUcfModuleTextChars;

// Fixed string ids: the unit names and the dialogs whose size ranges kind 5
// shows.
inline constexpr UINT kUiStringMillimetres = 153;
inline constexpr UINT kUiStringInches = 154;
inline constexpr ULONG_PTR kDialogFreeSize = 1017;       // KPD_IDD_DIALOG_FREESIZE
inline constexpr ULONG_PTR kDialogFreeSizeInput = 1041;  // KPD_IDD_DIALOG_FREESIZE_INPUT

// Points the context seams at this library's string loader.
void UiResInstallSeams(ContextSeams& seams);
