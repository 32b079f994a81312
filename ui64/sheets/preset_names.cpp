/*
 * Looks for presets that share a name, reading the stored names from the printer's section of the
 * model INI file. A negative slot compares the stored names with one another; otherwise the text
 * of the name field is held against the stored names of the other slots. The index found is
 * returned and also posted, so the window handles the message later and not inside the call.
 */
#include "ui64/sheets/preset_names.h"

#include "common/context/driver_context.h"
#include "common/context/work_area.h"
#include "common/lists/list_keys.h"
#include "common/names/driver_files.h"
#include "common/paths/ini_profile.h"
#include "ui64/sheets/dialog_proc.h"

namespace {

constexpr WORD kMaintName = 2145;  // the maintenance dialog's name field
constexpr int kTextChars = 1025;

void ReadName(DriverContext* ctx, int slot, WCHAR* out) {
  WCHAR key[kListKeyChars];
  ListMakePresetKey(key, slot, kListKeyName);
  SysIniReadString(CtxGetPrinterSection(ctx), key, TEXT(""), out, kTextChars, CtxGetModelIniPath(ctx));
}

int FindDuplicate(DriverContext* ctx, HWND window, int slot) {
  const int count = ListGetPresetCount(ctx);
  if (slot < 0) {
    for (int i = 0; i < count; ++i) {
      WCHAR a[kTextChars];
      ReadName(ctx, i, a);
      for (int j = i + 1; j < count; ++j) {
        WCHAR b[kTextChars];
        ReadName(ctx, j, b);
        // The earliest name that repeats decides: for A, B, B, A the answer is 3, not 2.
        if (lstrcmpW(a, b) == 0) return j;
      }
    }
    return -1;
  }
  WCHAR name[kTextChars] = {};
  if (HWND field = window ? GetDlgItem(window, kMaintName) : nullptr) GetWindowTextW(field, name, kTextChars);
  for (int i = 0; i < count; ++i) {
    if (i == slot) continue;
    WCHAR other[kTextChars];
    ReadName(ctx, i, other);
    // A name typed for slot 2 that equals preset 3 gives 2; typed for slot 0 it gives 3.
    if (lstrcmpW(other, name) == 0) return slot > 0 ? slot : i;
  }
  return -1;
}

}  // namespace

int UcfPresetWarnDuplicateName(DriverContext* ctx, HWND window, int slot) {
  if (!ctx || !ctx->work) return -1;
  const int found = FindDuplicate(ctx, window, slot);
  if (found >= 0 && window) PostMessageW(window, kMsgPresetChanged, static_cast<WPARAM>(found), 0);
  return found;
}
