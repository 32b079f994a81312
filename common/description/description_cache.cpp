#include "common/description/description_cache.h"

#include "common/description/desc_parse.h"
#include "common/sys/file_utils.h"

namespace {

// One compiled description of the process, under the full path of its data file.
struct DescCacheEntry {
  DescCacheEntry* next;
  WORD inUse;  // 1
  CompiledDescription* description;
  WCHAR* path;
};

struct DescCacheList {
  UINT count;
  DescCacheEntry* first;
  DescCacheEntry* last;
};

DescCacheList g_list;

int WideLength(const WCHAR* s) {
  int n = 0;
  while (s[n]) ++n;
  return n;
}

bool SamePath(const WCHAR* a, const WCHAR* b) {
  for (; *a && *a == *b; ++a, ++b) {
  }
  return *a == *b;
}

WCHAR Fold(WCHAR c) { return c >= 'a' && c <= 'z' ? static_cast<WCHAR>(c - 'a' + 'A') : c; }

// The handles of an open file, closed on every path.
struct FileHandle {
  HANDLE h = INVALID_HANDLE_VALUE;
  ~FileHandle() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
};

bool LastWriteTime(LPCWSTR path, FILETIME* time) {
  FileHandle f;
  f.h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                    nullptr);
  return f.h != INVALID_HANDLE_VALUE && GetFileTime(f.h, nullptr, nullptr, time);
}

// Hands out a block only once the process-wide list holds it: a block the list
// could not take (no memory for its entry) would never be freed, so it is
// dropped and the load fails like any other allocation.
const CompiledDescription* Listed(CompiledDescription* block, LPCWSTR dataFile) {
  if (!block) return nullptr;
  if (DescCacheAdd(block, dataFile)) return block;
  DescFreeBlock(block);
  return nullptr;
}

}  // namespace

bool DescSameVersion(const WCHAR* a, const WCHAR* b) {
  if (!a || !b) return false;
  for (int i = 0; i < 16; ++i) {
    if (Fold(a[i]) != Fold(b[i])) return false;
    if (!a[i]) return true;
  }
  return true;
}

bool DescCachePath(LPCWSTR dataFile, WCHAR (&cachePath)[kDescCachePathChars]) {
  cachePath[0] = 0;
  if (!dataFile) return false;
  int length = WideLength(dataFile);
  // The extension is that of the file name: a `.` in a folder name does not count.
  int dot = -1;
  for (int i = length - 1; i >= 0 && dataFile[i] != '\\' && dataFile[i] != '/'; --i) {
    if (dataFile[i] == '.') {
      dot = i;
      break;
    }
  }
  int keep = dot >= 0 ? dot : length;
  if (keep + 5 > kDescCachePathChars) return false;
  for (int i = 0; i < keep; ++i) cachePath[i] = dataFile[i];
  const WCHAR kExt[] = {'.', 'B', 'C', 'S', 0};
  for (int i = 0; i < 5; ++i) cachePath[keep + i] = kExt[i];
  return true;
}

CompiledDescription* DescReadCacheFile(LPCWSTR dataFile) {
  WCHAR cachePath[kDescCachePathChars];
  if (!DescCachePath(dataFile, cachePath)) return nullptr;
  FILETIME dataTime, cacheTime;
  if (!LastWriteTime(dataFile, &dataTime)) return nullptr;
  FileHandle cache;
  cache.h = CreateFileW(cachePath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
  if (cache.h == INVALID_HANDLE_VALUE) return nullptr;
  if (!GetFileTime(cache.h, nullptr, nullptr, &cacheTime) || CompareFileTime(&cacheTime, &dataTime) < 0)
    return nullptr;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(cache.h, &size) || size.QuadPart <= kDescHeaderSize ||
      size.QuadPart >= kDescMaxBlockSize)
    return nullptr;
  HANDLE mapping = CreateFileMappingW(cache.h, nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (!mapping) return nullptr;
  const BYTE* view = static_cast<const BYTE*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
  CloseHandle(mapping);
  if (!view) return nullptr;
  CompiledDescription* block = nullptr;
  uint32_t bytes = static_cast<uint32_t>(size.QuadPart);
  if (DescField<uint32_t>(view, 32) == bytes) {
    block = static_cast<CompiledDescription*>(GlobalAlloc(GPTR, bytes));
    if (block) std::memcpy(block, view, bytes);
  }
  UnmapViewOfFile(view);
  return block;
}

void DescWriteCacheFile(const CompiledDescription* block, LPCWSTR dataFile) {
  WCHAR cachePath[kDescCachePathChars];
  if (!block || !DescCachePath(dataFile, cachePath)) return;
  // A new file beside the old one, which it then replaces: a reader never
  // sees a half-written file.
  const SysFilePart part{block, block->header.size};
  SysReplaceFile(cachePath, &part, 1, nullptr);
}

void DescDeleteCacheFile(LPCWSTR dataFile) {
  WCHAR cachePath[kDescCachePathChars];
  if (DescCachePath(dataFile, cachePath)) DeleteFileW(cachePath);
}

const CompiledDescription* DescCacheFind(LPCWSTR dataFile) {
  if (!dataFile) return nullptr;
  for (const DescCacheEntry* e = g_list.first; e; e = e->next)
    if (SamePath(e->path, dataFile)) return e->description;
  return nullptr;
}

bool DescCacheAdd(CompiledDescription* block, LPCWSTR dataFile) {
  if (!block || !dataFile) return false;
  int length = WideLength(dataFile);
  auto* entry = static_cast<DescCacheEntry*>(GlobalAlloc(GPTR, sizeof(DescCacheEntry)));
  auto* path = static_cast<WCHAR*>(GlobalAlloc(GPTR, (length + 1) * sizeof(WCHAR)));
  if (!entry || !path) {
    if (entry) GlobalFree(entry);
    if (path) GlobalFree(path);
    return false;
  }
  std::memcpy(path, dataFile, (length + 1) * sizeof(WCHAR));
  entry->inUse = 1;
  entry->description = block;
  entry->path = path;
  (g_list.last ? g_list.last->next : g_list.first) = entry;
  g_list.last = entry;
  ++g_list.count;
  return true;
}

void DescCacheFreeAll() {
  DescCacheEntry* e = g_list.first;
  while (e) {
    DescCacheEntry* next = e->next;
    DescFreeBlock(e->description);
    GlobalFree(e->path);
    GlobalFree(e);
    e = next;
  }
  g_list = DescCacheList{};
}

const CompiledDescription* DescLoadFile(LPCWSTR dataFile, const WCHAR* driverVersion) {
  if (!dataFile || !dataFile[0]) return nullptr;
  if (const CompiledDescription* known = DescCacheFind(dataFile)) return known;

  bool versionGood = true;
  if (CompiledDescription* cached = DescReadCacheFile(dataFile)) {
    WCHAR fileVersion[16] = {};
    DescProbeFileVersion(dataFile, fileVersion);
    versionGood = DescSameVersion(fileVersion, driverVersion);
    if (versionGood && DescSameVersion(cached->header.version, fileVersion)) {
      if (DescRelocate(cached, cached->header.size)) return Listed(cached, dataFile);
      DescFreeBlock(cached);  // damaged: compiled again and written anew below
    } else {
      DescFreeBlock(cached);
      DescDeleteCacheFile(dataFile);
    }
  }
  return Listed(DescCompile(dataFile, versionGood, driverVersion), dataFile);
}
