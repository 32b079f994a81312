/*
 * Gathers the plugins of a category from two places, the machine registry and an INI file in the
 * driver directory, into one list. The ids are collected first, registry before INI, and an id
 * known to the registry is not taken from the INI again. Each id is then turned into an entry, and
 * the finished list owns its entries until PlugFreeList. Separate functions look for the page
 * plugin, either in the printer's data or in such a list, and store a capability value with the
 * printer.
 */
#include "common/plugins/plugin_registry.h"

#include <cstdio>
#include <cstring>

#include "common/context/driver_context.h"
#include "common/sys/memory.h"
#include "common/sys/path_join.h"

namespace {

// The terminator comes from the extra zero byte of the block. Null is returned both for null text
// and when memory runs out.
char* CopyText(const char* text) {
  if (!text) return nullptr;
  size_t n = std::strlen(text);
  auto* copy = static_cast<char*>(SysAllocZero(n + 1));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

bool EqualNoCase(const char* a, const char* b) { return lstrcmpiA(a, b) == 0; }

// A growable array of pointers in zero-filled blocks.
struct PtrArray {
  void** items = nullptr;
  DWORD count = 0;
  DWORD capacity = 0;
  // Capacity goes 8, 16, 32 and so on. On failure the old array is intact and `p` still belongs to
  // the caller, who must free it.
  bool Push(void* p) {
    if (count == capacity) {
      DWORD grown = capacity ? capacity * 2 : 8;
      auto** more = static_cast<void**>(SysAllocZero(sizeof(void*) * grown));
      if (!more) return false;
      if (items) std::memcpy(more, items, sizeof(void*) * count);
      SysFree(items);
      items = more;
      capacity = grown;
    }
    items[count++] = p;
    return true;
  }
};

// Frees the items as well as the array, so it suits only arrays that own plain blocks; entries
// need FreeEntry.
void FreeTexts(PtrArray& a) {
  for (DWORD i = 0; i < a.count; ++i) SysFree(a.items[i]);
  SysFree(a.items);
  a = PtrArray();
}

// Also takes half-built entries, whose missing texts are still null.
void FreeEntry(PluginEntry* e) {
  if (!e) return;
  SysFree(e->id);
  SysFree(e->name);
  SysFree(e->installPath);
  SysFree(e);
}

// The driver directory without its trailing backslash.
void DirectoryOf(const char* driverDir, char* out, size_t capacity) {
  out[0] = 0;
  if (!driverDir) return;
  size_t n = std::strlen(driverDir);
  if (n && (driverDir[n - 1] == '\\' || driverDir[n - 1] == '/')) --n;
  // A directory that does not fit leaves `out` empty instead of cut short.
  if (n >= capacity) return;
  std::memcpy(out, driverDir, n);
  out[n] = 0;
}

// An install path of the list file names a file inside the driver directory:
// no drive, no root, no parent folder.
bool StaysInside(const char* relative) {
  // A colon is refused anywhere in the path, not just after a drive letter.
  if (!relative[0] || relative[0] == '\\' || relative[0] == '/' || std::strchr(relative, ':')) return false;
  const char* p = relative;
  while (*p) {
    const char* end = p;
    while (*end && *end != '\\' && *end != '/') ++end;
    // Only a whole component of two dots counts: "a\..\b" is refused and "a..b" is accepted.
    if (end - p == 2 && p[0] == '.' && p[1] == '.') return false;
    p = *end ? end + 1 : end;
  }
  return true;
}

// Registry ids: the sub-keys of the category's key.
bool RegistryIds(const char* category, PtrArray& ids) {
  char key[400];
  if (std::snprintf(key, sizeof key, "%s\\%s", kPluginRegistryKey, category) >= static_cast<int>(sizeof key))
    return true;
  HKEY h = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &h) != ERROR_SUCCESS) return true;
  DWORD subKeys = 0;
  bool ok = true;
  if (RegQueryInfoKeyA(h, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr) == ERROR_SUCCESS) {
    for (DWORD i = 0; i < subKeys && ok; ++i) {
      char name[kPluginTextLimit + 2];
      DWORD size = sizeof name;
      if (RegEnumKeyExA(h, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) continue;
      // The size returned leaves out the terminator, so it is the length of the name itself.
      if (size > kPluginTextLimit) continue;
      char* copy = CopyText(name);
      ok = copy && ids.Push(copy);
      // Push has not taken the copy when it fails, so it is freed here.
      if (!ok) SysFree(copy);
    }
  }
  RegCloseKey(h);
  return ok;
}

// With "Count" at 2, reads "PluginID0" and "PluginID1" from the category's section. Gaps and
// overlong ids are skipped without ending the loop, and false again means out of memory.
bool IniIds(const char* category, const char* ini, const PtrArray& registryIds, PtrArray& ids) {
  UINT count = GetPrivateProfileIntA(category, "Count", 0, ini);
  for (UINT i = 0; i < count; ++i) {
    char key[32];
    std::snprintf(key, sizeof key, "PluginID%u", i);
    char id[kPluginTextLimit + 2] = {};
    DWORD n = GetPrivateProfileStringA(category, key, "", id, sizeof id, ini);
    // A text cut to fit returns kPluginTextLimit + 1, one less than the buffer size, so this test
    // tells it from one that just fits.
    if (n == 0 || n > kPluginTextLimit) continue;
    bool known = false;
    for (DWORD r = 0; r < registryIds.count && !known; ++r)
      known = EqualNoCase(static_cast<const char*>(registryIds.items[r]), id);
    if (known) continue;
    char* copy = CopyText(id);
    if (!copy || !ids.Push(copy)) {
      SysFree(copy);
      return false;
    }
  }
  return true;
}

// A registry value of at most 251 bytes, or null.
char* RegistryText(HKEY h, const char* value) {
  char buffer[256] = {};
  // One byte is held back so that buffer[size] below stays in range even for a full read.
  DWORD type = 0, size = sizeof buffer - 1;
  if (RegQueryValueExA(h, value, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS)
    return nullptr;
  // The byte count includes a stored terminator. Text of the expandable kind is returned with its
  // variables as written.
  if (size >= 252 || (type != REG_SZ && type != REG_EXPAND_SZ)) return nullptr;
  buffer[size] = 0;
  return CopyText(buffer);
}

// A missing value, another type or another size reads as 0, the same as a stored 0.
LONG RegistryNumber(HKEY h, const char* value) {
  DWORD v = 0, type = 0, size = sizeof v;
  if (RegQueryValueExA(h, value, nullptr, &type, reinterpret_cast<BYTE*>(&v), &size) != ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof v)
    return 0;
  return static_cast<LONG>(v);
}

// Null either because the key path is too long or cannot be opened, with `outOfMemory` left as the
// caller set it, or because memory ran out, with it set to true.
PluginEntry* RegistryEntry(const char* category, const char* id, bool& outOfMemory) {
  char key[600];
  if (std::snprintf(key, sizeof key, "%s\\%s\\%s", kPluginRegistryKey, category, id) >=
      static_cast<int>(sizeof key))
    return nullptr;
  HKEY h = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &h) != ERROR_SUCCESS) return nullptr;
  auto* e = static_cast<PluginEntry*>(SysAllocZero(sizeof(PluginEntry)));
  if (e) {
    e->id = CopyText(id);
    e->name = RegistryText(h, "Name");
    e->installPath = RegistryText(h, "InstallPath");
    e->forceRaw = RegistryNumber(h, "ForceRAW");
    e->perPrinter = RegistryNumber(h, "PerPrinter");
    // An entry must have an id, since lookups compare it without a null test; name and install
    // path may be null.
    if (!e->id) FreeEntry(e), e = nullptr;
  }
  RegCloseKey(h);
  outOfMemory = e == nullptr;
  return e;
}

