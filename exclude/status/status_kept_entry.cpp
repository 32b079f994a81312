// A quality entry as it stood before a status set saved it: the printer's own
// section of its settings file (or that there was none, and whether the file
// was there) and its name in the model INI (or that there was none). A failed
// set puts both back.
//
// The file may be shared: every printer of the model keeps its section in the
// same quality file. Only this printer's section is kept and put back, spliced
// into the file as it stands then under the lock of every INI writer, so what
// other printers wrote meanwhile stays.
#include <cstring>

#include "common/context/context_fields.h"
#include "common/context/driver_context.h"
#include "common/lists/list_keys.h"
#include "common/names/driver_files.h"
#include "common/paths/ini_profile.h"
#include "common/paths/ini_text.h"
#include "common/settingsfiles/printer_name_swap.h"
#include "common/settingsfiles/settings_file.h"
#include "common/sys/file_utils.h"
#include "common/sys/ini_write_lock.h"
#include "common/sys/memory.h"
#include "common/text/text_convert.h"
#include "exclude/status/status_journal.h"

struct StatKeptEntry {
  WCHAR key[kListKeyChars];
  WCHAR path[kListPathChars + 1];
  WCHAR section[MAX_PATH + 1];  // the section the save writes, as the engine names it
  bool fileExisted;
  bool sectionExisted;
  BYTE* bytes;  // the section's text, header line included (settings: wiped when freed)
  DWORD size;
  bool nameExisted;
  WCHAR name[kListPathChars + 1];
};

namespace {

// The value no stored name is: a name read as this was missing.
constexpr WCHAR kNoName[] = {0x1, 0x2, 0};

// The file's text (a missing file is an empty text, `existed` false); null
// when it exists but cannot be read whole.
char* ReadText(const WCHAR* path, DWORD* length, bool* existed) {
  *length = 0;
  *existed = false;
  HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    if (GetLastError() != ERROR_FILE_NOT_FOUND) return nullptr;
    return static_cast<char*>(SysAllocZero(1));
  }
  *existed = true;
  char* text = nullptr;
  LARGE_INTEGER size{};
  if (GetFileSizeEx(h, &size) && size.QuadPart >= 0 && size.QuadPart <= kIniTextMaxBytes) {
    const auto n = static_cast<DWORD>(size.QuadPart);
    text = static_cast<char*>(SysAllocZero(n + 1));
    DWORD got = 0;
    if (text && (n == 0 || (ReadFile(h, text, n, &got, nullptr) && got == n))) {
      *length = n;
    } else {
      SysFreeWiped(text);
      text = nullptr;
    }
  }
  CloseHandle(h);
  return text;
}

// The ANSI form of a section name, as the section's header line holds it.
void AnsiName(const WCHAR* section, char (&ansi)[kIniNameBytes]) {
  StrWideToAnsi(ansi, section, kIniNameBytes);
}

// The printer's section of the file as it stands: false when the file
// exists but cannot be read whole.
bool KeepSection(StatKeptEntry* e) {
  SysIniWriteScope lock;
  DWORD length = 0;
  char* text = ReadText(e->path, &length, &e->fileExisted);
  if (!text) return false;
  char ansi[kIniNameBytes];
  AnsiName(e->section, ansi);
  DWORD extent = 0;
  const char* at = SetFileLocateSection(ansi, text, length, &extent);
  bool ok = true;
  if (at) {
    // A last section without a line end gets one: it may come back in front
    // of other sections.
    const bool ended = extent > 0 && at[extent - 1] == '\n';
    e->sectionExisted = true;
    e->size = extent + (ended ? 0 : 2);
    e->bytes = static_cast<BYTE*>(SysAllocZero(e->size));
    ok = e->bytes != nullptr;
    if (ok) {
      std::memcpy(e->bytes, at, extent);
      if (!ended) std::memcpy(e->bytes + extent, "\r\n", 2);
    }
  }
  SysFreeWiped(text);
  return ok;
}

// Whether the file holds no section and no key any more.
bool NothingLeft(const WCHAR* path) {
  DWORD length = 0;
  bool existed = false;
  char* text = ReadText(path, &length, &existed);
  if (!text) return false;
  bool blank = true;
  for (DWORD i = 0; i < length && blank; ++i)
    blank = text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n';
  SysFreeWiped(text);
  return existed && blank;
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
  if (e->path[0] && (!SetFileChooseSection(kSfWrite | kSfQuality, ctx, e->section) || !KeepSection(e))) {
    StatFreeQualityEntry(e);
    return nullptr;
  }
  *ok = true;
  return e;
}

void StatRestoreQualityEntry(DriverContext* ctx, const StatKeptEntry* e) {
  if (!ctx || !e) return;
  if (e->path[0]) {
    const INT lastError = CtxGetLastError(ctx);
    SysIniWriteScope lock;
    if (e->sectionExisted) {
      SetFileWriteSection(ctx, e->path, e->section, reinterpret_cast<const char*>(e->bytes), e->size);
    } else if (SysFileExists(e->path)) {
      // The section the set added goes; a file the set made goes with it
      // unless another printer has written into it since.
      SetFileWriteSection(ctx, e->path, e->section, "", 0);
      if (!e->fileExisted && NothingLeft(e->path)) SysDeleteFile(e->path);
    }
    CtxSetLastError(ctx, lastError);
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
