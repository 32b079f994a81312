#include "ui64/resources/job_texts.h"

#include <cstring>

#include "common/paths/printer_data.h"
#include "common/sys/os_version.h"

namespace {

constexpr int kTextChars = 261;

#pragma pack(push, 2)
struct JobTextRecord {
  WORD key;
  WORD stringId;
  WCHAR text[kTextChars];
};
#pragma pack(pop)
static_assert(sizeof(JobTextRecord) == 526, "job-text record");

// The rows the rendering library holds in the same order, and the record
// with key 0 that ends them.
constexpr WORD kRows[][2] = {{731, 15000}, {733, 15001}, {735, 15002}, {0, 0}};
constexpr int kRecords = sizeof kRows / sizeof kRows[0];

bool IsBareName(const WCHAR* name) {
  if (!name[0]) return false;
  for (const WCHAR* p = name; *p; ++p)
    if (*p == '\\' || *p == '/' || *p == ':') return false;
  return !(name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)));
}

}  // namespace

HMODULE UiResLoadHelpLibrary(HANDLE printer, HMODULE* slot) {
  if (!slot) return nullptr;
  if (*slot) return *slot;
  WCHAR path[MAX_PATH] = {};
  SysGetDriverDir(printer, path, MAX_PATH);
  size_t dir = 0;
  while (dir < MAX_PATH && path[dir]) ++dir;
  if (!dir) return nullptr;
  WCHAR name[MAX_PATH] = {};
  if (!StoreReadHelpFileNameOf(name, static_cast<DWORD>(MAX_PATH - dir), printer)) return nullptr;
  // The help file is named by the printer's data: a file of the driver
  // directory only.
  if (!IsBareName(name)) return nullptr;
  size_t n = 0, dot = static_cast<size_t>(-1);
  for (; name[n]; ++n)
    if (name[n] == '.') dot = n;
  size_t keep = dot == static_cast<size_t>(-1) ? 0 : dot + 1;
  if (dir + keep + 4 > MAX_PATH) return nullptr;
  std::memcpy(path + dir, name, keep * sizeof(WCHAR));
  const WCHAR ext[] = {'d', 'l', 'l', 0};
  std::memcpy(path + dir + keep, ext, sizeof ext);
  // Resources only: nothing of the library runs.
  *slot = LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  return *slot;
}

void UiResLoadHelpString(HANDLE printer, HMODULE* slot, UINT id, WCHAR* buffer, int capacity) {
  if (!buffer || capacity <= 0) return;
  std::memset(buffer, 0, static_cast<size_t>(capacity) * sizeof(WCHAR));
  HMODULE m = UiResLoadHelpLibrary(printer, slot);
  if (m && LoadStringW(m, id, buffer, capacity) <= 0) buffer[0] = 0;
  buffer[capacity - 1] = 0;
}

void UiResFreeLibrary(HMODULE module) {
  if (module) FreeLibrary(module);
}

void UiResSendJobTexts(HANDLE printer, HDC dc) {
  // A copy per call: two documents starting at once send their own tables.
  JobTextRecord table[kRecords] = {};
  HMODULE slot = nullptr;
  int rows = 0;
  for (int i = 0; i < kRecords; ++i) {
    table[i].key = kRows[i][0];
    table[i].stringId = kRows[i][1];
    if (!table[i].key) break;
    UiResLoadHelpString(printer, &slot, table[i].stringId, table[i].text, kTextChars);
    ++rows;
  }
  ExtEscape(dc, kUiJobTextEscape, static_cast<int>((rows + 1) * sizeof(JobTextRecord)),
            reinterpret_cast<LPCSTR>(table), 0, nullptr);
  UiResFreeLibrary(slot);
}