char* IniText(const char* section, const char* key, const char* ini) {
  char buffer[kPluginTextLimit + 2] = {};
  DWORD n = GetPrivateProfileStringA(section, key, "", buffer, sizeof buffer, ini);
  if (n == 0 || n > kPluginTextLimit) return nullptr;
  return CopyText(buffer);
}

PluginEntry* IniEntry(const char* id, const char* ini, const char* dir) {
  auto* e = static_cast<PluginEntry*>(SysAllocZero(sizeof(PluginEntry)));
  if (!e) return nullptr;
  e->id = CopyText(id);
  e->name = IniText(id, "Name", ini);
  if (char* rel = IniText(id, "InstallPath", ini)) {
    // A path that leaves the driver directory is dropped, but the plugin stays in the list without
    // an install path.
    if (StaysInside(rel)) {
      // For "C:\drv" and "a.dll" this is 6 + 1 + 5 + 1 = 13 bytes, counting the backslash and the
      // terminator.
      size_t n = std::strlen(dir) + 1 + std::strlen(rel) + 1;
      e->installPath = static_cast<char*>(SysAllocZero(n));
      if (e->installPath) std::snprintf(e->installPath, n, "%s\\%s", dir, rel);
    }
    SysFree(rel);
  }
  e->forceRaw = static_cast<LONG>(GetPrivateProfileIntA(id, "ForceRAW", 0, ini));
  e->perPrinter = static_cast<LONG>(GetPrivateProfileIntA(id, "PerPrinter", 0, ini));
  if (!e->id) FreeEntry(e), e = nullptr;
  return e;
}

}  // namespace

