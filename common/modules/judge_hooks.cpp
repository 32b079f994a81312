/*
 * Answers yes-or-no questions about options, each chosen by a numeric id. UcfJudgeHook routes an
 * id by range to the profile hooks or the job hook, and an id in neither range gives 0. The
 * profile questions weigh the selected list entry against counts from the model's ini file, or
 * check a path and then the header of the file it names. The counts are read again for each
 * question, so nothing is cached here.
 */
#include "common/modules/judge_hooks.h"

#include <cstring>

#include "common/context/dialog_lookups.h"
#include "common/context/driver_context.h"
#include "common/names/driver_files.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/ini_profile.h"
#include "common/rules/rule_eval.h"
#include "common/text/ui_language.h"

namespace {

constexpr WORD kCmmHookSelectedBuiltIn = 1292;
constexpr WORD kCmmHookListFull = 1293;
constexpr WORD kCmmHookProfileValid = 1294;
// Each range spans sixteen ids, and those without a case of their own answer 0.
constexpr WORD kCmmHookFirst = 1292, kCmmHookLast = 1307;
constexpr WORD kJobHookCopiesBelowCycle = 1404;
constexpr WORD kJobHookFirst = 1404, kJobHookLast = 1419;

constexpr WORD kCmmDialog = 4010;      // KPD_IDD_DIALOG_USER_ICMMODE
constexpr WORD kCmmListItem = 2256;    // the profile list
constexpr WORD kCmmPathItem = 2825;    // the path edit of the add and modify dialogs
constexpr WORD kCmmPathOption = 1560;  // the option the path edit shows
constexpr DWORD kCmmEntryBase = 200;   // option value of entry n: 200 + n
constexpr DWORD kCmmPathChars = 520;

// The value is looked up under the code of the interface language. Without an ini path the
// caller's fallback is the answer: 0 for the count, 4 for the default count and 16 for the
// maximum.
int CmmIni(DriverContext* ctx, const WCHAR* key, INT fallback) {
  const WCHAR* ini = CtxGetModelIniPath(ctx);
  if (!ini || !*ini) return fallback;
  return static_cast<int>(SysIniReadInt(StrGetUiLangCode(ctx), key, fallback, ini));
}

// Does no bounds check; the greatest offset used is 48, which ends well within the 128 bytes read.
bool SignatureAt(const BYTE* header, size_t offset, const char* sig) {
  return std::memcmp(header + offset, sig, 4) == 0;
}

}  // namespace

int UcfCmmGetCount(DriverContext* ctx) { return CmmIni(ctx, TEXT("CmmCount"), 0); }
int UcfCmmGetDefaultCount(DriverContext* ctx) { return CmmIni(ctx, TEXT("CmmDefault"), 4); }
int UcfCmmGetMax(DriverContext* ctx) { return CmmIni(ctx, TEXT("CmmMax"), 16); }

int UcfCmmSelectedEntry(DriverContext* ctx) {
  const DialogItem* item = TblFindDialogItem(ctx, TblFindDialog(ctx, kCmmDialog), kCmmListItem);
  if (!item || !item->key) return -1;
  const auto value = static_cast<LONG>(OptLoadRaw(ctx, item->key));
  // Signed arithmetic lets a value below 200 become negative and fail the test instead of
  // wrapping. A value of 203 is entry 3, accepted only when the count is at least 4.
  const LONG entry = value - static_cast<LONG>(kCmmEntryBase);
  return entry >= 0 && entry < UcfCmmGetCount(ctx) ? static_cast<int>(entry) : -1;
}

