/*
 * Keeps the profile list as numbered sections of the model INI, with two options as the buffer
 * between the INI and the callers. Loading fills the buffer from a section, storing writes it to a
 * section, and deleting alternates the two. The count is kept apart, in the UI language's section,
 * and bounds the entry numbers that the other functions accept.
 */
#include "common/modules/colour_matching.h"

#include "common/modules/judge_hooks.h"
#include "common/names/driver_files.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/ini_profile.h"
#include "common/text/ui_language.h"

namespace {

constexpr DWORD kEntryChars = 260;

void EntrySection(DriverContext* ctx, int n, WCHAR* out, int capacity) {
  (void)capacity;
  wsprintfW(out, TEXT("ColorMatching%d%s"), n, StrGetUiLangCode(ctx));
}

void SetText(DriverContext* ctx, WORD option, const WCHAR* text) {
  if (OptionKey* key = OptFindKey(ctx, option)) OptSetString(ctx, key, text);
}

void GetText(DriverContext* ctx, WORD option, WCHAR* out, UINT capacity) {
  out[0] = 0;
  if (const OptionKey* key = OptFindKey(ctx, option)) OptGetString(ctx, key, out, capacity);
}

void WriteInt(const WCHAR* section, const WCHAR* key, int value, const WCHAR* file) {
  WCHAR text[16];
  wsprintfW(text, TEXT("%d"), value);
  SysIniWriteString(section, key, text, file);
}

}  // namespace

void UcfCmmSetCount(DriverContext* ctx, int count) {
  const WCHAR* ini = CtxGetModelIniPath(ctx);
  if (ini && *ini) WriteInt(StrGetUiLangCode(ctx), TEXT("CmmCount"), count, ini);
}

void UcfCmmLoadEntry(DriverContext* ctx, int n) {
  // Clearing comes before the path check, so it works without a model INI; a load without one
  // leaves the options as they were.
  if (n < 0) {
    SetText(ctx, kCmmNameOption, TEXT(""));
    SetText(ctx, kCmmPathOption, TEXT(""));
    return;
  }
  // With an empty list this still reads section 0, where absent keys give empty texts.
  if (n >= UcfCmmGetCount(ctx)) n = 0;
  const WCHAR* ini = CtxGetModelIniPath(ctx);
  if (!ini || !*ini) return;
  WCHAR section[64], name[kEntryChars + 1], path[kEntryChars + 1];
  EntrySection(ctx, n, section, 64);
  SysIniReadString(section, TEXT("kdmColorMatchingMode"), TEXT(""), name, kEntryChars + 1, ini);
  SysIniReadString(section, TEXT("wdmColorProfilePath"), TEXT(""), path, kEntryChars + 1, ini);
  SetText(ctx, kCmmNameOption, name);
  SetText(ctx, kCmmPathOption, path);
}

void UcfCmmStoreEntry(DriverContext* ctx, int n) {
  // An entry number equal to the count is refused, so an append must raise the count first.
  if (n < 0 || n >= UcfCmmGetCount(ctx)) return;
  const WCHAR* ini = CtxGetModelIniPath(ctx);
  if (!ini || !*ini) return;
  WCHAR section[64], name[kEntryChars + 1], path[kEntryChars + 1];
  EntrySection(ctx, n, section, 64);
  GetText(ctx, kCmmNameOption, name, kEntryChars + 1);
  GetText(ctx, kCmmPathOption, path, kEntryChars + 1);
  SysIniWriteString(section, TEXT("kdmColorMatchingMode"), name, ini);
  SysIniWriteString(section, TEXT("wdmColorProfilePath"), path, ini);
}

void UcfCmmDeleteEntry(DriverContext* ctx, int n) {
  const int count = UcfCmmGetCount(ctx);
  if (n < 0 || n >= count) return;
  // With 5 entries and n = 2, entry 3 is copied to 2 and 4 to 3. The count drops only afterwards,
  // because with the lower count UcfCmmLoadEntry would take the last entry as 0. The old last
  // section stays in the INI, outside the count.
  for (int k = n; k + 1 < count; ++k) {
    UcfCmmLoadEntry(ctx, k + 1);
    UcfCmmStoreEntry(ctx, k);
  }
  UcfCmmSetCount(ctx, count - 1);
}

int UcfCmmEntryOfOption(DriverContext* ctx, DWORD value) {
  // The subtraction is signed so that values below 200 turn negative and fail the range test: 199
  // gives -1, 203 gives entry 3.
  const LONG entry = static_cast<LONG>(value) - static_cast<LONG>(kCmmEntryValueBase);
  return entry >= 0 && entry < UcfCmmGetCount(ctx) ? static_cast<int>(entry) : -1;
}

int UcfCmmCopyCounts(DriverContext* ctx, const WCHAR* source, const WCHAR* destination, DWORD existed) {
  const WCHAR* lang = StrGetUiLangCode(ctx);
  if (!lang || !*lang || !source || !destination) return 0;
  const int max = static_cast<int>(SysIniReadInt(lang, TEXT("CmmMax"), 0, source));
  const int builtIn = static_cast<int>(SysIniReadInt(lang, TEXT("CmmDefault"), 0, source));
  WriteInt(lang, TEXT("CmmMax"), max, destination);
  WriteInt(lang, TEXT("CmmDefault"), builtIn, destination);
  WCHAR probe[16] = {};
  // The text is probed rather than a number read, so a stored count of 0 still counts as present
  // and is kept.
  const bool hasCount =
      existed && SysIniReadString(lang, TEXT("CmmCount"), TEXT(""), probe, 16, destination) > 0;
  if (!hasCount) WriteInt(lang, TEXT("CmmCount"), builtIn, destination);
  return 1;
}
