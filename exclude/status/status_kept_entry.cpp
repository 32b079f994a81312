// A quality entry as it stood before a status set saved it: the bytes of its
// settings file (or that there was none) and its name in the model INI (or
// that there was none). A failed set puts both back.
#include "common/context/driver_context.h"
#include "common/lists/list_keys.h"
#include "common/names/driver_files.h"
#include "common/paths/ini_profile.h"
#include "common/paths/ini_text.h"
#include "common/settingsfiles/printer_name_swap.h"
#include "common/sys/file_utils.h"
#include "common/sys/memory.h"
#include "exclude/status/status_journal.h"

struct StatKeptEntry {
  WCHAR key[kListKeyChars];
  WCHAR path[kListPathChars + 1];
  bool fileExisted;
  BYTE* bytes;  // the file's bytes (may hold settings: wiped when freed)
  DWORD size;
  bool nameExisted;
  WCHAR name[kListPathChars + 1];
};

namespace {

// The value no stored name is: a name read as this was missing.
constexpr WCHAR kNoName[] = {0x1, 0x2, 0};

// The whole file, or that it is missing; false when it exists but cannot be
// read whole.
bool ReadFileBytes(StatKeptEntry* e) {
  HANDLE h = CreateFileW(e->path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  e->fileExisted = true;
  bool ok = false;
  LARGE_INTEGER size{};
  if (GetFileSizeEx(h, &size) && size.QuadPart >= 0 && size.QuadPart <= kIniTextMaxBytes) {
    e->size = static_cast<DWORD>(size.QuadPart);
    e->bytes = static_cast<BYTE*>(SysAllocZero(e->size ? e->size : 1));
    DWORD got = 0;
    ok = e->bytes && (e->size == 0 || (ReadFile(h, e->bytes, e->size, &got, nullptr) && got == e->size));
  }
  CloseHandle(h);
  return ok;
}

}  // namespace

StatKeptEntry* StatKeepQualityEntry(DriverContext* ctx, int n, bool* ok) {
  *ok = false;
  if (!ctx || n < 0) return nullptr;
  auto* e = static_cast<StatKeptEntry*>(SysAllocZero(sizeof(StatKeptEntry)));
  if (!e) return nullptr;
  ListMakeQualityKey(e->key, n);
  ListReadPath(ctx, e->key, e->path, kListPathChars + 1);
  WCHAR nameKey[kListKeyChars];
  ListKeyWithSuffix(nameKey, e->key, kListNameSuffix);
  SysIniReadString(SetFileOwnPrinterName(ctx), nameKey, kNoName, e->name, kListPathChars + 1,
                   CtxGetModelIniPath(ctx));
  e->nameExisted = lstrcmpW(e->name, kNoName) != 0;
  if (e->path[0] && !ReadFileBytes(e)) {
    StatFreeQualityEntry(e);
    return nullptr;
  }
  *ok = true;
  return e;
}

void StatRestoreQualityEntry(DriverContext* ctx, const StatKeptEntry* e) {
  if (!ctx || !e) return;
  if (e->path[0]) {
    if (e->fileExisted) {
      const SysFilePart part{e->bytes, e->size};
      SysReplaceFile(e->path, &part, 1, nullptr);
    } else {
      SysDeleteFile(e->path);
    }
  }
  WCHAR nameKey[kListKeyChars];
  ListKeyWithSuffix(nameKey, e->key, kListNameSuffix);
  ListWriteValue(ctx, nameKey, e->nameExisted ? e->name : nullptr);
}

void StatFreeQualityEntry(StatKeptEntry* e) {
  if (!e) return;
  SysFreeWiped(e->bytes);
  SysFreeWiped(e);
}