int UcfCmmProfilePathAllowed(const WCHAR* path) {
  // A drive letter, a colon and a backslash: a folder of a drive of the
  // machine, not a share or a device.
  if (!path || !((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z')) ||
      path[1] != u':' || path[2] != u'\\')
    return 0;
  // This pass checks each character and leaves the path's length in n for the pass over its parts.
  // A colon is accepted only at index 1.
  size_t n = 0;
  for (; path[n]; ++n) {
    const WCHAR c = path[n];
    if (n >= kCmmPathLimit || c < 0x20 || c == u'/' || c == u'"' || c == u'<' || c == u'>' || c == u'|' ||
        c == u'*' || c == u'?' || (c == u':' && n != 1))
      return 0;
  }
  // No step up or in place, and no reserved device name, in any part.
  static constexpr const char* kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  // Starts behind the drive prefix. The test includes n so that a trailing backslash, which leaves
  // an empty last part, ends the loop normally.
  for (size_t at = 3; at <= n;) {
    size_t end = at;
    while (end < n && path[end] != u'\\') ++end;
    const size_t len = end - at;
    if (len == 0 && end < n) return 0;  // "\\" inside the path
    if ((len == 1 && path[at] == u'.') || (len == 2 && path[at] == u'.' && path[at + 1] == u'.')) return 0;
    // The name before its first dot, in capitals.
    char stem[8] = {};
    // At most seven characters are copied, enough for the longest listed name, and the eighth
    // stays zero as terminator. Characters above 0x7E become '#', which matches no device name.
    size_t k = 0;
    while (k < len && k < 7 && path[at + k] != u'.') {
      const WCHAR c = path[at + k];
      stem[k++] = c > 0x7E ? '#' : static_cast<char>(c >= u'a' && c <= u'z' ? c - 32 : c);
    }
    // False when the name goes on past the copied characters, so a longer name is not taken for a
    // device because of its beginning. For nul.icc the stem is NUL, a whole name, and the path is
    // refused.
    const bool whole = k == len || path[at + k] == u'.';
    if (whole) {
      for (const char* device : kDevices)
        if (std::strcmp(stem, device) == 0) return 0;
      // Exactly four characters are needed: COM1 is refused, while COM10 has five and passes.
      if (k == 4 && (std::strncmp(stem, "COM", 3) == 0 || std::strncmp(stem, "LPT", 3) == 0) &&
          stem[3] >= '1' && stem[3] <= '9')
        return 0;
    }
    at = end + 1;
  }
  return 1;
}

int UcfCmmProfileFileValid(const WCHAR* path) {
  // The path is judged before the file is opened, so a refused path never reaches CreateFileW.
  if (!path || !*path || !UcfCmmProfilePathAllowed(path)) return 0;
  HANDLE f = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (f == INVALID_HANDLE_VALUE) return 0;
  BYTE header[128] = {};
  DWORD got = 0;
  const BOOL read = ReadFile(f, header, sizeof(header), &got, nullptr);
  CloseHandle(f);
  // ReadFile also succeeds on a file shorter than the buffer, so the byte count has to be checked
  // too.
  if (!read || got < sizeof(header)) return 0;
  // In an ICC header, offset 12 holds the device class and 16 the colour space, so only RGB
  // printer profiles can pass.
  return SignatureAt(header, 4, kCmmTypeSignature) && SignatureAt(header, 12, "prtr") &&
                 SignatureAt(header, 16, "RGB ") && SignatureAt(header, 36, "acsp") &&
                 SignatureAt(header, 48, kCmmMakerSignature)
             ? 1
             : 0;
}

LONG UcfCmmJudgeHook(DriverContext* ctx, WORD optionId) {
  switch (optionId) {
    case kCmmHookSelectedBuiltIn:
      // With no valid selection the entry is -1, which is below a default count of 0 or more, so
      // the answer is then 1. With the count at 4, entries 0 to 3 give 1 and entry 4 gives 0.
      return UcfCmmSelectedEntry(ctx) < UcfCmmGetDefaultCount(ctx) ? 1 : 0;
    case kCmmHookListFull:
      return UcfCmmGetCount(ctx) >= UcfCmmGetMax(ctx) ? 1 : 0;
    case kCmmHookProfileValid: {
      const DialogItem* item = TblFindDialogItem(ctx, nullptr, kCmmPathItem);
      // The item's own key is preferred; the option's key stands in when the item or its key is
      // missing.
      const OptionKey* key = item && item->key ? item->key : OptFindKey(ctx, kCmmPathOption);
      WCHAR path[kCmmPathChars + 1] = {};
      if (!key || !OptGetString(ctx, key, path, kCmmPathChars + 1)) return 0;
      return UcfCmmProfileFileValid(path);
    }
    default:
      return 0;
  }
}

// Both values are compared as signed 16-bit numbers, and equal values answer 0.
LONG UcfJobJudgeHook(DriverContext* ctx, WORD optionId) {
  if (optionId != kJobHookCopiesBelowCycle) return 0;
  const auto copies = static_cast<SHORT>(OptGetRaw(ctx, opt::dmCopies));
  const auto cycle = static_cast<SHORT>(OptGetRaw(ctx, opt::kdmSeparationSheetCycle));
  return copies < cycle ? 1 : 0;
}

LONG UcfJudgeHook(DriverContext* ctx, WORD optionId) {
  if (optionId >= kCmmHookFirst && optionId <= kCmmHookLast) return UcfCmmJudgeHook(ctx, optionId);
  if (optionId >= kJobHookFirst && optionId <= kJobHookLast) return UcfJobJudgeHook(ctx, optionId);
  return 0;
}

// The profile question is answered 1 without reading a path or opening a file; other ids take the
// normal route.
LONG UcfNonInterfaceJudgeHook(DriverContext* ctx, WORD optionId) {
  return optionId == kCmmHookProfileValid ? 1 : UcfJudgeHook(ctx, optionId);
}