// Null stands for an empty category as well as for a failure, so callers treat both as no plugins.
PluginList* PlugListCategory(const char* category, const char* driverDir) {
  if (!category || !driverDir) return nullptr;
  char dir[MAX_PATH * 2];
  DirectoryOf(driverDir, dir, sizeof dir);
  char ini[MAX_PATH * 2 + 16];
  std::snprintf(ini, sizeof ini, "%s\\%s", dir, kPluginIniName);

  PtrArray registryIds, iniIds, entries;
  // The order matters: IniIds compares against the registry ids and needs them complete.
  bool ok = RegistryIds(category, registryIds) && IniIds(category, ini, registryIds, iniIds);
  for (DWORD i = 0; ok && i < registryIds.count; ++i) {
    bool outOfMemory = false;
    PluginEntry* e = RegistryEntry(category, static_cast<const char*>(registryIds.items[i]), outOfMemory);
    // A registry id whose entry cannot be read is passed over; only a failed Push ends the
    // listing.
    if (e && !entries.Push(e)) FreeEntry(e), ok = false;
  }
  for (DWORD i = 0; ok && i < iniIds.count; ++i) {
    PluginEntry* e = IniEntry(static_cast<const char*>(iniIds.items[i]), ini, dir);
    ok = e && entries.Push(e);
    if (!ok) FreeEntry(e);
  }
  FreeTexts(registryIds);
  FreeTexts(iniIds);
  PluginList* list = nullptr;
  if (ok && entries.count) list = static_cast<PluginList*>(SysAllocZero(sizeof(PluginList)));
  // No list took over the entries, so they and their array are freed here.
  if (!list) {
    for (DWORD i = 0; i < entries.count; ++i) FreeEntry(static_cast<PluginEntry*>(entries.items[i]));
    SysFree(entries.items);
    return nullptr;
  }
  list->count = entries.count;
  // The list takes over the array itself, which is why it is not freed here.
  list->entries = reinterpret_cast<PluginEntry**>(entries.items);
  return list;
}

void PlugFreeList(PluginList* list) {
  if (!list) return;
  for (DWORD i = 0; i < list->count && list->entries; ++i) FreeEntry(list->entries[i]);
  SysFree(list->entries);
  SysFree(list);
}

void PlugFreeIdList(PluginIdList* list) {
  if (!list) return;
  // This array ends with a null pointer, unlike PluginList, which carries a count.
  for (DWORD i = 0; list->ids && list->ids[i]; ++i) SysFree(list->ids[i]);
  SysFree(list->ids);
  SysFree(list);
}

int PlugHasPagePlugin(DriverContext* ctx) {
  if (!ctx || !ctx->printer) return 0;
  DWORD count = 0, type = 0, got = 0;
  if (GetPrinterDataW(ctx->printer, const_cast<LPWSTR>(TEXT("PluginIDCount")), &type,
                      reinterpret_cast<BYTE*>(&count), sizeof count, &got) != ERROR_SUCCESS ||
      got != sizeof count)
    return 0;
  // Stops at the first id that cannot be read, so later ones are not looked at.
  for (DWORD i = 0; i < count; ++i) {
    WCHAR name[32];
    wsprintfW(name, TEXT("PluginID%d"), static_cast<int>(i));
    // 262 bytes of buffer with 260 offered leave the last character zero.
    WCHAR id[131] = {};
    got = 0;
    if (GetPrinterDataW(ctx->printer, name, &type, reinterpret_cast<BYTE*>(id), 260, &got) != ERROR_SUCCESS)
      return 0;
    // Letter case counts here, whereas PlugFindPagePlugin ignores it.
    if (lstrcmpW(id, kPagePluginIdW) == 0) return 1;
  }
  return 0;
}

// `path` may be null when only the answer matters; otherwise it needs room for MAX_PATH bytes and
// is left unchanged if nothing is found.
int PlugFindPagePlugin(DriverContext* ctx, char* path) {
  if (!ctx) return 0;
  WCHAR dirW[MAX_PATH];
  SysJoinDriverDir(dirW, MAX_PATH, TEXT(""), ctx->printer);
  char dir[MAX_PATH * 2] = {};
  WideCharToMultiByte(CP_ACP, 0, dirW, -1, dir, sizeof dir, nullptr, nullptr);
  PluginList* list = PlugListCategory("TovikUI", dir);
  int found = 0;
  for (DWORD i = 0; list && i < list->count; ++i) {
    const PluginEntry* e = list->entries[i];
    if (!EqualNoCase(e->id, kPagePluginId)) continue;
    if (e->installPath) {
      found = 1;
      if (path) lstrcpynA(path, e->installPath, MAX_PATH);
    }
    // The first entry with the id decides, even without an install path. Registry entries come
    // first in the list.
    break;
  }
  PlugFreeList(list);
  return found;
}

void PlugWriteCapability(HANDLE printer, DWORD value) {
  SetPrinterDataW(printer, const_cast<LPWSTR>(TEXT("KCapability")), REG_DWORD,
                  reinterpret_cast<BYTE*>(&value), sizeof value);
}
