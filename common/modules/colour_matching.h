// The colour-matching profile list of feature module 2 without its windows:
// the entries of the model INI copy (section "ColorMatching<n><lang>": the
// entry's name and its profile file), the transfer options the add and modify
// dialogs show, and what an option value says about an entry. The counts
// (UcfCmmGetCount, UcfCmmGetDefaultCount, UcfCmmGetMax) are in judge_hooks.h.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// The work options an entry is loaded into and stored from: its name and its
// profile file path.
inline constexpr WORD kCmmNameOption = 1559;
inline constexpr WORD kCmmPathOption = 1560;
// A colour-matching option value of 200 + n selects profile entry n.
inline constexpr DWORD kCmmEntryValueBase = 200;

// Writes CmmCount (decimal) into the language section of the model INI copy.
void UcfCmmSetCount(DriverContext* ctx, int count);
// Loads entry n into the transfer options: n at or beyond the count is taken
// as 0; a negative n clears both options.
void UcfCmmLoadEntry(DriverContext* ctx, int n);
// Stores the transfer options as entry n; nothing for n outside 0..count-1.
void UcfCmmStoreEntry(DriverContext* ctx, int n);
// Removes entry n (0 <= n < count): every later entry moves one place down
// and the count decreases by one. The transfer options then hold the last
// moved entry.
void UcfCmmDeleteEntry(DriverContext* ctx, int n);
// The entry an option value names (value - 200 within 0..count-1), else -1.
int UcfCmmEntryOfOption(DriverContext* ctx, DWORD value);
// Event 15 (the model INI copy was rebuilt): CmmMax and CmmDefault are copied
// from the source, CmmCount is set to the source's CmmDefault unless the
// destination existed and already has one. 1 when answered.
int UcfCmmCopyCounts(DriverContext* ctx, const WCHAR* source, const WCHAR* destination, DWORD existed);
